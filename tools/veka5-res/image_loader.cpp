#include "tools/veka5-res/image_loader.h"

#include <cstring>
#include <string>

#include "firmware/resources/ext_mem.h"
#include "firmware/resources/listing.h"
#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

void loadImage(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path, ExtMemSize);
    std::memset(ExtMemBuffer, 0, ExtMemSize);
    if (!bytes.empty()) std::memcpy(ExtMemBuffer, bytes.data(), bytes.size());
    std::string message;
    const auto collect = [](const char* line, void* context) { *static_cast<std::string*>(context) += line; };
    if (!extCheckMagic(collect, &message)) {
        while (!message.empty() && message.back() == '\r')
            message.pop_back();
        throw InputError(shown(path) + ": " + message);
    }
    ZQ_Fixup_ExtMem();
}

} // namespace veka5res
