#include "hot_spot_commands.h"

#include <cstdio>
#include <cstring>

#include "firmware/common/result_codes.h"
#include "firmware/common/settings_record.h"
#include "firmware/common/text_utils.h"
#include "firmware/config/settings.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/macros/macro_arguments.h"
#include "firmware/macros/macro_names.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/transmit.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_sensing.h"

namespace {

constexpr uint8_t KEEP = 0;

// What a defining command makes of its record: the kind, the options it sets and clears, and
// the auto-repeat bit it sets or clears (KEEP for neither).
struct SpotDefinition {
    uint32_t type;
    uint8_t set;
    uint8_t clear;
    uint8_t setStatus;
    uint8_t clearStatus;
};

constexpr uint8_t REPORTS = OPT_REPORT_PRESS | OPT_NOTIFY;

unsigned defineSpot(const char* line, const char* format, const SpotDefinition& d) {
    int n, left, top, right, bottom;
    if (std::sscanf(line, format, &n, &left, &top, &right, &bottom) != 5) return RESULT_ERROR;
    if (n < FIRST_PLAIN_SPOT || n > LAST_SPOT) return RESULT_ERROR;
    HotSpot& spot = TouchHotSpots[n];
    spot.type = d.type;
    spot.left = originX(left);
    spot.top = originY(top);
    spot.right = originX(right);
    spot.bottom = originY(bottom);
    spot.pressMacro = 0;
    spot.options = static_cast<uint8_t>((spot.options | d.set) & ~d.clear);
    spot.status = static_cast<uint8_t>((spot.status | d.setStatus) & ~d.clearStatus);
    return RESULT_OK;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* p) {
    while (isBlank(*p))
        ++p;
    return p;
}

// "all" as the argument of "xd" or "xe".
bool namesAll(const char* arguments) {
    return std::strncmp(skipBlanks(arguments), "all", 3) == 0;
}

// One index, or each index of a range in turn (none when the first is larger), through `apply`
// until it fails. 0 for a failure or a line without a number.
template <typename Apply> unsigned forIndices(const char* arguments, Apply apply) {
    int first, last;
    const int count = std::sscanf(arguments, "%d %d", &first, &last);
    if (count < 1) return RESULT_ERROR;
    if (count == 1) return apply(first) ? RESULT_OK : RESULT_ERROR;
    // An index outside 0..255 fails at once, so the walk stays short whatever the numbers.
    for (long n = first; n <= last; ++n)
        if (!apply(static_cast<int>(n))) return RESULT_ERROR;
    return RESULT_OK;
}

// The option a letter of "xset" names, 0 for none.
uint8_t optionOf(char c) {
    switch (c) {
    case 'T': return OPT_QUIET_REPEAT;
    case 'b': return OPT_BEEP;
    case 'p': return OPT_REPORT_PRESS;
    case 'r': return OPT_REPORT_RELEASE;
    case 'x': return OPT_REPORT_XY;
    default: return 0;
    }
}

// Sets (`on`) or clears what `c` names in `spot`; false for a character that names nothing.
bool applyOption(HotSpot& spot, char c, bool on) {
    if (c >= '1' && c <= '5') {
        if (!on) return false;
        spot.type = static_cast<uint32_t>(c - '0');
        return true;
    }
    if (c == 't') {
        if (on)
            spot.status |= STATUS_TYPEMATIC;
        else
            spot.status &= static_cast<uint8_t>(~STATUS_TYPEMATIC);
        return true;
    }
    const uint8_t option = optionOf(c);
    if (!option) return false;
    if (on)
        spot.options |= option;
    else
        spot.options &= static_cast<uint8_t>(~option);
    return true;
}

// A macro word of "xa" or "xm": a number, or a name from the resource image. The look-up tells
// the host why a name does not resolve.
bool macroOf(const char* word, int* number) {
    return word && convertStringtoIndexMacro(word, number) && *number >= 0;
}

bool macroExists(int number) {
    return number <= 0xFF && ZQ_GetMacro(number) != nullptr;
}

// The index word of "xa" or "xm": 0..255.
bool indexOf(const char* word, int* n) {
    return word && std::sscanf(word, "%d", n) == 1 && isSpotIndex(*n);
}

// The words of "xa" and "xm" after their keyword, and whether the keyword ended in q.
char* argumentsOf(char* line, size_t keyword, bool* quietForm) {
    char* p = line + keyword;
    *quietForm = *p == 'q';
    return *quietForm ? p + 1 : p;
}

void setNotify(HotSpot& spot, bool on) {
    if (on)
        spot.options |= OPT_NOTIFY;
    else
        spot.options &= static_cast<uint8_t>(~OPT_NOTIFY);
}

} // namespace

unsigned CmdHotSpotInvert(char* line) {
    return defineSpot(line, HOT_SPOT_INVERT_FORMAT,
                      {SPOT_INVERT, REPORTS | OPT_BEEP, OPT_REPORT_XY, KEEP, KEEP});
}

unsigned CmdHotSpotInvertRepeat(char* line) {
    return defineSpot(
        line, HOT_SPOT_INVERT_REPEAT_FORMAT,
        {SPOT_INVERT, REPORTS | OPT_BEEP, OPT_REPORT_XY | OPT_QUIET_REPEAT, STATUS_TYPEMATIC, KEEP});
}

unsigned CmdHotSpotPlain(char* line) {
    return defineSpot(line, HOT_SPOT_PLAIN_FORMAT,
                      {SPOT_PLAIN, REPORTS | OPT_BEEP, OPT_REPORT_XY, KEEP, KEEP});
}

unsigned CmdHotSpotPlainNoBeep(char* line) {
    return defineSpot(line, HOT_SPOT_PLAIN_NO_BEEP_FORMAT,
                      {SPOT_PLAIN, REPORTS, OPT_BEEP | OPT_REPORT_XY, KEEP, STATUS_TYPEMATIC});
}

unsigned CmdHotSpotXY(char* line) {
    return defineSpot(line, HOT_SPOT_XY_FORMAT,
                      {SPOT_PLAIN, REPORTS | OPT_BEEP | OPT_REPORT_XY, 0, KEEP, STATUS_TYPEMATIC});
}

unsigned CmdHotSpotXYNoBeep(char* line) {
    return defineSpot(line, HOT_SPOT_XY_NO_BEEP_FORMAT,
                      {SPOT_PLAIN, REPORTS | OPT_REPORT_XY, OPT_BEEP, KEEP, STATUS_TYPEMATIC});
}

unsigned CmdHotSpotClearAll(char*) {
    ZQ_Touch_HotSpot_Clear();
    return RESULT_OK;
}

unsigned CmdHotSpotClear(char* line) {
    int n;
    if (std::sscanf(line, HOT_SPOT_CLEAR_FORMAT, &n) != 1) return RESULT_ERROR;
    if (n < FIRST_PLAIN_SPOT || n > LAST_SPOT) {
        perr(":touch index must be %d to %d\r", FIRST_PLAIN_SPOT, LAST_SPOT);
        return RESULT_ERROR;
    }
    ZQ_Touch_HotSpot_Unset(n);
    return RESULT_OK;
}

unsigned CmdHotSpotDisable(char* line) {
    const char* arguments = line + 2;
    if (namesAll(arguments)) {
        enableTouch(0);
        return RESULT_OK;
    }
    return forIndices(arguments, [](int n) { return buttonDisable(n) != 0; });
}

unsigned CmdHotSpotEnable(char* line) {
    const char* arguments = line + 2;
    const bool silent = *arguments == 's';
    if (silent) ++arguments;
    if (!silent && namesAll(arguments)) {
        enableTouch(1);
        return RESULT_OK;
    }
    int n;
    if (std::sscanf(arguments, "%d", &n) != 1) return RESULT_OK; // anything else: nothing to do
    return forIndices(arguments, [silent](int i) { return buttonReEnable(i, silent) != 0; });
}

unsigned CmdHotSpotsQuiet(char*) {
    for (HotSpot& spot : TouchHotSpots)
        spot.options &= static_cast<uint8_t>(~OPT_NOTIFY);
    return RESULT_OK;
}

unsigned CmdHotSpotOption(char* line) {
    int n;
    char c[2];
    const int count = std::sscanf(line, HOT_SPOT_OPTION_FORMAT, &n, &c[0], &c[1]);
    if (count < 2 || !isSpotIndex(n)) return RESULT_ERROR;
    HotSpot& spot = TouchHotSpots[n];
    const bool signedForm = c[0] == '+' || c[0] == '-';
    if (count == 2) return !signedForm && applyOption(spot, c[0], true) ? RESULT_OK : RESULT_ERROR;
    if (!signedForm) return RESULT_ERROR;
    return applyOption(spot, c[1], c[0] == '+') ? RESULT_OK : RESULT_ERROR;
}

unsigned CmdHotSpotMacroArgs(char* line) {
    bool quietForm;
    char* rest = argumentsOf(line, 2, &quietForm);
    const char* indexWord = strtokr(rest, ' ', &rest);
    const char* eventWord = strtokr(rest, ' ', &rest);
    const char* macroWord = strtokr(rest, ' ', &rest);
    int n, macro;
    if (!indexOf(indexWord, &n) || !eventWord || !macroOf(macroWord, &macro)) return RESULT_ERROR;
    const bool press = eventWord[0] == 'p' || eventWord[0] == '1';
    HotSpot& spot = TouchHotSpots[n];
    uint8_t& attached = press ? spot.pressMacro : spot.releaseMacro;
    if (macro == 0) {
        attached = 0;
        return RESULT_OK;
    }
    if (!macroExists(macro)) return RESULT_ERROR;
    attached = static_cast<uint8_t>(macro);
    setNotify(spot, !quietForm);
    return static_cast<unsigned>(assignMacroArgs(static_cast<unsigned>(n), press, rest ? rest : ""));
}

unsigned CmdHotSpotMacros(char* line) {
    bool quietForm;
    char* rest = argumentsOf(line, 2, &quietForm);
    const char* indexWord = strtokr(rest, ' ', &rest);
    const char* pressWord = strtokr(rest, ' ', &rest);
    const char* releaseWord = strtokr(rest, ' ', &rest);
    int n, press, release = 0;
    if (!indexOf(indexWord, &n) || !macroOf(pressWord, &press)) return RESULT_ERROR;
    HotSpot& spot = TouchHotSpots[n];
    if (press == 0) {
        spot.pressMacro = spot.releaseMacro = 0;
        setNotify(spot, true);
        return RESULT_OK;
    }
    if (!macroExists(press)) return RESULT_ERROR;
    if (releaseWord && (!macroOf(releaseWord, &release) || (release != 0 && !macroExists(release))))
        return RESULT_ERROR;
    spot.pressMacro = static_cast<uint8_t>(press);
    spot.releaseMacro = static_cast<uint8_t>(release);
    if (quietForm) setNotify(spot, false);
    return RESULT_OK;
}

unsigned CmdDebounce(char* line) {
    int ms;
    if (std::sscanf(line, DEBOUNCE_FORMAT, &ms) == 1) {
        eepromData.debounce = ms;
        ZQ_EEPROM_Save();
    }
    perr("Debounce = %dms\r", static_cast<int>(eepromData.debounce));
    return RESULT_OK;
}

unsigned CmdTypematic(char* line) {
    constexpr int MOST = 255;
    constexpr int UNIT_MS = 10;
    int delay, repeat;
    if (std::sscanf(line, TYPEMATIC_FORMAT, &delay, &repeat) == 2) {
        // The settings hold one byte each: a value that does not fit is refused, not wrapped.
        if (delay < 0 || delay > MOST || repeat < 0 || repeat > MOST) return RESULT_ERROR;
        eepromData.typematicDelay = static_cast<uint8_t>(delay);
        eepromData.typematicRepeat = static_cast<uint8_t>(repeat);
        ZQ_EEPROM_Save();
    }
    perr("Delay %dms, Repeat %dms\r", eepromData.typematicDelay * UNIT_MS,
         eepromData.typematicRepeat * UNIT_MS);
    return RESULT_OK;
}
