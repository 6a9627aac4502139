#include "text_output_commands.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "firmware/common/result_codes.h"
#include "firmware/common/settings_record.h"
#include "firmware/common/text_utils.h"
#include "firmware/config/settings.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/transmit.h"

namespace {

constexpr char QUOTE = '"';
constexpr char RAW_MARK = 's';
constexpr size_t OUT_KEYWORD = 3;     // "out"
constexpr size_t AUX_OUT_KEYWORD = 4; // "aout"
constexpr size_t OUTPUT_SIZE = 129;
constexpr uint8_t AUX_IO_OFF = 0xFF;
constexpr unsigned ESCAPE_BITS = 0x7F;

// The finished text: the auxiliary port sends it in place, so it must outlive the call.
char outputText[OUTPUT_SIZE];

using Sender = void (*)(const char*);

// The text between the first two double quotes, terminated in place; to the end of the line
// when the second is missing. nullptr without any quote.
const char* rawQuoted(char* line) {
    char* open = std::strchr(line, QUOTE);
    if (!open) return nullptr;
    char* text = open + 1;
    char* close = std::strchr(text, QUOTE);
    if (close) *close = 0;
    return text;
}

// Decoded escapes, then references replaced, into outputText.
bool cookedQuoted(char* line) {
    char* rest = nullptr;
    const char* text = escstr(line, QUOTE, &rest);
    if (!text) return false;
    substString(outputText, sizeof outputText, text);
    return true;
}

// The two variants of a text command whose keyword is `keyword` characters long.
// `rawResult`: what the raw variant answers.
unsigned sendText(char* line, size_t keyword, Sender send, unsigned rawResult) {
    if (std::strlen(line) > keyword && line[keyword] == RAW_MARK) {
        const char* text = rawQuoted(line + keyword + 1);
        if (!text) return RESULT_ERROR;
        send(text);
        return rawResult;
    }
    if (!cookedQuoted(line + keyword)) return RESULT_ERROR;
    send(outputText);
    return RESULT_OK;
}

} // namespace

unsigned CmdOut(char* line) {
    return sendText(line, OUT_KEYWORD, txNotify, RESULT_SILENT);
}

unsigned CmdAuxOut(char* line) {
    return sendText(line, AUX_OUT_KEYWORD, aTxString, RESULT_OK);
}

unsigned CmdAuxIO(char* line) {
    int on = 0;
    if (std::sscanf(line, AUX_IO_FORMAT, &on) != 1) {
        pout("%d\r", auxIOOn() ? 1 : 0);
        return RESULT_OK;
    }
    if (on == 0) {
        eepromData.auxIO = AUX_IO_OFF;
    } else {
        // Only what the device sends from now on reaches the host.
        auxRxReset();
        eepromData.auxIO = MARKER_ON_SERIAL;
    }
    ZQ_EEPROM_Save();
    return RESULT_OK;
}

unsigned CmdAuxEsc(char* line) {
    unsigned value = 0;
    if (std::sscanf(line, AUX_ESC_FORMAT, &value) == 1) {
        eepromData.auxEsc = static_cast<uint8_t>(value & ESCAPE_BITS);
        ZQ_EEPROM_Save();
    }
    pout("0x%02x\r", eepromData.auxEsc);
    return RESULT_OK;
}
