/*
 * Parses the command line with CLI11, runs the one command it names and turns the outcome into an
 * exit code. Parsing has its own error path, so usage mistakes are answered before a command runs.
 * The commands report failure by throwing, and a single try block turns the exception into one
 * line on the error stream. Results go to `out`, warnings and errors to `err`, and warnings leave
 * the exit code at 0.
 */
#include "tools/veka5-res/cli.h"

#include <CLI/CLI.hpp>

#include <new>

#include "firmware/common/version.h"
#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/image_builder.h"
#include "tools/veka5-res/image_extract.h"
#include "tools/veka5-res/image_listing.h"
#include "tools/veka5-res/image_warnings.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

namespace {

constexpr const char* PROGRAM = "veka5-res";

constexpr const char* BUILD_HELP = R"(The manifest (TOML) lists the records; paths are relative to its folder:
  [[bitmap]]  file = "splash.png", store = "plain" | "compressed" | "transparent",
              key = "RRGGBB" (transparent only, default FF00FF)
  [[macro]]   file = "hello.txt" (one command line per text line), name = "hello" (optional)
  [[font]]    name = "demo20" (1-9 characters), file = "x.ttf" | "x.otf" | "x.bdf",
              height = 20 (TrueType only), ranges = ["0x20-0x7E", "0xA0"] (default 0x20-0x7E)
Bitmaps are records 1, 2, ... in manifest order, the fonts follow them.)";

constexpr const char* EXTRACT_HELP = R"(Writes into FOLDER:
  bitmapNNN.png  each bitmap, NNN its record index; transparent bitmaps as RGBA, key pixels at alpha 0
  macroNNN.txt   each macro, NNN its number, one line per macro line
  fontNNN.txt    a description of each user font (name, sizes, ranges), NNN its record index
  manifest.toml  rebuilds the bitmaps and macros with their stores, keys and macro names)";

std::string summary(const ImageContents& contents, size_t bytes) {
    // Picks the singular for exactly 1, so 0 takes the plural: "1 bitmap, 0 macros, 2 fonts, 4096
    // bytes".
    const auto count = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return count(contents.bitmaps.size(), "bitmap", "bitmaps") + ", " +
           count(contents.macros.size(), "macro", "macros") + ", " +
           count(contents.fonts.size(), "font", "fonts") + ", " + std::to_string(bytes) + " bytes";
}

void warn(std::ostream& err, const std::string& image, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        err << PROGRAM << ": warning: " << shown(image) << ": " << w << "\n";
}

} // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Builds and inspects VEKA5 resource images: bitmaps, macros and user fonts.", PROGRAM};
    app.set_version_flag("--version", std::string(PROGRAM) + " " + VERSION_NUMBER);
    app.require_subcommand(0, 1); // none is reported below, after any unexpected word

    // CLI11 keeps references to these and fills them during parse, so they must outlive it; list
    // and extract can share `image` because at most one subcommand is accepted.
    std::string manifest, output, image, folder;
    CLI::App* build = app.add_subcommand("build", "Build an image from a manifest");
    build->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();
    build->add_option("-o,--output", output, "The image file to write")->required();
    build->footer(BUILD_HELP);

    CLI::App* list =
        app.add_subcommand("list", "List an image as the controller's ls and lsmac do, then its fonts");
    list->add_option("IMAGE", image, "The image file")->required();

    CLI::App* extract =
        app.add_subcommand("extract", "Write an image's bitmaps, macros and font descriptions");
    extract->add_option("IMAGE", image, "The image file")->required();
    extract->add_option("FOLDER", folder, "Where to write them (made when missing)")->required();
    extract->footer(EXTRACT_HELP);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version, with exit code 0; app.exit then prints the
        // requested text and returns 0.
        if (e.get_exit_code() == 0) return app.exit(e, out, err);
        err << PROGRAM << ": " << e.what() << "; see " << PROGRAM << " --help\n";
        return EXIT_BAD_USAGE;
    }
    // The parser allows zero subcommands, so a bare program name gets here without an exception.
    if (app.get_subcommands().empty()) {
        err << PROGRAM << ": name a command: build, list or extract; see " << PROGRAM << " --help\n";
        return EXIT_BAD_USAGE;
    }

    try {
        if (*build) {
            ImageContents contents;
            // The whole image is built in memory before the output is opened, so bad input leaves
            // an existing output file as it was.
            const std::vector<uint8_t> bytes = buildImage(manifest, &contents);
            writeFileBytes(output, bytes);
            out << shown(output) << ": " << summary(contents, bytes.size()) << "\n";
            std::vector<std::string> names;
            // Build takes the font names from the contents it has just made; the other commands
            // ask for those of the loaded image.
            for (const FontRecord& font : contents.fonts)
                names.push_back(font.name);
            warn(err, output, imageWarnings(bytes.size(), names));
        } else if (*list) {
            listImage(image, out);
            warn(err, image, imageWarnings(std::filesystem::file_size(image), loadedFontNames()));
        } else if (*extract) {
            extractImage(image, folder, out);
            // Must follow extractImage, which loads the image before loadedFontNames is asked
            // about it.
            warn(err, image, imageWarnings(std::filesystem::file_size(image), loadedFontNames()));
        }
    } catch (const InputError& e) {
        err << PROGRAM << ": " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception to give a readable line, as the text of bad_alloc's
        // what() is up to the library.
        err << PROGRAM << ": out of memory\n";
        return EXIT_BAD_INPUT;
    } catch (const std::exception& e) { // never a crash, whatever the input
        err << PROGRAM << ": " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    }
    return 0;
}

} // namespace veka5res
