// An image file put where the controller keeps it (`ExtMemBuffer`) and relocated as after a load,
// so that the firmware's own reader and listings see exactly what the controller would.
#pragma once

#include <filesystem>

namespace veka5res {

// Refuses files larger than the buffer and images without the magic (with the controller's own
// words for that).
void loadImage(const std::filesystem::path& path);

} // namespace veka5res
