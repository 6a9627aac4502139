/*
 * Checks an image file's first two bytes and leaves its content, relocated, in the one global
 * buffer.
 */
#include "tools/veka5-res/image_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/resources/ext_mem.h"
#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

void loadImage(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path, ExtMemSize);
    // Without this, the end of an earlier, longer image would stay behind a shorter one.
    std::memset(ExtMemBuffer, 0, ExtMemSize);
    if (!bytes.empty()) std::memcpy(ExtMemBuffer, bytes.data(), bytes.size());
    if (bytes.size() < 2 || bytes[0] != 0xEB || bytes[1] != 0xFE) {
        char found[48] = "it is shorter than the magic";
        if (bytes.size() >= 2)
            std::snprintf(found, sizeof found, "it begins with %02X %02X", bytes[0], bytes[1]);
        // The buffer is already overwritten here, so the earlier image is gone even when the file
        // is refused.
        throw InputError(shown(path) + ": not a resource image (" + found + ", not the magic EB FE)");
    }
    ZQ_Fixup_ExtMem();
}

} // namespace veka5res
