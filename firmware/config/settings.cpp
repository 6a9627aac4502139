#include "settings.h"

#include <cstring>

#include "firmware/serial/transmit.h"
#include "firmware/storage/i2c_eeprom.h"

namespace {

// The layout is shared with the EEPROM contents of every unit in the field.
static_assert(offsetof(EepromRecord, tcTimeout) == 2);
static_assert(offsetof(EepromRecord, XLOG0) == 4);
static_assert(offsetof(EepromRecord, YPHY1) == 32);
static_assert(offsetof(EepromRecord, tplo) == 36);
static_assert(offsetof(EepromRecord, tpDeltaLim) == 40);
static_assert(offsetof(EepromRecord, touchSwap) == 43);
static_assert(offsetof(EepromRecord, beepFreq) == 44);
static_assert(offsetof(EepromRecord, typematicDelay) == 51);
static_assert(offsetof(EepromRecord, debounce) == 52);
static_assert(offsetof(EepromRecord, typematicRepeat) == 56);
static_assert(offsetof(EepromRecord, rs485Mode) == 60);
static_assert(offsetof(EepromRecord, mainPort) == 67);
static_assert(offsetof(EepromRecord, firmwareTag) == 74);
static_assert(offsetof(EepromRecord, invEnaHiTrue) == 82);
static_assert(offsetof(EepromRecord, vbp) == 88);
static_assert(offsetof(EepromRecord, orient) == 92);
static_assert(offsetof(EepromRecord, config) == 93);
static_assert(offsetof(EepromRecord, touchMode) == 125);
static_assert(offsetof(EepromRecord, baud0) == 128);
static_assert(offsetof(EepromRecord, externalSpeaker) == 130);

} // namespace

void fillSettingsDefaults(EepromRecord& r) {
    r.tcTimeout = 10;
    r.XLOG0 = 15;
    r.XLOG1 = 304;
    r.XPHY0 = 20;
    r.XPHY1 = 235;
    r.YLOG0 = 224;
    r.YLOG1 = 15;
    r.YPHY0 = 235;
    r.YPHY1 = 20;
    r.tplo = 250;
    r.tphi = 700;
    r.tpDeltaLim = 10;
    r.tsamp = 8;
    r.tspan = 12;
    r.touchSwap = 0;
    r.beepFreq = 2600;
    r.beepVol = 200;
    r.beepMax = 255;
    r.brite = 255;
    r.typematicDelay = 75;
    r.debounce = 100;
    r.typematicRepeat = 20;
    r.PONMAC = 0;
    r.rs485Mode = 0xFF;
    r.rs485Addr = 0xFF;
    r.bannerOff = 0xFF;
    r.auxIO = 0xFF;
    r.auxEsc = 0x0D;
    r.mainPort = 0;
    r.invEnaHiTrue = 0;
    r.hfp = r.hpw = r.hbp = r.vfp = r.vpw = r.vbp = 0xFF;
    r.maxBrite = 0;
    r.minBrite = 242;
    r.pwmIsEnable = 1;
    r.orient = 0;
    std::memset(r.config, 0, sizeof r.config);
    r.touchMode = 0;
    r.LCDshiftclock = 1;
    r.baud0 = 7;
    r.baud1 = 7;
    r.externalSpeaker = 0;
    r.reserved131 = 0;
}

namespace {

uint8_t* recordBytes() {
    return reinterpret_cast<uint8_t*>(&eepromData);
}

constexpr unsigned SIGNATURE_BYTES = sizeof(EepromRecord::magic);
// Any low byte but the signature's own.
constexpr uint8_t SPOILT_SIGNATURE_LOW = 0x00;
static_assert(SPOILT_SIGNATURE_LOW != (SETTINGS_MAGIC & 0xFF));

uint16_t readLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint8_t codeOf(unsigned long rate) {
    uint32_t narrow = static_cast<uint32_t>(rate);
    return narrow == rate ? ZQ_EEPROM_Rate2eeVal(narrow) : 0xFF;
}

} // namespace

int ZQ_EEPROM_Load() {
    uint8_t* bytes = recordBytes();
    for (unsigned i = 0; i < SETTINGS_SIZE; ++i)
        bytes[i] = EEpromRead(i);
    return 1;
}

// Reading first costs far less than a write cycle and spares the device's endurance.
//
// The power may go at any instant of a save, so the stored signature never stands over a
// record that is half old and half new: when fields change, the signature is spoilt first
// (its low byte, one write cycle), the changed fields follow, and the signature is written
// last. A start after a cut finds the old record, the new one, or no valid record (defaults).
int ZQ_EEPROM_Save() {
    eepromData.magic = SETTINGS_MAGIC;
    const uint8_t* bytes = recordBytes();
    uint8_t stored[SETTINGS_SIZE];
    bool fieldsDiffer = false;
    for (unsigned i = 0; i < SETTINGS_SIZE; ++i) {
        stored[i] = EEpromRead(i);
        if (i >= SIGNATURE_BYTES && stored[i] != bytes[i]) fieldsDiffer = true;
    }
    if (fieldsDiffer && readLe16(stored) == SETTINGS_MAGIC) {
        stored[0] = SPOILT_SIGNATURE_LOW;
        settingsEepromWrite(0, stored[0]);
    }
    for (unsigned i = SIGNATURE_BYTES; i < SETTINGS_SIZE; ++i)
        if (stored[i] != bytes[i]) settingsEepromWrite(i, bytes[i]);
    // Its low byte last of all: until then the signature cannot read as valid.
    for (unsigned i = SIGNATURE_BYTES; i-- > 0;)
        if (stored[i] != bytes[i]) settingsEepromWrite(i, bytes[i]);
    return 1;
}

int ZQ_EEPROM_Clear() {
    for (unsigned i = 0; i < SETTINGS_SIZE; ++i)
        settingsEepromWrite(i, 0);
    return 1;
}

void ZQ_EEPROM_Init() {
    eepromData.magic = 0;
    ZQ_EEPROM_Load();
    if (ZQ_EEPROMvalid()) {
        if (eepromData.mainPort == 0xFF) eepromData.mainPort = 0;
    } else {
        fillSettingsDefaults(eepromData);
    }
    EEpromReportSilence();
    // The configuration file on the card is applied here; only a field it changes validates
    // and saves the record, so the defaults reach the EEPROM at the first save.
}

bool ZQ_save_baudrate_eeprom(unsigned port, unsigned long rate) {
    if (port > 1) return false;
    uint8_t code = codeOf(rate);
    if (code == 0xFF) {
        pout(":baud rate %ld not supported, not saved\r", static_cast<long>(rate));
        return false;
    }
    if (port == 0)
        eepromData.baud0 = code;
    else
        eepromData.baud1 = code;
    ZQ_EEPROM_Save();
    return true;
}

void settingsEepromWrite(unsigned address, uint8_t value) {
    if (!EEpromWrite(address, value)) EEpromReportSilence();
}

void EEpromReportSilence() {
    if (EEpromTakeSilenceNotice()) pout(":EEPROM not answering\r");
}
