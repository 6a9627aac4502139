// The settings record: every persistent setting, in RAM, laid out byte for byte as it is
// stored at addresses 0..131 of the settings EEPROM (little-endian). Every layer reads its
// settings from it; loading and saving it is the settings module's (config/settings.h).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t SETTINGS_MAGIC = 0x1257;
constexpr uint8_t MARKER_ON = 0xA5;        // on/off settings: on only when they hold their marker
constexpr uint8_t MARKER_ON_SERIAL = 0x5A; // the marker of `rs485Mode` and `auxIO`

struct EepromRecord {
    uint16_t magic;
    uint8_t tcTimeout;
    uint8_t reserved3;
    int32_t XLOG0;
    int32_t XLOG1;
    int32_t XPHY0;
    int32_t XPHY1;
    int32_t YLOG0;
    int32_t YLOG1;
    int32_t YPHY0;
    int32_t YPHY1;
    uint16_t tplo;
    uint16_t tphi;
    uint8_t tpDeltaLim;
    uint8_t tsamp;
    uint8_t tspan;
    uint8_t touchSwap;
    uint32_t beepFreq;
    uint8_t beepVol;
    uint8_t beepMax;
    uint8_t brite;
    uint8_t typematicDelay;
    int32_t debounce;
    uint8_t typematicRepeat;
    uint8_t splashOn;
    uint8_t SPL;
    uint8_t PONMAC;
    uint8_t rs485Mode;
    uint8_t rs485Sof;
    uint8_t rs485Addr;
    uint8_t bannerOff;
    uint8_t demoMac;
    uint8_t auxIO;
    uint8_t auxEsc;
    uint8_t mainPort;
    uint8_t reserved68[6];
    char firmwareTag[8];
    uint8_t invEnaHiTrue;
    uint8_t hfp;
    uint8_t hpw;
    uint8_t hbp;
    uint8_t vfp;
    uint8_t vpw;
    uint8_t vbp;
    uint8_t maxBrite;
    uint8_t minBrite;
    uint8_t pwmIsEnable;
    uint8_t orient;
    char config[32];
    uint8_t touchMode;
    uint8_t autoCal;
    uint8_t LCDshiftclock;
    uint8_t baud0;
    uint8_t baud1;
    uint8_t externalSpeaker;
    uint8_t reserved131;
};

constexpr size_t SETTINGS_SIZE = 132;
static_assert(sizeof(EepromRecord) == SETTINGS_SIZE, "the record is stored byte for byte");

extern EepromRecord eepromData;

// The record in RAM carries its signature.
bool ZQ_EEPROMvalid();
// The record keeps port rates as codes 1..9.
uint32_t ZQ_EEPROM_eeVal2Rate(uint8_t code);
uint8_t ZQ_EEPROM_Rate2eeVal(uint32_t rate); // 0xFF: no code, the rate is not supported

inline bool rs485ModeOn() {
    return eepromData.rs485Mode == MARKER_ON_SERIAL;
}
inline bool auxIOOn() {
    return eepromData.auxIO == MARKER_ON_SERIAL;
}
