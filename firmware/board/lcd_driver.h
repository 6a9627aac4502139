// The LCD controller set-up and the frame buffer it scans out.
#pragma once

#include <cstdint>

#include "hal.h"

constexpr int LCD_WIDTH = 800;
constexpr int LCD_HEIGHT = 480;
constexpr int LCD_PIXELS = LCD_WIDTH * LCD_HEIGHT;
constexpr int IMAGE_BPP = 16;

// A timing byte of 0xFF in the settings stands for the built-in value.
constexpr uint8_t TIMING_BUILT_IN = 0xFF;
constexpr HalLcdTiming BUILT_IN_TIMING{32, 2, 32, 8, 2, 20};

// The frame buffer: 16-bit display indexes (red 15-11, green 10-5, blue 4-0), row after row.
extern uint16_t vram[LCD_PIXELS];

// Whole milliseconds per frame, worked out once when the controller starts.
extern uint32_t msPerFrame;

// Display start of the graphics library: scan direction, VQ output, then the controller.
void InitLCD(int width, int height, int bitsPerPixel);
// Fills in built-in timing values, then starts the scan-out of `vram`; `LCDshiftclock` non-zero
// takes the data on the falling pixel-clock edge.
void InitLCD_VGA();
// Reprograms porches and pulse widths from the six settings.
void setLCDtiming();
// Selects the PWM source for the current `pwmIsEnable`.
void setLCDpwmClock();

// The six timing settings as the controller takes them.
HalLcdTiming lcdTimingFromSettings();
// floor(HTOT x VTOT / counts per millisecond) at the 16.384 MHz pixel clock.
constexpr uint32_t framePeriodMs(const HalLcdTiming& t) {
    uint32_t htot = uint32_t(t.hfp) + t.hpw + t.hbp + LCD_WIDTH;
    uint32_t vtot = uint32_t(t.vfp) + t.vpw + t.vbp + LCD_HEIGHT;
    return htot * vtot / (HAL_TIMER_CLOCK_HZ / 1000);
}
