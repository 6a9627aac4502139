/*
 * Runs the handler of the row matched for a line and passes its result code back; the other
 * handlers here just return fixed codes.
 */
#include "interpreter.h"

#include "firmware/core/command_matcher.h"

unsigned parse_command(char* line) {
    const CommandRow* row = matchCommand(line);
    return row ? row->handler(line) : RESULT_ERROR;
}

unsigned CmdNotBuilt(char*) {
    return RESULT_ERROR;
}

unsigned CmdIgnored(char*) {
    return RESULT_OK;
}

unsigned CmdSerialError(char*) {
    return RESULT_ERROR;
}

unsigned CmdInternalError(char*) {
    return RESULT_INTERNAL_ERROR;
}

unsigned CmdComment(char*) {
    return RESULT_OK;
}
