#include "command_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/board/leds.h"
#include "firmware/board/panel_adjust.h"
#include "firmware/board/panel_commands.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/config/settings_commands.h"
#include "firmware/core/command_matcher.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/system_commands.h"
#include "firmware/graphics/bitmap_commands.h"
#include "firmware/graphics/drawing_state_commands.h"
#include "firmware/graphics/shape_commands.h"
#include "firmware/graphics/text_commands.h"
#include "firmware/resources/image_loading.h"
#include "firmware/resources/resource_commands.h"
#include "firmware/serial/baud_commands.h"
#include "firmware/serial/port_roles.h"
#include "firmware/storage/flash_commands.h"

// Never defined: a row that reaches it while the table is built stops the compilation.
void invalidCommandRow();

namespace {

using scan_format::Format;

consteval size_t textLength(const char* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

consteval CommandRow exact(uint8_t index, const char* keyword, CommandHandler handler) {
    return {index,   TestKind::Exact, 0,      keyword[0] ? keyword[1] : '\0', keyword, nullptr,
            nullptr, nullptr,         handler};
}

// Compares the first `count` characters of the keyword: "*frd" is taken on "*fr".
consteval CommandRow prefix(uint8_t index, const char* keyword, size_t count, CommandHandler handler) {
    if (count == 0 || count > textLength(keyword)) invalidCommandRow();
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

consteval CommandRow prefix(uint8_t index, const char* keyword, CommandHandler handler) {
    return prefix(index, keyword, textLength(keyword), handler);
}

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
    static_assert(FIELDS >= 1 && static_cast<size_t>(FIELDS) <= scan_format::STEPS<F>.fields,
                  "a scan row needs at least one field and no more than its format converts");
    constexpr size_t opening = scan_format::openingLength(F.text);
    static_assert(opening > 0, "the line's first character is checked against the format's");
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
    return {index, TestKind::Custom, 0, '\0', opening, nullptr, nullptr, test, handler};
}

// The notification queue exists only on the RS-485 bus.
bool isQueueRequest(const char* line) {
    return rs485ModeOn() && std::strcmp(line, "Q") == 0;
}

// Rows are numbered as in the keyword index; a row with several forms becomes consecutive rows
// with the same number. Every command not built yet holds its place with `cmdNotBuilt`.
constexpr CommandRow ROWS[] = {
    prefix(1, "md", cmdNotBuilt),
    scan<"mv %d %d", 2>(2, cmdNotBuilt),
    exact(3, "tclr", cmdNotBuilt),
    leading(4, "pr", CmdReadPixel),
    leading(5, "pw", CmdWritePixel),
    custom(6, "Q", isQueueRequest, cmdNotBuilt),
    prefix(7, "*rs485", cmdNotBuilt),
    exact(8, "ss", CmdSaveState),
    exact(9, "sr", CmdRestoreState),
    prefix(10, "anic", cmdNotBuilt),
    scan<"tfd %d %d", 2>(11, cmdNotBuilt),
    scan<"anid %d %d", 2>(11, cmdNotBuilt),
    scan<"anix %d", 1>(12, cmdNotBuilt),
    scan<"tfx %d", 1>(13, cmdNotBuilt),
    prefix(14, "anis", cmdNotBuilt),
    scan<"tfe %d", 1>(15, cmdNotBuilt),
    scan<"anie %d", 1>(15, cmdNotBuilt),
    prefix(16, "ani ", cmdNotBuilt),
    prefix(16, "ani+ ", cmdNotBuilt),
    prefix(17, "tf ", cmdNotBuilt),
    prefix(18, "tf", cmdNotBuilt),
    prefix(18, "ani", cmdNotBuilt),
    prefix(19, "tu ", CmdTextUnquoted),
    prefix(20, "ts", CmdTextVerbatim),
    prefix(20, "t ", CmdText),
    prefix(21, "T \"", CmdTextKeepMode),
    scan<"p %u", 1>(22, CmdPenSize),
    prefix(23, "ta", CmdTextAlign),
    scan<"sb %d", 1>(24, cmdIgnored),
    exact(24, "su", cmdIgnored),
    scan<"SB %c%c%c", 3>(24, cmdIgnored),
    exact(24, "SU", cmdIgnored),
    scan<"*debug %d", 1>(25, cmdNotBuilt),
    prefix(26, "baudp", CmdBaudAfterReply),
    prefix(27, "bauds", CmdBaudSave),
    prefix(28, "baud", CmdBaudNow),
    prefix(29, "temp", cmdNotBuilt),
    prefix(30, "typematic", cmdNotBuilt),
    prefix(31, "*touchParm", cmdNotBuilt),
    prefix(32, "*debounce", cmdNotBuilt),
    prefix(33, "lsmac", CmdListMacros),
    prefix(33, "ls", CmdListBitmaps),
    prefix(34, "xbl on", CmdBacklightOn),
    prefix(34, "xbl of", CmdBacklightOff),
    prefix(35, "xa", cmdNotBuilt),
    scan<"set i%d %d", 2>(36, cmdNotBuilt),
    scan<"set s%d", 1>(37, cmdNotBuilt),
    prefix(38, "mpush", cmdNotBuilt),
    prefix(39, "mpop", cmdNotBuilt),
    leading(40, "m", cmdNotBuilt),
    leading(40, "\x82", cmdNotBuilt), // the binary run-macro command, 0x82 'M' n
    scan<"xi %d%d%d", 3>(41, CmdDrawBitmap),
    scan<"xit %d%d%d%x", 4>(42, CmdDrawBitmapKeyed),
    scan<"xic %d%d%d%d%d%d%d", 7>(43, CmdDrawBitmapClipped),
    scan<"xio %d%d%d%d%d%d", 6>(44, CmdDrawBitmapWindow),
    prefix(45, "xma", cmdNotBuilt),
    prefix(46, "xmc", cmdNotBuilt),
    scan<"xmp %x %x %d", 3>(47, cmdNotBuilt),
    exact(48, "xmpmax", cmdNotBuilt),
    exact(49, "fopen", cmdNotBuilt),
    exact(50, "ftest", cmdNotBuilt),
    prefix(51, "xm", cmdNotBuilt),
    scan<"bdld %d %lx %ld %ld", 4>(52, cmdNotBuilt),
    scan<"*eer %x", 1>(53, CmdEepromRead),
    scan<"*eew %x %x", 2>(53, CmdEepromWrite),
    prefix(54, "*eed", CmdEepromDump),
    prefix(54, "*eec", CmdEepromClear),
    prefix(54, "*ees", CmdEepromSave),
    scan<"beep %u", 1>(55, cmdNotBuilt),
    scan<"beepw %u", 1>(55, cmdNotBuilt),
    scan<"al %d %u", 2>(56, cmdNotBuilt),
    prefix(57, "bv", cmdNotBuilt),
    prefix(57, "bf", cmdNotBuilt),
    prefix(58, "*spkr", cmdNotBuilt),
    scan<"bMaX %u", 1>(59, cmdNotBuilt),
    scan<"bb %u", 1>(59, cmdNotBuilt),
    scan<"rb %u %u %d", 3>(60, cmdNotBuilt),
    scan<"rb %u %u", 2>(60, cmdNotBuilt),
    scan<"d %9s", 1>(61, CmdDrawMode),
    scan<"s %d %d", 2>(62, CmdColorsByNumber),
    exact(63, "S", CmdReportColors),
    scan<"S %x %x", 2>(64, CmdColorsByValue),
    scan<"S %9s %9s", 2>(64, CmdColorsByValue),
    prefix(65, "tm", CmdTextMode),
    scan<"sc %d %d", 2>(66, CmdTextCursor),
    prefix(67, "out", cmdNotBuilt),
    prefix(68, "aout", cmdNotBuilt),
    prefix(69, "auxIO", cmdNotBuilt),
    leading(70, "o", CmdOrigin),
    prefix(71, "v on", CmdDisplayOn),
    prefix(71, "v of", CmdDisplayOff),
    prefix(72, "zs", CmdClearWidgets),
    exact(73, "z", CmdClearScreen),
    scan<"l %d%d%d%d", 4>(74, CmdLine),
    leading(75, "r", CmdRectangle),
    leading(76, "tr", CmdTriangle),
    scan<"c %d%d%d", 3>(77, CmdCircle), // the handler looks for a fourth number (filled)
    exact(78, "f", CmdFontName),
    exact(78, "f?", CmdFontList),
    scan<"f %9s", 1>(79, CmdFontSelect),
    scan<"x %d %d %d %d %d", 5>(80, cmdNotBuilt),
    scan<"xt %d %d %d %d %d", 5>(80, cmdNotBuilt),
    scan<"xsnb %d %d %d %d %d", 5>(80, cmdNotBuilt),
    scan<"xxy %d %d %d %d %d", 5>(80, cmdNotBuilt),
    scan<"xxynb %d %d %d %d %d", 5>(80, cmdNotBuilt),
    prefix(81, "xd", cmdNotBuilt),
    prefix(81, "xe", cmdNotBuilt),
    scan<"xs %d %d %d %d %d", 5>(82, cmdNotBuilt),
    exact(83, "*xn off", cmdNotBuilt),
    prefix(84, "xc all", cmdNotBuilt),
    scan<"xc %d", 1>(84, cmdNotBuilt),
    prefix(85, "xset", cmdNotBuilt),
    prefix(86, "*STATE", CmdReportState),
    scan<"led %9s", 1>(87, CmdLed),
    scan<"w %u", 1>(88, CmdWait),
    prefix(89, "vers", CmdVersion),
    scan<"i %d%d%d", 3>(90, CmdPicture),
    scan<"ssb %d %d", 2>(91, cmdNotBuilt),
    scan<"bd %d%d%d%d", 4>(92, cmdNotBuilt),
    scan<"bc %d", 1>(92, cmdNotBuilt),
    prefix(93, "tc", cmdNotBuilt),
    scan<"sl %d %d %d %d %d %d %d %d %d %d%d", 11>(94, cmdNotBuilt),
    scan<"sv %d %d", 2>(94, cmdNotBuilt),
    scan<"slc %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", 15>(95, cmdNotBuilt),
    scan<"svc %d %d", 2>(95, cmdNotBuilt),
    exact(96, "*getTouch", cmdNotBuilt),
    prefix(97, "xbb", CmdBrightness),
    scan<"*macdebug %d", 1>(98, cmdNotBuilt),
    scan<"*binr %d", 1>(99, cmdNotBuilt),
    prefix(100, "*macnote", cmdNotBuilt),
    prefix(101, "*DEMOMAC", cmdNotBuilt),
    prefix(101, "*PONMAC", cmdNotBuilt),
    prefix(102, "*SPL", CmdSplash),
    prefix(103, "*MFGRESET", CmdFactoryReset),
    prefix(103, "*RESET", CmdReset),
    exact(104, "*LOAD", CmdLoadExtMem), // compared on 7 characters, which is the whole keyword and its end
    scan<"*FB %d", 1>(105, cmdNotBuilt),
    exact(106, "*CRC", cmdNotBuilt),
    exact(106, "*CSUM", cmdNotBuilt),
    exact(106, "*CSUMB", cmdNotBuilt),
    prefix(106, "*CEXT", cmdNotBuilt),
    exact(107, "*ZQ", cmdNotBuilt),
    exact(108, "*ever", cmdNotBuilt),
    exact(109, "*prevCons", CmdPrevCons),
    prefix(110, "*auxEsc", cmdNotBuilt),
    exact(111, "*com1main", CmdCom1Main),
    exact(111, "*com0main", CmdCom0Main),
    scan<"*debugTouch %d", 1>(112, cmdNotBuilt),
    prefix(113, "utf8", CmdUtf8),
    exact(114, "*rst", CmdRxReset),
    exact(115, "*SERR", cmdSerialError),
    exact(115, "*IERR", cmdInternalError),
    exact(116, "*BMOFF", cmdNotBuilt),
    prefix(117, "cd", cmdNotBuilt),
    leading(118, "cv", cmdNotBuilt),
    prefix(119, "ld", cmdNotBuilt),
    scan<"lv %d %d", 2>(119, cmdNotBuilt),
    scan<"ws %d%d%d%d%d", 5>(120, cmdNotBuilt),
    scan<"wr %d%d%d", 3>(120, cmdNotBuilt),
    prefix(121, "wvr", CmdWaitRow),
    prefix(121, "wrf", CmdWaitRowFromOrigin),
    exact(122, "*panel", CmdPanelName),
    prefix(123, "*config", cmdNotBuilt),
    prefix(124, "*touchSwap", cmdNotBuilt),
    exact(125, "*tt", cmdNotBuilt),
    exact(125, "*ttt", cmdNotBuilt),
    prefix(126, "*touchadj", CmdTouchAdjust),
    exact(127, "*td", cmdNotBuilt),
    exact(127, "*tr", cmdNotBuilt),
    exact(127, "*td2", cmdNotBuilt),
    prefix(128, "*R", CmdRegisterRead),
    scan<"*W %x %x", 2>(128, CmdRegisterWrite),
    prefix(129, "*orient", CmdOrient),
    prefix(130, "*autoCal", cmdNotBuilt),
    prefix(131, "*tspan", cmdNotBuilt),
    prefix(131, "*tplo", cmdNotBuilt),
    prefix(131, "*tphi", cmdNotBuilt),
    prefix(131, "*tpDeltaLim", cmdNotBuilt),
    prefix(131, "*tsamp", cmdNotBuilt),
    prefix(132, "*tcTimeout", cmdNotBuilt),
    prefix(133, "*vq", CmdVq),
    prefix(133, "*maxBrite", CmdMaxBrite),
    prefix(133, "*minBrite", CmdMinBrite),
    prefix(133, "*invEnaHiTrue", CmdInverterSense),
    prefix(133, "*pwmIsEnable", CmdPwmIsEnable),
    prefix(134, "*touchMode", cmdNotBuilt),
    exact(135, "*getScreenAsBMPFile", cmdNotBuilt),
    prefix(136, "*firmware", CmdFirmwareTag),
    prefix(137, "*hpw", CmdPanelTiming),
    prefix(137, "*hfp", CmdPanelTiming),
    prefix(137, "*hbp", CmdPanelTiming),
    prefix(137, "*vpw", CmdPanelTiming),
    prefix(137, "*vfp", CmdPanelTiming),
    prefix(137, "*vbp", CmdPanelTiming),
    prefix(138, "*paneladj", CmdPanelAdjust),
    leading(139, "//", cmdComment),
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
    scan<"sdload %8s", 1>(144, cmdNotBuilt),
};

consteval bool inIndexOrder() {
    uint8_t expected = 1;
    for (const CommandRow& row : ROWS) {
        if (row.index == expected + 1) ++expected;
        if (row.index != expected) return false;
    }
    return expected == 144;
}
static_assert(inIndexOrder(), "every row of the keyword index, each once and in its order");

constexpr size_t ROW_COUNT = sizeof ROWS / sizeof ROWS[0];
constexpr CommandIndex INDEX = indexRows(ROWS);

} // namespace

const CommandTable COMMAND_TABLE = {ROWS, ROW_COUNT, &INDEX};
