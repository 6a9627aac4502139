// The "build" command: a manifest and the files it names become one resource image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/veka5-res/image_writer.h"
#include "tools/veka5-res/manifest.h"

namespace veka5res {

// Reads every file the manifest names and converts it; refuses, at the entry that makes it so,
// an image that would outgrow the controller's buffer.
ImageContents buildContents(const Manifest& manifest);

std::vector<uint8_t> buildImage(const std::filesystem::path& manifestPath, ImageContents* contents = nullptr);

} // namespace veka5res
