// TEXT as scenario scripts write it: double-quoted, with the escapes \r \n \t \0 \\ \" \xHH.
#pragma once

#include <string>
#include <string_view>

namespace sim::scenario {

// Reads a TEXT at the start of `in` (which begins with the opening quote) and moves `in` past
// the closing quote. On failure `problem` says what is wrong and `in` is left as it was.
bool unquote(std::string_view& in, std::string& out, std::string& problem);

// The bytes as a TEXT that reads back as the same bytes: printable ASCII as it is, the named
// escapes where there is one, \xHH for the rest.
std::string quote(std::string_view bytes);

} // namespace sim::scenario
