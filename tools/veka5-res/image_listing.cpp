/*
 * Loads an image into the firmware's memory and sends the firmware's own listings to a stream.
 */
#include "tools/veka5-res/image_listing.h"

#include <string>

#include "firmware/resources/listing.h"
#include "tools/veka5-res/image_loader.h"

namespace veka5res {

namespace {

// `context` must point to a std::ostream, since the cast cannot check it.
void printLine(const char* line, void* context) {
    std::string text(line);
    for (char& c : text)
        if (c == '\r') c = '\n';
    *static_cast<std::ostream*>(context) << text;
}

} // namespace

void listImage(const std::filesystem::path& path, std::ostream& out) {
    loadImage(path);
    extListBitmaps(-1, printLine, &out);
    extListMacros(-1, printLine, &out);
    out << "User fonts:\n";
    extListFontNames(printLine, &out);
}

} // namespace veka5res
