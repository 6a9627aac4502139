// veka5-res: builds the controller's resource images from PNG pictures, macro text and fonts, and
// lists and extracts existing images.
#include <iostream>

#include "tools/veka5-res/cli.h"

int main(int argc, char** argv) {
    return veka5res::runCli(argc, argv, std::cout, std::cerr);
}
