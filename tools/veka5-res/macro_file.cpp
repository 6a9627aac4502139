/*
 * Cuts a macro's text into command lines in one pass over a shrinking view, copying just the lines
 * it keeps.
 */
#include "tools/veka5-res/macro_file.h"

#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

namespace {

constexpr size_t MAX_LINE = 127;    // a command line
constexpr size_t MAX_LINES = 65535; // the macro item's 16-bit line count
constexpr uint64_t MAX_FILE_BYTES = 16 << 20;

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

std::vector<std::string> splitMacroLines(std::string_view text, const std::string& shownPath) {
    std::vector<std::string> lines;
    long number = 0;
    // A line end at the end of the text adds no further line, since the loop stops once nothing is
    // left.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counts blank lines too, so that messages give the line as an editor shows it; the 65535
        // limit counts kept lines only.
        ++number;
        // Done before the blank and length tests, so files with "\r\n" give the same lines as
        // those with "\n".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (blank(line)) continue;
        // The image ends each line with a NUL, so one inside would cut the line short.
        if (line.find('\0') != std::string_view::npos)
            throw InputError(fileLine(shownPath, number) + ": the line holds a NUL byte", true);
        if (line.size() > MAX_LINE)
            throw InputError(fileLine(shownPath, number) + ": the line is " + std::to_string(line.size()) +
                                 " characters long; a macro line holds at most 127",
                             true);
        if (lines.size() == MAX_LINES)
            throw InputError(fileLine(shownPath, number) + ": a macro holds at most 65535 lines", true);
        lines.emplace_back(line);
    }
    return lines;
}

std::vector<std::string> readMacroLines(const std::filesystem::path& path) {
    return splitMacroLines(readFileText(path, MAX_FILE_BYTES), shown(path));
}

} // namespace veka5res
