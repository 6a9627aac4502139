// The veka5-res command line: build, list and extract. Exit codes: 0 success, 1 bad input, 2 bad
// usage. Every error is one line on `err`.
#pragma once

#include <ostream>

namespace veka5res {

constexpr int EXIT_BAD_INPUT = 1;
constexpr int EXIT_BAD_USAGE = 2;

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace veka5res
