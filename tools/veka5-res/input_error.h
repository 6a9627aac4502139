// The one kind of failure the tool reports for bad input: a single line that names the file (and
// the line, where the input has lines) and says what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace veka5res {

class InputError : public std::runtime_error {
  public:
    // `located`: the message already starts with the file and line it is about, so callers that
    // know which manifest entry led there need not add theirs.
    explicit InputError(const std::string& message, bool located = false)
        : std::runtime_error(message), located_(located) {}
    bool located() const { return located_; }

  private:
    bool located_;
};

// "file:line", the prefix of a located message.
std::string fileLine(const std::string& file, long line);

} // namespace veka5res
