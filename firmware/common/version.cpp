/*
 * Formats the version text with snprintf, which truncates it to fit `size`.
 */
#include "version.h"

#include <cstdio>

void ZQ_Copy_Version(char* out, size_t size) {
    std::snprintf(out, size, "%s V%s WVGA \"%s\"", PRODUCT_NAME, VERSION_NUMBER, PANEL_IDENTIFIER);
}
