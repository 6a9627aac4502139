// The "list" command: the controller's own listings of an image ("ls", then the macro part of
// "lsmac"), then the names of its user fonts, each carriage return shown as a line break.
#pragma once

#include <filesystem>
#include <ostream>

namespace veka5res {

void listImage(const std::filesystem::path& path, std::ostream& out);

} // namespace veka5res
