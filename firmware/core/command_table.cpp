#include "command_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/board/leds.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/config/baud_commands.h"
#include "firmware/config/port_role_commands.h"
#include "firmware/config/settings_commands.h"
#include "firmware/core/command_matcher.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/system_commands.h"
#include "firmware/graphics/animation_commands.h"
#include "firmware/graphics/bitmap_commands.h"
#include "firmware/graphics/drawing_state_commands.h"
#include "firmware/graphics/shape_commands.h"
#include "firmware/graphics/text_commands.h"
#include "firmware/macros/macro_commands.h"
#include "firmware/resources/image_loading.h"
#include "firmware/resources/resource_commands.h"
#include "firmware/services/beeper_commands.h"
#include "firmware/services/flash_commands.h"
#include "firmware/services/led_commands.h"
#include "firmware/services/panel_adjust.h"
#include "firmware/services/panel_commands.h"
#include "firmware/services/text_output_commands.h"
#include "firmware/services/wait_command.h"
#include "firmware/touch/calibration_commands.h"
#include "firmware/touch/hot_spot_commands.h"
#include "firmware/touch/touch_commands.h"
#include "firmware/touch/touch_macro_listing.h"
#include "firmware/widgets/button_commands.h"
#include "firmware/widgets/chart_commands.h"
#include "firmware/widgets/circular_slider_commands.h"
#include "firmware/widgets/level_bar_commands.h"
#include "firmware/widgets/meter_commands.h"
#include "firmware/widgets/slider_commands.h"

// Never defined: a row that reaches it while the table is built stops the compilation.
void invalidCommandRow();

namespace {

using scan_format::Format;

// Counts by hand because std::strlen is not constexpr in the standard library, and the builders
// run at compile time.
consteval size_t textLength(const char* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// Takes a line only when it equals the keyword up to and including the NUL, so the count is not
// needed and stays 0. A one-character keyword such as "z" yields its NUL as second character,
// which files the row on the chain for the first character alone. The test of `keyword[0]` keeps
// an empty keyword from being read past its end; `indexRows` then stops the build on it.
consteval CommandRow exact(uint8_t index, const char* keyword, CommandHandler handler) {
    return {index,   TestKind::Exact, 0,      keyword[0] ? keyword[1] : '\0', keyword, nullptr,
            nullptr, nullptr,         handler};
}

// Compares the first `count` characters of the keyword: "*frd" is taken on "*fr".
consteval CommandRow prefix(uint8_t index, const char* keyword, size_t count, CommandHandler handler) {
    // A count of 0 would accept every line that shares the keyword's first character. A count
    // beyond the keyword would bring its NUL into the compare and quietly turn the prefix into an
    // exact match.
    if (count == 0 || count > textLength(keyword)) invalidCommandRow();
    // The row keeps the whole keyword as its text though only `count` characters are compared. The
    // second character is filed only when the compare covers it; otherwise the index would hide
    // the row from lines it accepts.
    return {index,
            TestKind::Prefix,
            static_cast<uint8_t>(count),
            count > 1 ? keyword[1] : '\0',
            keyword,
            nullptr,
            nullptr,
            nullptr,
            handler};
}

// Compares the whole keyword, a blank at its end included. The line "tf" fails "tf " on its third
// character, where it has its NUL, and so goes on to the later row "tf".
consteval CommandRow prefix(uint8_t index, const char* keyword, CommandHandler handler) {
    return prefix(index, keyword, textLength(keyword), handler);
}

// `rowMatches` compares these rows just as it does prefix rows. With a single character the second
// stays NUL, so the row is tried for every line that opens with that character and has to stand
// behind the more specific ones. The line "mv 5" shows the effect: it converts one field where the
// "mv" row wants two, and is then taken by the later row "m".
consteval CommandRow leading(uint8_t index, const char* characters, CommandHandler handler) {
    size_t count = textLength(characters);
    return {index,
            TestKind::Leading,
            static_cast<uint8_t>(count),
            count > 1 ? characters[1] : '\0',
            characters,
            nullptr,
            nullptr,
            nullptr,
            handler};
}

// A built command's format is a constant in its handler's header, which the handler scans with
// too: the row and the handler read a line alike.
template <Format F, int FIELDS> consteval CommandRow scan(uint8_t index, CommandHandler handler) {
    // A line is accepted when exactly FIELDS fields convert. With 0, a line whose first field
    // fails to convert would be accepted; with more than the format has, no line ever would. Text
    // behind the last field is not looked at, which is why the three-field "rb" stands before the
    // two-field one: "rb 1 2 3" would satisfy both, while "rb 1 2" converts only two fields in the
    // first and falls to the second.
    static_assert(FIELDS >= 1 && static_cast<size_t>(FIELDS) <= scan_format::STEPS<F>.fields,
                  "a scan row needs at least one field and no more than its format converts");
    // The second character is filed only when the fixed opening reaches it. A blank in a format
    // matches any run of white space, even none, so sscanf reads "c10 20 30" with "c %d%d%d", and
    // a row filed under the blank would miss that line.
    constexpr size_t opening = scan_format::openingLength(F.text);
    // `rowMatches` compares the line's first character with the format's before it scans, so a
    // format that began with a conversion would lose lines that sscanf accepts.
    static_assert(opening > 0, "the line's first character is checked against the format's");
    // The row stores bare pointers to the text and the steps. They stay valid because a template
    // argument of class type and a variable template both have static storage.
    return {index,
            TestKind::Scan,
            static_cast<uint8_t>(FIELDS),
            opening > 1 ? F.text[1] : '\0',
            F.text,
            scan_format::STEPS<F>.step,
            &scan_format::sscanfFields<F>,
            nullptr,
            handler};
}

// `opening`: the character every line the test accepts begins with.
consteval CommandRow custom(uint8_t index, const char* opening, bool (*test)(const char*),
                            CommandHandler handler) {
    // With NUL as second character the row is tried for every line that begins with the opening's
    // first character. `rowMatches` checks that character before it calls the test.
    return {index, TestKind::Custom, 0, '\0', opening, nullptr, nullptr, test, handler};
}

// The notification queue exists only on the RS-485 bus.
bool isQueueRequest(const char* line) {
    // The mode is asked anew for each line. While it is off, "Q" finds no other row and is
    // reported as not recognised.
    return rs485ModeOn() && std::strcmp(line, "Q") == 0;
}

// Rows are numbered as in the keyword index; a row with several forms becomes consecutive rows
// with the same number. Every command not built yet holds its place with `CmdNotBuilt`; when it
// is built, its scan format moves into a constant in the handler's header.
constexpr CommandRow ROWS[] = {
    prefix(1, "md", CmdMeterDefine),
    scan<METER_VALUE_FORMAT, 2>(2, CmdMeterValue),
    exact(3, "tclr", CmdTouchTraceClear),
    leading(4, "pr", CmdReadPixel),
    leading(5, "pw", CmdWritePixel),
    custom(6, "Q", isQueueRequest, CmdNotBuilt),
    prefix(7, "*rs485", CmdNotBuilt),
    exact(8, "ss", CmdSaveState),
    exact(9, "sr", CmdRestoreState),
    prefix(10, "anic", CmdAnimationClear),
    scan<FLASH_FRAME_FORMAT, 2>(11, CmdFlashFrame),
    scan<ANIMATION_FRAME_FORMAT, 2>(11, CmdAnimationFrame),
    scan<ANIMATION_DELETE_FORMAT, 1>(12, CmdAnimationDelete),
    scan<FLASH_DELETE_FORMAT, 1>(13, CmdFlashDelete),
    prefix(14, "anis", CmdAnimationRewind),
    scan<FLASH_ENABLE_FORMAT, 1>(15, CmdFlashEnable),
    scan<ANIMATION_ENABLE_FORMAT, 1>(15, CmdAnimationEnable),
    prefix(16, "ani ", CmdAnimationLine),
    prefix(16, "ani+ ", CmdAnimationLine),
    prefix(17, "tf ", CmdFlashingText),
    prefix(18, "tf", CmdAnimationReport),
    prefix(18, "ani", CmdAnimationReport),
    prefix(19, "tu ", CmdTextUnquoted),
    prefix(20, "ts", CmdTextVerbatim),
    prefix(20, "t ", CmdText),
    prefix(21, "T \"", CmdTextKeepMode),
    scan<PEN_SIZE_FORMAT, 1>(22, CmdPenSize),
    prefix(23, "ta", CmdTextAlign),
    scan<"sb %d", 1>(24, CmdIgnored),
    exact(24, "su", CmdIgnored),
    scan<"SB %c%c%c", 3>(24, CmdIgnored),
    exact(24, "SU", CmdIgnored),
    scan<DEBUG_FORMAT, 1>(25, CmdDebug),
    prefix(26, "baudp", CmdBaudAfterReply),
    prefix(27, "bauds", CmdBaudSave),
    prefix(28, "baud", CmdBaudNow),
    prefix(29, "temp", CmdTemperature),
    prefix(30, "typematic", CmdTypematic),
    prefix(31, "*touchParm", CmdTouchParm),
    prefix(32, "*debounce", CmdDebounce),
    prefix(33, "lsmac", CmdListMacros),
    prefix(33, "ls", CmdListBitmaps),
    prefix(34, "xbl on", CmdBacklightOn),
    prefix(34, "xbl of", CmdBacklightOff),
    prefix(35, "xa", CmdHotSpotMacroArgs),
    scan<SET_INTEGER_FORMAT, 2>(36, CmdSetInteger),
    scan<SET_STRING_FORMAT, 1>(37, CmdSetString),
    prefix(38, "mpush", CmdPush),
    prefix(39, "mpop", CmdPop),
    leading(40, "m", CmdRunMacro),
    leading(40, "\x82", CmdRunMacro), // the binary run-macro command, 0x82 'M' n
    scan<DRAW_BITMAP_FORMAT, 3>(41, CmdDrawBitmap),
    scan<DRAW_BITMAP_KEYED_FORMAT, 4>(42, CmdDrawBitmapKeyed),
    scan<DRAW_BITMAP_CLIPPED_FORMAT, 7>(43, CmdDrawBitmapClipped),
    scan<DRAW_BITMAP_WINDOW_FORMAT, 6>(44, CmdDrawBitmapWindow),
    prefix(45, "xma", CmdNotBuilt),
    prefix(46, "xmc", CmdNotBuilt),
    scan<"xmp %x %x %d", 3>(47, CmdNotBuilt),
    exact(48, "xmpmax", CmdNotBuilt),
    exact(49, "fopen", CmdNotBuilt),
    exact(50, "ftest", CmdNotBuilt),
    prefix(51, "xm", CmdHotSpotMacros),
    scan<"bdld %d %lx %ld %ld", 4>(52, CmdNotBuilt),
    scan<EEPROM_READ_FORMAT, 1>(53, CmdEepromRead),
    scan<EEPROM_WRITE_FORMAT, 2>(53, CmdEepromWrite),
    prefix(54, "*eed", CmdEepromDump),
    prefix(54, "*eec", CmdEepromClear),
    prefix(54, "*ees", CmdEepromSave),
    scan<BEEP_FORMAT, 1>(55, CmdBeep),
    scan<BEEP_WAIT_FORMAT, 1>(55, CmdBeepWait),
    scan<ALARM_FORMAT, 2>(56, CmdAlarm),
    prefix(57, "bv", CmdBeepVolume),
    prefix(57, "bf", CmdBeepFrequency),
    prefix(58, "*spkr", CmdSpeaker),
    scan<BEEP_MAX_FORMAT, 1>(59, CmdBeepMax),
    scan<CLICK_LENGTH_FORMAT, 1>(59, CmdClickLength),
    scan<REPEAT_BEEP_ALARM_FORMAT, 3>(60, CmdRepeatBeepAlarm),
    scan<REPEAT_BEEP_FORMAT, 2>(60, CmdRepeatBeep),
    scan<DRAW_MODE_FORMAT, 1>(61, CmdDrawMode),
    scan<COLORS_BY_NUMBER_FORMAT, 2>(62, CmdColorsByNumber),
    exact(63, "S", CmdReportColors),
    scan<COLORS_BY_VALUE_FORMAT, 2>(64, CmdColorsByValue),
    scan<COLORS_BY_NAME_FORMAT, 2>(64, CmdColorsByValue),
    prefix(65, "tm", CmdTextMode),
    scan<TEXT_CURSOR_FORMAT, 2>(66, CmdTextCursor),
    prefix(67, "out", CmdOut),
    prefix(68, "aout", CmdAuxOut),
    prefix(69, "auxIO", CmdAuxIO),
    leading(70, "o", CmdOrigin),
    prefix(71, "v on", CmdDisplayOn),
    prefix(71, "v of", CmdDisplayOff),
    prefix(72, "zs", CmdClearWidgets),
    exact(73, "z", CmdClearScreen),
    scan<LINE_FORMAT, 4>(74, CmdLine),
    leading(75, "r", CmdRectangle),
    leading(76, "tr", CmdTriangle),
    scan<"c %d%d%d", 3>(77, CmdCircle), // the handler looks for a fourth number (filled)
    exact(78, "f", CmdFontName),
    exact(78, "f?", CmdFontList),
    scan<FONT_SELECT_FORMAT, 1>(79, CmdFontSelect),
    scan<HOT_SPOT_INVERT_FORMAT, 5>(80, CmdHotSpotInvert),
    scan<HOT_SPOT_INVERT_REPEAT_FORMAT, 5>(80, CmdHotSpotInvertRepeat),
    scan<HOT_SPOT_PLAIN_NO_BEEP_FORMAT, 5>(80, CmdHotSpotPlainNoBeep),
    scan<HOT_SPOT_XY_FORMAT, 5>(80, CmdHotSpotXY),
    scan<HOT_SPOT_XY_NO_BEEP_FORMAT, 5>(80, CmdHotSpotXYNoBeep),
    prefix(81, "xd", CmdHotSpotDisable),
    prefix(81, "xe", CmdHotSpotEnable),
    scan<HOT_SPOT_PLAIN_FORMAT, 5>(82, CmdHotSpotPlain),
    exact(83, "*xn off", CmdHotSpotsQuiet),
    prefix(84, "xc all", CmdHotSpotClearAll),
    scan<HOT_SPOT_CLEAR_FORMAT, 1>(84, CmdHotSpotClear),
    prefix(85, "xset", CmdHotSpotOption),
    prefix(86, "*STATE", CmdReportState),
    scan<LED_FORMAT, 1>(87, CmdLed),
    scan<WAIT_FORMAT, 1>(88, CmdWait),
    prefix(89, "vers", CmdVersion),
    scan<PICTURE_FORMAT, 3>(90, CmdPicture),
    scan<BUTTON_STATE_FORMAT, 2>(91, CmdButtonState),
    scan<BUTTON_DEFINE_FORMAT, 4>(92, CmdButtonDefine),
    scan<BUTTON_CLEAR_FORMAT, 1>(92, CmdButtonClear),
    prefix(93, "tc", CmdTouchCalibrate),
    scan<SLIDER_DEFINE_FORMAT, 11>(94, CmdSliderDefine),
    scan<SLIDER_VALUE_FORMAT, 2>(94, CmdSliderValue),
    scan<CIRC_SLIDER_DEFINE_FORMAT, 15>(95, CmdCircSliderDefine),
    scan<CIRC_SLIDER_VALUE_FORMAT, 2>(95, CmdCircSliderValue),
    exact(96, "*getTouch", CmdGetTouch),
    prefix(97, "xbb", CmdBrightness),
    scan<MACRO_DEBUG_FORMAT, 1>(98, CmdMacroDebug),
    scan<"*binr %d", 1>(99, CmdNotBuilt),
    prefix(100, "*macnote", CmdMacroNote),
    prefix(101, "*DEMOMAC", CmdDemoMacro),
    prefix(101, "*PONMAC", CmdPowerOnMacro),
    prefix(102, "*SPL", CmdSplash),
    prefix(103, "*MFGRESET", CmdFactoryReset),
    prefix(103, "*RESET", CmdReset),
    exact(104, "*LOAD", CmdLoadExtMem), // compared on 7 characters, which is the whole keyword and its end
    scan<"*FB %d", 1>(105, CmdNotBuilt),
    exact(106, "*CRC", CmdNotBuilt),
    exact(106, "*CSUM", CmdNotBuilt),
    exact(106, "*CSUMB", CmdNotBuilt),
    prefix(106, "*CEXT", CmdNotBuilt),
    exact(107, "*ZQ", CmdTouchDefaultCal),
    exact(108, "*ever", CmdTouchEver),
    exact(109, "*prevCons", CmdPrevCons),
    prefix(110, "*auxEsc", CmdAuxEsc),
    exact(111, "*com1main", CmdCom1Main),
    exact(111, "*com0main", CmdCom0Main),
    scan<DEBUG_TOUCH_FORMAT, 1>(112, CmdDebugTouch),
    prefix(113, "utf8", CmdUtf8),
    exact(114, "*rst", CmdRxReset),
    exact(115, "*SERR", CmdSerialError),
    exact(115, "*IERR", CmdInternalError),
    exact(116, "*BMOFF", CmdNotBuilt),
    prefix(117, "cd", CmdChartDefine),
    leading(118, "cv", CmdChartValue),
    prefix(119, "ld", CmdLevelBarDefine),
    scan<LEVEL_BAR_VALUE_FORMAT, 2>(119, CmdLevelBarValue),
    scan<"ws %d%d%d%d%d", 5>(120, CmdNotBuilt),
    scan<"wr %d%d%d", 3>(120, CmdNotBuilt),
    prefix(121, "wvr", CmdWaitRow),
    prefix(121, "wrf", CmdWaitRowFromOrigin),
    exact(122, "*panel", CmdPanelName),
    prefix(123, "*config", CmdNotBuilt),
    prefix(124, "*touchSwap", CmdTouchSwap),
    exact(125, "*tt", CmdTouchTrace),
    exact(125, "*ttt", CmdTouchTraceTest),
    prefix(126, "*touchadj", CmdTouchAdjust),
    exact(127, "*td", CmdTouchDisplay),
    exact(127, "*tr", CmdTouchRaw),
    exact(127, "*td2", CmdTouchDisplayRaw),
    prefix(128, "*R", CmdRegisterRead),
    scan<REGISTER_WRITE_FORMAT, 2>(128, CmdRegisterWrite),
    prefix(129, "*orient", CmdOrient),
    prefix(130, "*autoCal", CmdAutoCal),
    prefix(131, "*tspan", CmdTouchSpan),
    prefix(131, "*tplo", CmdTouchPressureLow),
    prefix(131, "*tphi", CmdTouchPressureHigh),
    prefix(131, "*tpDeltaLim", CmdTouchPressureDelta),
    prefix(131, "*tsamp", CmdTouchSamples),
    prefix(132, "*tcTimeout", CmdTouchCalTimeout),
    prefix(133, "*vq", CmdVq),
    prefix(133, "*maxBrite", CmdMaxBrite),
    prefix(133, "*minBrite", CmdMinBrite),
    prefix(133, "*invEnaHiTrue", CmdInverterSense),
    prefix(133, "*pwmIsEnable", CmdPwmIsEnable),
    prefix(134, "*touchMode", CmdTouchMode),
    exact(135, "*getScreenAsBMPFile", CmdNotBuilt),
    prefix(136, "*firmware", CmdFirmwareTag),
    prefix(137, "*hpw", CmdPanelTiming),
    prefix(137, "*hfp", CmdPanelTiming),
    prefix(137, "*hbp", CmdPanelTiming),
    prefix(137, "*vpw", CmdPanelTiming),
    prefix(137, "*vfp", CmdPanelTiming),
    prefix(137, "*vbp", CmdPanelTiming),
    prefix(138, "*paneladj", CmdPanelAdjust),
    leading(139, "//", CmdComment),
    exact(140, "*fhelp", CmdFlashHelp),
    exact(140, "*fid", CmdFlashId),
    prefix(141, "*frd", 3, CmdFlashRead),
    exact(142, "*fcmpem", CmdFlashCompare),
    exact(142, "*fwr", CmdFlashWrite),
    exact(142, "*fer", CmdFlashErase),
    prefix(142, "*fser", 4, CmdFlashSectorErase),
    exact(142, "*fst", CmdFlashStatus),
    exact(142, "*fwe", CmdFlashWriteEnable),
    exact(142, "*fwd", CmdFlashWriteDisable),
    exact(143, "*sht", CmdSerialTrace),
    scan<"sdload %8s", 1>(144, CmdNotBuilt),
};

// Checks the numbering only; matching goes by a row's position in the table, not by its number.
consteval bool inIndexOrder() {
    uint8_t expected = 1;
    for (const CommandRow& row : ROWS) {
        // A row may repeat the current number or move on by one. The run 11, 11, 12 passes, while
        // 12 followed by 14 fails, and so does a step back from 12 to 11.
        if (row.index == expected + 1) ++expected;
        if (row.index != expected) return false;
    }
    // Catches rows missing at the end, which the loop cannot notice. A command with a new number
    // at the end needs this figure raised too.
    return expected == 144;
}
static_assert(inIndexOrder(), "every row of the keyword index, each once and in its order");

constexpr size_t ROW_COUNT = sizeof ROWS / sizeof ROWS[0];
// Being constexpr, the index is built by the compiler, and a table with too many rows or a row
// without an opening character does not build. As an example, "out" hangs on the chain of 'o' and
// 'u', and "o" on the chain of 'o' alone. The line "out 1" walks both in table order and stops at
// "out", which stands first, while "o 1 2" meets only "o".
constexpr CommandIndex INDEX = indexRows(ROWS);

} // namespace

// The index holds positions in ROWS, so the two belong together and are handed out as one. Both
// live as long as the program, so a row pointer from `matchCommand` stays valid.
const CommandTable COMMAND_TABLE = {ROWS, ROW_COUNT, &INDEX};
