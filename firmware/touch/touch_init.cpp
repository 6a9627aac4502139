// Start-up of touch sensing.
#include "firmware/board/timer.h"
#include "touch_calibration.h"
#include "touch_events.h"
#include "touch_sensing.h"

void ZQ_Touch_Init() {
    ZQ_HotSpot_Init(); // every hot spot free, touch handling linked for macros and screen clears
    InitTouch();
    uint32_t x, y;
    ReadTouch(&x, &y); // the controller's first conversion after power-up is not used
    ZQ_Touch_Calibrate_from_EEPROM();
    ZQ_Touch_ever_reset();
    // The timer sits below touch, so the sampler reaches the tick through this link.
    linkTouchSampler(ZQ_Update_Touch);
}
