// A macro's text file: one command line per text line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veka5res {

// The lines of the file, each without its "\r"/"\n"; blank lines (nothing but blanks and tabs)
// are left out, all else is kept as written. Refuses lines over 127 characters and NUL bytes,
// naming the file and line.
std::vector<std::string> readMacroLines(const std::filesystem::path& path);
std::vector<std::string> splitMacroLines(std::string_view text, const std::string& shownPath);

} // namespace veka5res
