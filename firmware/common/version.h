// The controller's version text.
#pragma once

#include <cstddef>

constexpr const char* PRODUCT_NAME = "VEKA5";
// The one place the version is written: the firmware's version text, the host programs'
// --version and the build's project version (read from this line by CMakeLists.txt) all take it
// from here.
constexpr const char* VERSION_NUMBER = "1.2.9";
constexpr const char* PANEL_IDENTIFIER = "TFT70-800x480";

// Writes the version text, e.g. VEKA5 V1.2.9 WVGA "TFT70-800x480", into `out`.
void ZQ_Copy_Version(char* out, size_t size);
