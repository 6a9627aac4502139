// libpng reports errors by longjmp: the handler keeps libpng's message and jumps back to the
// setjmp of the caller's PngFailure. Objects that need destruction must live outside that frame.
#pragma once

#include <png.h>

#include <csetjmp>
#include <string>

struct PngFailure {
    std::jmp_buf jump;
    std::string message;
};

inline void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->message = message;
    std::longjmp(failure->jump, 1);
}

inline void onPngWarning(png_structp, png_const_charp) {}
