// The macro engine: runs a stored macro's lines through the interpreter, with its arguments and
// the variables put in, in labelled sections that may loop, nested up to four deep; and the one
// macro a touch event may schedule for the main loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/macros/macro_arguments.h"

constexpr uint8_t MAX_MACRO_DEPTH = 4;
constexpr size_t MACRO_LINE_SIZE = 129;
constexpr size_t MACRO_LABEL_CHARS = 32; // a start label, its colon included, compared on these

extern uint8_t macroDepth;                         // macros running one inside the other
extern int32_t macroQueued;                        // the scheduled macro, 0 when none
extern char macroQueuedArgs[MACRO_ARGS_TEXT_SIZE]; // its argument text
extern uint8_t macroVerbose;                       // trace; 1 also reports the depth limit
extern uint8_t macroNotify;                        // start (1), end (2), both (3) notifications

// Runs macro `number` with the argument text `args` (nullptr or empty: none) from the start, or
// at the section `label` (":name"; nullptr for none). The result of the last command it ran,
// or 0.
unsigned processMacro(int number, const char* args, const char* label);

// Makes `number` (not 0) the pending macro with a copy of `args`, in place of any pending one.
void scheduleMacro(int number, const char* args);
int pendingMacro();
// Takes the pending macro and runs it from its start; its result.
unsigned processScheduledMacro();

// Start-up: the memory string and the string variables empty (the integers keep their values).
void ZQ_Macros_Init();
