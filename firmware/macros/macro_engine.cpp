/*
 * Runs a stored macro line by line through interpretLine and holds the one macro waiting to be
 * run. processMacro checks the label and the depth, then builds a MacroRun, whose run() calls
 * pass() again for as long as a pass ends at a :repeat line. Command lines go through execute(),
 * which fills in arguments and variables first. A non-zero macroQueued ends the runs in progress,
 * nested ones included, and processScheduledMacro then takes the waiting macro.
 */
#include "macro_engine.h"

#include <cstring>

#include "firmware/board/hal.h"
#include "firmware/common/settings_record.h"
#include "firmware/common/text_utils.h"
#include "firmware/macros/macro_links.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/transmit.h"

uint8_t macroDepth = 0;
int32_t macroQueued = 0;
char macroQueuedArgs[MACRO_ARGS_TEXT_SIZE];
uint8_t macroVerbose = 0;
uint8_t macroNotify = 0;

namespace {

constexpr char LABEL_MARK = ':';
constexpr char REPEAT[] = ":repeat";

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isRepeat(const char* line) {
    // Only the beginning is compared, so ":repeat again" loops too, and no label can start with
    // ":repeat".
    return std::strncmp(line, REPEAT, sizeof REPEAT - 1) == 0;
}

bool isEmpty(const char* line) {
    return line[0] == 0 || line[0] == '\r';
}

bool isLabelLine(const char* line) {
    return line[0] == LABEL_MARK && !isRepeat(line);
}

// A label is compared by its first word, on at most MACRO_LABEL_CHARS characters.
void copyLabel(char* out, const char* text) {
    size_t length = 0;
    // White space includes the carriage return, so a line ending never becomes part of the label.
    while (length < MACRO_LABEL_CHARS && text[length] && !isWhiteSpace(text[length])) {
        out[length] = text[length];
        ++length;
    }
    out[length] = 0;
}

bool labelMatches(const char* line, const char* label) {
    char own[MACRO_LABEL_CHARS + 1];
    copyLabel(own, line);
    return std::strcmp(own, label) == 0;
}

void traceHeader(int number, const MacroArguments& args) {
    const char* name = extMacroName(static_cast<unsigned>(number));
    if (name && *name) {
        char shown[64];
        hostSafeText(shown, sizeof shown, name, sizeof shown - 1);
        pout("\r:Running Macro %d (%s)... ", number, shown);
    } else {
        pout("\r:Running Macro %d... ", number);
    }
    if (args[0][0]) {
        // Each argument as one piece: ten of them would not fit in one message.
        char shown[4 * MACRO_ARGUMENT_CHARS + 1];
        pout("( Args: ");
        for (const auto& arg : args) {
            // The list stops at the first empty argument, even if a later one has text.
            if (!arg[0]) break;
            hostSafeText(shown, sizeof shown, arg, MACRO_ARGUMENT_CHARS);
            pout("\"%s\" ", shown);
        }
        pout(")");
    }
    pout("\r");
}

void traceLine(const char* line) {
    char shown[MACRO_LINE_SIZE];
    hostSafeText(shown, sizeof shown - 1, line, MACRO_LINE_SIZE - 2);
    pout("%s\r", shown);
}

enum class Section { Prologue, Searching, Found };

// One activation of a macro: its arguments, its start label and where its run stands.
class MacroRun {
  public:
    MacroRun(const ExtMacroItem* item, const char* args, const char* label) : item_(item) {
        // The arguments and the label are copied into the object, so the caller's buffers may
        // change while the macro runs.
        splitMacroArgs(args, args_);
        hasLabel_ = label && label[0];
        if (hasLabel_) copyLabel(label_, label);
    }

    const MacroArguments& args() const { return args_; }

    unsigned run() {
        for (;;) {
            // Tested before each pass, so a macro scheduled in the meantime also breaks a loop
            // between two rounds.
            if (macroQueued) return result_;
            switch (pass()) {
            case PassEnd::Repeat: break;
            case PassEnd::Stop: return result_;
            }
        }
    }

    bool executedInLastPass() const { return executed_; }

  private:
    enum class PassEnd { Repeat, Stop };

    PassEnd pass() {
        executed_ = false;
        // Lines before the first label are the prologue. It runs even when a start label is given,
        // and again after each :repeat, because a new pass starts at the first line. With the
        // label ":b" and the lines x, :a, y, :b, z, a pass runs x and z; with no label it runs x
        // and stops at :a.
        Section section = Section::Prologue;
        bool sectionRan = false;
        const unsigned count = extMacroLineCount(item_);
        const char* line = count ? extMacroLine(item_, 0) : nullptr;
        for (unsigned i = 0; i < count && line; ++i, line = i < count ? extNextMacroLine(line) : nullptr) {
            if (isEmpty(line)) continue;
            if (isLabelLine(line)) {
                const bool matches = hasLabel_ && labelMatches(line, label_);
                switch (section) {
                case Section::Prologue:
                    if (!hasLabel_) return PassEnd::Stop;
                    section = matches ? Section::Found : Section::Searching;
                    break;
                case Section::Searching:
                    if (matches) section = Section::Found;
                    break;
                case Section::Found:
                    // Labels in a row share the commands below them: a further label ends the
                    // section only once one of its commands has run.
                    if (sectionRan) return PassEnd::Stop;
                    break;
                }
                continue;
            }
            if (section == Section::Searching) continue;
            if (isRepeat(line)) {
                // The mode is tested first, so in RS485 mode checkEscape is not called and ESC
                // does not end the loop here.
                if (!rs485ModeOn() && checkEscape()) return PassEnd::Stop;
                // The loop waits for the host's ESC like any other wait: it lets the interrupts
                // that bring it in run.
                hal_idle();
                return PassEnd::Repeat;
            }
            if (!execute(line)) return PassEnd::Stop;
            if (section == Section::Found) sectionRan = true;
            if (macroQueued) return PassEnd::Stop;
        }
        // A missing label is reported but does not change the result, which stays that of the last
        // prologue command, or 0.
        if (hasLabel_ && section != Section::Found) pout(":label not found\r");
        return PassEnd::Stop;
    }

    // false when the command failed: the macro ends with result 0.
    bool execute(const char* line) {
        char prepared[MACRO_LINE_SIZE];
        char command[MACRO_LINE_SIZE];
        // Arguments go in before substString, so it sees their text as well. The trace has to come
        // before interpretLine, which may change the command in place.
        prepareMacroCommand(prepared, sizeof prepared, line, args_);
        substString(command, sizeof command, prepared);
        if (macroVerbose) traceLine(command);
        killTrailingComment(command);
        const unsigned result = interpretLine(command);
        // Stored before the test, so a failing command makes the run return 0 even when earlier
        // ones succeeded.
        result_ = result;
        if (result == 0) return false;
        pollTouch();
        executed_ = true;
        return true;
    }

    const ExtMacroItem* item_;
    MacroArguments args_;
    char label_[MACRO_LABEL_CHARS + 1] = {};
    bool hasLabel_ = false;
    bool executed_ = false;
    unsigned result_ = 0;
};

} // namespace

unsigned processMacro(int number, const char* args, const char* label) {
    // label[0] is the colon, so the digit test looks at the character behind it.
    if (label && label[0] && isDigit(label[1])) {
        pout(":label cannot begin with a digit\r");
        return 0;
    }
    const ExtMacroItem* item = ZQ_GetMacro(number);
    if (!item) return 0;
    // macroDepth counts the runs already active: when it is 4, a fifth is refused.
    if (macroDepth >= MAX_MACRO_DEPTH) {
        if (macroVerbose == 1) pout(":maximum macro depth of %d exceeded\r", MAX_MACRO_DEPTH);
        return 0;
    }
    // No return may come between this and the decrement, or the lost level would count against
    // every later macro.
    ++macroDepth;
    MacroRun run(item, args, label);
    if (macroVerbose) traceHeader(number, run.args());
    const unsigned result = run.run();
    --macroDepth;
    // A result of 0 can also come from a command that failed after others had worked; the message
    // is kept for a last pass in which none succeeded.
    if (result == 0 && !run.executedInLastPass()) pout(":no command lines processed\r");
    return result;
}

void scheduleMacro(int number, const char* args) {
    if (number == 0) return;
    size_t length = 0;
    for (; args && args[length] && length < MACRO_ARGS_TEXT_SIZE - 1; ++length)
        macroQueuedArgs[length] = args[length];
    macroQueuedArgs[length] = 0;
    macroQueued = number;
}

int pendingMacro() {
    return macroQueued;
}

unsigned processScheduledMacro() {
    char args[MACRO_ARGS_TEXT_SIZE];
    std::memcpy(args, macroQueuedArgs, sizeof args);
    const int number = macroQueued;
    // Cleared before the run, because run() returns at once while it is non-zero. Clearing it
    // afterwards would also lose a macro that this one schedules.
    macroQueued = 0;
    return processMacro(number, args, nullptr);
}

void ZQ_Macros_Init() {
    memoryString[0] = 0;
    for (auto& text : mString)
        text[0] = 0;
}
