/*
 * Builds the version text from constants; snprintf truncates it to fit `size`.
 */
#include "version.h"

#include <cstdio>

void ZQ_Copy_Version(char* out, size_t size) {
    std::snprintf(out, size, "%s V%d.%d.%d WVGA \"%s\"", PRODUCT_NAME, VERSION_MAJOR, VERSION_MINOR,
                  VERSION_PATCH, PANEL_IDENTIFIER);
}
