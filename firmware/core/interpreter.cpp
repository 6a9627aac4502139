#include "interpreter.h"

#include "firmware/core/command_matcher.h"

unsigned parse_command(char* line) {
    const CommandRow* row = matchCommand(line);
    return row ? row->handler(line) : RESULT_ERROR;
}

unsigned cmdNotBuilt(char*) {
    return RESULT_ERROR;
}

unsigned cmdIgnored(char*) {
    return RESULT_OK;
}

unsigned cmdSerialError(char*) {
    return RESULT_ERROR;
}

unsigned cmdInternalError(char*) {
    return RESULT_INTERNAL_ERROR;
}

unsigned cmdComment(char*) {
    return RESULT_OK;
}
