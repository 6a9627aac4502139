// veka5-fontgen: draws the firmware's built-in fonts from free faces with FreeType and writes
// them as C++ data (firmware/graphics/fonts/). Running it again gives the same files.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "firmware/common/version.h"
#include "tools/fontgen/emitter.h"
#include "tools/fontgen/font_list.h"
#include "tools/fontgen/rasterizer.h"

namespace {

// Kept apart from the usage code so that a calling script can tell a failed run from a wrong
// command line.
constexpr int EXIT_FAILED = 1; // a face could not be read or a file written
constexpr int EXIT_USAGE = 2;  // a bad option

// Replaces the whole file and reports failure on stderr, leaving the caller to choose the exit
// code. Binary mode keeps line endings the same on every platform.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing before the check flushes the buffer, so a write that fails at the last moment, as on
    // a full disk, is caught as well.
    file.close();
    if (!file) {
        std::fprintf(stderr, "veka5-fontgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

void reportFont(const fontgen::RenderedFont& font) {
    std::printf("%-20s %-28s %3d ppem  height %3d  baseline %3d  %7zu bytes", font.recipe->symbol,
                font.faceName.c_str(), font.pixelsPerEm, font.height, font.baseline,
                fontgen::bitmapBytes(font) + fontgen::recordBytes(font));
    // The adjustment counts appear only when they are not zero, so a line with extra text marks a
    // font whose face or size deserves a look.
    if (font.shiftedGlyphs) std::printf("  %d glyphs shifted right", font.shiftedGlyphs);
    if (font.missingCodes) std::printf("  %d codes blank", font.missingCodes);
    if (font.otherAdvances) std::printf("  %d advances evened", font.otherAdvances);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the built-in fonts from free faces and writes them as firmware data."};
    app.set_version_flag("--version", std::string("veka5-fontgen ") + VERSION_NUMBER);
    std::string outDir;
    std::string fontRoot = fontgen::DEFAULT_FONT_ROOT;
    bool quiet = false;
    app.add_option("OUTDIR", outDir, "Folder for the generated files (firmware/graphics/fonts)")->required();
    app.add_option("--font-root", fontRoot, "Folder holding the faces' liberation2/ and dejavu/ folders")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    app.add_flag("-q,--quiet", quiet, "Print nothing but errors");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for help and version requests. Its exit call prints the right text,
        // and those requests carry code 0, which is kept; every other parse error becomes the
        // usage code.
        app.exit(e);
        return e.get_exit_code() == 0 ? 0 : EXIT_USAGE;
    }

    std::error_code error;
    // A folder that already exists is no error here, so repeated runs into the same place work.
    std::filesystem::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "veka5-fontgen: cannot create %s: %s\n", outDir.c_str(),
                     error.message().c_str());
        return EXIT_FAILED;
    }

    // Rendered fonts are kept until the end because the header needs them all at once.
    std::vector<fontgen::RenderedFont> fonts;
    size_t total = 0;
    for (const fontgen::FontRecipe& recipe : fontgen::builtinFonts()) {
        fontgen::RenderedFont font;
        std::string message;
        // The first failure ends the run. Sources written before it stay on disk, but the header
        // is not rewritten.
        if (!fontgen::renderFont(recipe, fontRoot, font, message)) {
            std::fprintf(stderr, "veka5-fontgen: %s: %s\n", recipe.symbol, message.c_str());
            return EXIT_FAILED;
        }
        const std::filesystem::path path =
            std::filesystem::path(outDir) / (std::string(recipe.fileStem) + ".cpp");
        if (!writeFile(path, fontgen::fontSource(font, fontRoot))) return EXIT_FAILED;
        if (!quiet) reportFont(font);
        // The sizes are added up before the font is moved into the list, since its glyphs are gone
        // from the local object afterwards.
        total += fontgen::bitmapBytes(font) + fontgen::recordBytes(font);
        fonts.push_back(std::move(font));
    }
    if (!writeFile(std::filesystem::path(outDir) / "builtin_fonts.h", fontgen::fontsHeader(fonts)))
        return EXIT_FAILED;
    if (!quiet) std::printf("%zu fonts, %zu bytes of glyph bitmaps and records\n", fonts.size(), total);
    return 0;
}
