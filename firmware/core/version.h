// The controller's version text.
#pragma once

#include <cstddef>

constexpr const char* PRODUCT_NAME = "VEKA5";
constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 2;
constexpr int VERSION_PATCH = 9;
constexpr const char* PANEL_IDENTIFIER = "TFT70-800x480";

// Writes the version text, e.g. VEKA5 V1.2.9 WVGA "TFT70-800x480", into `out`.
void ZQ_Copy_Version(char* out, size_t size);
