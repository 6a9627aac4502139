#include "resource_commands.h"

#include <cstdio>

#include "firmware/common/result_codes.h"
#include "firmware/resources/listing.h"
#include "firmware/serial/transmit.h"

namespace {

void sendLine(const char* line, void*) {
    txString(line);
}

// The index a listing names, -1 for all; a negative one names nothing, like 0.
int singleIndex(const char* line, const char* format) {
    int n;
    if (std::sscanf(line, format, &n) != 1) return -1;
    return n < 0 ? 0 : n;
}

} // namespace

unsigned CmdListBitmaps(char* line) {
    if (!extCheckMagic(sendLine, nullptr)) return RESULT_ERROR;
    extListBitmaps(singleIndex(line, "lsbmp %d"), sendLine, nullptr);
    return RESULT_OK;
}
