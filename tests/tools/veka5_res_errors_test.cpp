// Bad input and bad usage through the command line: exit 1 (input) or 2 (usage) and one line on
// stderr that names the file, and the line where the input has lines.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tools/veka5_res_support.h"
#include "tools/veka5-res/manifest.h"

namespace veka5res::testing {
namespace {

// Puts the folder's path in place of each "@" in the text. The search starts from the beginning
// after each replacement, so the path itself must hold no "@", or the loop would keep finding it.
// Text without "@" comes back unchanged.
std::string replaced(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, folder);
    return text;
}

// One run of the tool that must fail. check() calls files first, then replaces "@" in args and in
// message with the same scratch folder, so a path in the expected text matches the path the tool
// was given.
struct Case {
    const char* what;
    std::function<void(const ScratchFolder&)> files; // makes the files; "@" stands for the folder
    std::vector<std::string> args;
    int code;
    std::string message; // the whole line on stderr, without "veka5-res: " and the line break
};

// Writes the manifest under the one name that BUILD passes to the tool. The text goes in as it is,
// with no "@" replaced, so file names in it are relative and resolve against the manifest's
// folder.
void manifest(const ScratchFolder& folder, const std::string& text) {
    writeText(folder / "m.toml", text);
}

// The arguments the build cases share. check() looks for this same out.bin afterwards, so a new
// output name here needs the same change there.
const std::vector<std::string> BUILD = {"build", "@/m.toml", "-o", "@/out.bin"};

// Manifests and input files that build must refuse with exit code 1. The line number in a message
// follows a pattern: a bad value or key is reported at its own line, while a missing key, or
// trouble inside a file without lines, is reported at the [[...]] line that opens the entry.
// Faults in macro and BDF text name that file and its line instead.
std::vector<Case> buildCases() {
    return {
        {"no manifest", [](auto&) {}, BUILD, 1, "@/m.toml: cannot open: No such file or directory"},
        {"a TOML syntax error", [](auto& f) { manifest(f, "[[bitmap]]\nfile = \"a.png\n"); }, BUILD, 1,
         "@/m.toml:2: Error while parsing string: unescaped control characters other than TAB (U+0009) are "
         "explicitly prohibited"},
        {"an unknown top-level key",
         [](auto& f) { manifest(f, "[[bitmap]]\nfile = \"a.png\"\n[[bitmaps]]\nfile = \"b.png\"\n"); }, BUILD,
         1, "@/m.toml:3: unknown key \"bitmaps\"; use [[bitmap]], [[macro]] or [[font]]"},
        {"a table where a list belongs", [](auto& f) { manifest(f, "[macro]\nfile = \"a.txt\"\n"); }, BUILD,
         1, "@/m.toml:1: macro must be a list of tables, each written [[macro]]"},
        {"an unknown key", [](auto& f) { manifest(f, "[[bitmap]]\nfile = \"a.png\"\nstor = \"plain\"\n"); },
         BUILD, 1, "@/m.toml:3: bitmap 1: unknown key \"stor\"; use file, store or key"},
        {"a bad store",
         [](auto& f) {
             manifest(f, "[[bitmap]]\nfile = \"a.png\"\n\n[[bitmap]]\nfile = \"a.png\"\nstore = \"rle\"\n");
         },
         BUILD, 1,
         "@/m.toml:6: bitmap 2: unknown store \"rle\"; use \"plain\", \"compressed\" or \"transparent\""},
        {"no file", [](auto& f) { manifest(f, "[[bitmap]]\nstore = \"plain\"\n"); }, BUILD, 1,
         "@/m.toml:1: bitmap 1: file is missing"},
        {"a file that is a number", [](auto& f) { manifest(f, "[[macro]]\nfile = 12\n"); }, BUILD, 1,
         "@/m.toml:2: macro 1: file must be a text in double quotes"},
        {"a key on a plain bitmap",
         [](auto& f) { manifest(f, "[[bitmap]]\nfile = \"a.png\"\nkey = \"000000\"\n"); }, BUILD, 1,
         "@/m.toml:3: bitmap 1: key is only for store = \"transparent\""},
        {"a bad key",
         [](auto& f) {
             // The store has to be "transparent" here, because a key on a plain bitmap is refused
             // for another reason, as the case before shows.
             manifest(f, "[[bitmap]]\nfile = \"a.png\"\nstore = \"transparent\"\nkey = \"F0F\"\n");
         },
         BUILD, 1, "@/m.toml:4: bitmap 1: key \"F0F\" must be six hexadecimal digits RRGGBB"},
        {"a missing picture", [](auto& f) { manifest(f, "\n[[bitmap]]\nfile = \"gone.png\"\n"); }, BUILD, 1,
         "@/m.toml:2: bitmap 1: @/gone.png: cannot open: No such file or directory"},
        {"a picture that is no PNG",
         [](auto& f) {
             // The name ends in .png, but the content decides: these six bytes are not the start
             // of a PNG.
             writeText(f / "a.png", "GIF89a");
             manifest(f, "[[bitmap]]\nfile = \"a.png\"\n");
         },
         BUILD, 1, "@/m.toml:1: bitmap 1: @/a.png: not a PNG file"},
        {"a PNG cut short",
         [](auto& f) {
             // A valid picture is written first, so the shortened copy still begins as a PNG and
             // fails only where the data stop.
             writePicture(f / "whole.png", 8, 8, std::vector<uint32_t>(64, 0xFF123456));
             const std::string png = readText(f / "whole.png");
             // Half of the file is enough to keep the PNG signature. Cutting into the signature
             // would give "not a PNG file" instead.
             writeText(f / "a.png", png.substr(0, png.size() / 2));
             manifest(f, "[[bitmap]]\nfile = \"a.png\"\n");
         },
         BUILD, 1, "@/m.toml:1: bitmap 1: @/a.png: unreadable PNG: the file ends early"},
        {"a picture too wide for a bitmap record",
         [](auto& f) {
             // One pixel more than the limit of 32767, in a single row, so the width is the only
             // limit the picture breaks.
             writePicture(f / "wide.png", 32768, 1, std::vector<uint32_t>(32768, 0xFF000000));
             manifest(f, "[[bitmap]]\nfile = \"wide.png\"\nstore = \"compressed\"\n");
         },
         BUILD, 1,
         "@/m.toml:1: bitmap 1: @/wide.png: 32768 pixels wide; a bitmap is at most 32767 pixels wide"},
        {"an opaque pixel with the key's index",
         [](auto& f) {
             // The manifest gives no key, so the default FF00FF applies. In 5-6-5 bits that is 31
             // << 11 | 0 << 5 | 31 = 0xF81F, the same index the opaque magenta pixel gets. It is
             // the second of the row, hence x 1, y 0.
             writePicture(f / "a.png", 3, 2, {0, 0xFFFF00FF, 0, 0, 0, 0}, true); // alpha 0, then magenta
             manifest(f, "[[bitmap]]\nfile = \"a.png\"\nstore = \"transparent\"\n");
         },
         BUILD, 1,
         "@/m.toml:1: bitmap 1: @/a.png: the opaque pixel at x 1, y 0 has the key's index 0xF81F and would "
         "vanish; "
         "change the pixel or the key"},
        {"a macro line over 127 characters",
         [](auto& f) {
             writeText(f / "long.txt", "w 1\n" + std::string(128, 'x') + "\n");
             manifest(f, "[[macro]]\nfile = \"long.txt\"\n");
         },
         BUILD, 1, "@/long.txt:2: the line is 128 characters long; a macro line holds at most 127"},
        {"a macro name with a blank",
         [](auto& f) { manifest(f, "[[macro]]\nfile = \"a.txt\"\nname = \"say hi\"\n"); }, BUILD, 1,
         "@/m.toml:3: macro 1: name \"say hi\" must be printable characters without blanks"},
        {"a macro name of 32 characters",
         [](auto& f) {
             // One character over the limit of 31. The expected message repeats the name in full,
             // so it is built with the same expression.
             manifest(f, "[[macro]]\nfile = \"a.txt\"\nname = \"" + std::string(32, 'n') + "\"\n");
         },
         BUILD, 1, "@/m.toml:3: macro 1: name \"" + std::string(32, 'n') + "\" is 32 characters; at most 31"},
        {"a macro name twice",
         [](auto& f) {
             manifest(
                 f,
                 "[[macro]]\nfile = \"a.txt\"\nname = \"go\"\n[[macro]]\nfile = \"b.txt\"\nname = \"go\"\n");
         },
         BUILD, 1, "@/m.toml:6: macro 2: name \"go\" is already macro 1's (line 1)"},
        {"a macro name the controller cannot call",
         [](auto& f) { manifest(f, "[[macro]]\nfile = \"a.txt\"\nname = \"2go\"\n"); }, BUILD, 1,
         "@/m.toml:3: macro 1: name \"2go\" must start with a letter or \"_\""},
        {"256 macros",
         [](auto& f) {
             std::string text;
             for (int i = 0; i < 256; ++i)
                 text += "[[macro]]\nfile = \"a.txt\"\n";
             manifest(f, text);
         },
         BUILD, 1, "@/m.toml:511: macro 256: the macro table holds at most 255 macros"},
        {"65535 bitmaps and a font",
         [](auto& f) {
             std::string text;
             // An entry is 26 characters long, so 32 for each leaves room for the whole text and
             // the loop below does not reallocate.
             text.reserve(65535 * 32);
             for (int i = 0; i < 65534; ++i)
                 text += "[[bitmap]]\nfile = \"a.png\"\n";
             text += "[[font]]\nname = \"f\"\nfile = \"f.bdf\"\n";
             manifest(f, text);
         },
         BUILD, 1, "@/m.toml:131069: font 1: an image holds at most 65535 records, the macro table included"},
        {"a font name of 10 characters",
         [](auto& f) { manifest(f, "[[font]]\nname = \"tenletters\"\nfile = \"f.bdf\"\n"); }, BUILD, 1,
         "@/m.toml:2: font 1: name \"tenletters\" must be 1 to 9 characters"},
        {"a height for a BDF font",
         [](auto& f) { manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.bdf\"\nheight = 9\n"); }, BUILD, 1,
         "@/m.toml:4: font 1: height is not used for a BDF font, whose size is its own"},
        {"no height for a TrueType font",
         [](auto& f) { manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.ttf\"\n"); }, BUILD, 1,
         "@/m.toml:1: font 1: height is missing; give the pixel height"},
        {"an unknown font kind", [](auto& f) { manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.pcf\"\n"); },
         BUILD, 1,
         "@/m.toml:3: font 1: file \"f.pcf\" is neither TrueType/OpenType (.ttf, .otf) nor BDF (.bdf)"},
        {"a bad range",
         [](auto& f) {
             manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.bdf\"\nranges = [\n  \"0x20-0x7E\",\n  "
                         "\"0x80-0x7G\"]\n");
         },
         BUILD, 1,
         "@/m.toml:6: font 1: ranges: \"0x80-0x7G\" is not a code (0 to 0xFFFF) or a range such as "
         "\"0x20-0x7E\""},
        {"overlapping ranges",
         [](auto& f) {
             // The single code 0x41 lies inside the first range. The message names the first code
             // that both ranges hold.
             manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.bdf\"\nranges = [\"0x20-0x7E\", \"0x41\"]\n");
         },
         BUILD, 1, "@/m.toml:4: font 1: ranges: codes 0x41 and on are in two ranges"},
        {"a BDF glyph that does not fit",
         [](auto& f) {
             // The properties give a cell of 2 rows above the baseline and 0 below. The BBX is 3
             // rows high and starts at the baseline, so it reaches one row too far. The message
             // points to the BBX line, the ninth of the font file.
             writeText(f / "f.bdf",
                       "STARTFONT 2.1\nSTARTPROPERTIES 2\nFONT_ASCENT 2\nFONT_DESCENT 0\nENDPROPERTIES\n"
                       "STARTCHAR A\nENCODING 65\nDWIDTH 2 0\nBBX 1 3 0 0\nBITMAP\n80\n80\n80\nENDCHAR\n"
                       "ENDFONT\n");
             manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.bdf\"\n");
         },
         BUILD, 1,
         "@/f.bdf:9: glyph \"A\" (0x41) does not fit: its BBX reaches 3 rows above the baseline; the cell "
         "holds 2"},
        {"a BDF syntax error",
         [](auto& f) {
             // The fourth value is not a number. The position is in the font file alone, without
             // the manifest entry in front, because the BDF text has lines of its own to point to.
             writeText(f / "f.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 x\n");
             manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.bdf\"\n");
         },
         BUILD, 1, "@/f.bdf:2: FONTBOUNDINGBOX needs 4 whole numbers"},
        {"a font without glyphs in its ranges",
         [](auto& f) {
             // The fixture is a readable font, so what fails is the choice of codes: it has no
             // glyph for the digits 0x30 to 0x39. No line of the font is at fault, so the message
             // begins with the manifest entry.
             std::filesystem::copy_file(FIXTURES / "tiny.bdf", f / "f.bdf");
             manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.bdf\"\nranges = [\"0x30-0x39\"]\n");
         },
         BUILD, 1, "@/m.toml:1: font 1: @/f.bdf: the font has no glyph for any code of the ranges"},
        {"a TrueType file that is no font",
         [](auto& f) {
             // The suffix .ttf selects the TrueType reader, which then rejects the content. The
             // height must be given, or its absence would be an error of its own.
             writeText(f / "f.ttf", "hello");
             manifest(f, "[[font]]\nname = \"f\"\nfile = \"f.ttf\"\nheight = 12\n");
         },
         BUILD, 1, "@/m.toml:1: font 1: @/f.ttf: not a font FreeType can read"},
        {"an image over 0xB00000 bytes",
         [](auto& f) {
             // At 2 bytes a pixel one picture takes 5780000 bytes and fits. Two take 11560000,
             // more than 11534336, so the entry that is refused is the second.
             writePicture(f / "big.png", 1700, 1700, std::vector<uint32_t>(1700 * 1700, 0xFF000000));
             manifest(f, "[[bitmap]]\nfile = \"big.png\"\n[[bitmap]]\nfile = \"big.png\"\n");
         },
         BUILD, 1, "@/m.toml:3: bitmap 2: @/big.png: 1700x1700 pixels do not fit in the image"},
        {"an image just over 0xB00000 bytes",
         [](auto& f) {
             // 2400 x 2400 plain pixels end at 11520072; 713 x 10 more fit the room that is left,
             // but not with their record.
             writePicture(f / "big.png", 2400, 2400, std::vector<uint32_t>(2400 * 2400, 0xFF000000));
             // The 7130 pixels take 14260 bytes: 11520072 + 14260 = 11534332, 4 under the limit.
             // The size in the message is 20 bytes higher, 11534352, which is 16 over. A check
             // that counted pixels alone would let this image pass.
             writePicture(f / "small.png", 713, 10, std::vector<uint32_t>(7130, 0xFF000000));
             manifest(f, "[[bitmap]]\nfile = \"big.png\"\n[[bitmap]]\nfile = \"small.png\"\n");
         },
         BUILD, 1,
         "@/m.toml:3: bitmap 2: the image would grow to 11534352 bytes; the controller holds at most "
         "11534336 "
         "(0xB00000)"},
    };
}

// Failures outside the manifest: unreadable images for list and extract exit with 1 and name the
// file, while a wrong command line exits with 2 and points to --help. The two image commands must
// give the same wording for a file that does not begin with the magic, including a file too short
// to hold it.
std::vector<Case> otherCases() {
    return {
        {"list: no image",
         [](auto&) {},
         {"list", "@/none.bin"},
         1,
         "@/none.bin: cannot open: No such file or directory"},
        {"list: not an image",
         [](auto& f) { writeText(f / "x.bin", "PK\3\4"); },
         {"list", "@/x.bin"},
         1,
         "@/x.bin: not a resource image (it begins with 50 4B, not the magic EB FE)"},
        {"list: a folder", [](auto&) {}, {"list", "@"}, 1, "@: is a folder, not a file"},
        {"extract: not an image",
         [](auto& f) { writeText(f / "x.bin", ""); },
         {"extract", "@/x.bin", "@/out"},
         1,
         "@/x.bin: not a resource image (it is shorter than the magic, not the magic EB FE)"},
        {"extract: a byte-swapped image",
         [](auto& f) { writeText(f / "x.bin", "\xFE\xEB\x01\x00"); },
         {"extract", "@/x.bin", "@/out"},
         1,
         "@/x.bin: not a resource image (it begins with FE EB, not the magic EB FE)"},
        {"no command", [](auto&) {}, {}, 2, "name a command: build, list or extract; see veka5-res --help"},
        {"an unknown command",
         [](auto&) {},
         {"make"},
         2,
         "The following argument was not expected: make; see veka5-res --help"},
        {"build without -o",
         [](auto&) {},
         {"build", "@/m.toml"},
         2,
         "--output is required; see veka5-res --help"},
        {"an unknown option",
         [](auto&) {},
         {"list", "--all", "x.bin"},
         2,
         "The following argument was not expected: --all; see veka5-res --help"},
    };
}

// Runs one case in a scratch folder of its own, so files from one case cannot satisfy or disturb
// another. The checks are EXPECTs that print the case's name, so a failure does not keep the later
// cases from running.
void check(const Case& c) {
    ScratchFolder folder;
    // The files have to exist before the tool runs. Cases that are about a missing file or a wrong
    // command line create none.
    c.files(folder);
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(replaced(arg, folder.path().string()));
    const CliResult result = runTool(args);
    EXPECT_EQ(result.code, c.code) << c.what;
    // The whole of stderr is compared, so an extra line, a lost line break or a different path
    // fails the case as much as a wrong wording does.
    EXPECT_EQ(result.err, "veka5-res: " + replaced(c.message, folder.path().string()) + "\n") << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    // A refused build must leave no output file behind. The cases from otherCases() never get as
    // far as writing one, so for them this holds as well.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bin")) << c.what;
}

TEST(Errors, BadManifestsAndTheFilesTheyName) {
    for (const Case& c : buildCases())
        check(c);
}

TEST(Errors, BadImagesAndBadUsage) {
    for (const Case& c : otherCases())
        check(c);
}

// Parses text directly, with a manifest path that need not exist. None of the named pictures or
// fonts exist either: parsing only resolves the names and fills in defaults.
TEST(Manifest, DefaultsAndPathsRelativeToTheManifest) {
    const Manifest m = parseManifest(R"(
[[bitmap]]
file = "art/a.png"
[[bitmap]]
file = "b.png"
store = "transparent"
[[font]]
name = "f"
file = "f.TTF"
height = 12
[[font]]
name = "g"
file = "/abs/g.bdf"
ranges = [0x41, "66-67", " 0x100 - 0x1FF "]
)",
                                     "assets/demo.toml");
    // An ASSERT, because the lines below index the list and would read outside it if an entry were
    // lost.
    ASSERT_EQ(m.bitmaps.size(), 2u);
    // A relative name is joined to the folder of assets/demo.toml. The absolute name of the second
    // font, further down, stays as written.
    EXPECT_EQ(m.bitmaps[0].file, "assets/art/a.png");
    EXPECT_EQ(m.bitmaps[0].store, Store::Plain);
    // The entry is transparent but gives no key, so it gets magenta.
    EXPECT_EQ(m.bitmaps[1].key, (Rgb{0xFF, 0x00, 0xFF}));
    EXPECT_EQ(m.bitmaps[1].place.prefix(), "assets/demo.toml:4: bitmap 2");
    ASSERT_EQ(m.fonts.size(), 2u);
    // The suffix in the manifest is .TTF, so the format must be recognised whatever the case of
    // the letters.
    EXPECT_EQ(m.fonts[0].format, FontFormat::TrueType);
    // Without ranges a font gets a single one, printable ASCII.
    ASSERT_EQ(m.fonts[0].ranges.size(), 1u);
    EXPECT_EQ(m.fonts[0].ranges[0].first, 0x20);
    EXPECT_EQ(m.fonts[0].ranges[0].last, 0x7E);
    EXPECT_EQ(m.fonts[1].file, "/abs/g.bdf");
    EXPECT_EQ(m.fonts[1].format, FontFormat::Bdf);
    ASSERT_EQ(m.fonts[1].ranges.size(), 3u);
    // A plain TOML integer stands for a range of one code, so first and last are equal.
    EXPECT_EQ(m.fonts[1].ranges[0].first, 0x41);
    EXPECT_EQ(m.fonts[1].ranges[0].last, 0x41);
    // Digits without 0x are decimal: "66-67" means 66 and 67, not 0x66 and 0x67.
    EXPECT_EQ(m.fonts[1].ranges[1].first, 66);
    EXPECT_EQ(m.fonts[1].ranges[1].last, 67);
    // Blanks around the text and around the dash are ignored.
    EXPECT_EQ(m.fonts[1].ranges[2].first, 0x100);
    EXPECT_EQ(m.fonts[1].ranges[2].last, 0x1FF);
}

} // namespace
} // namespace veka5res::testing

namespace veka5res::testing {
namespace {

// Images the controller takes, but not as their maker may expect: warnings, and the work is done.
TEST(Warnings, ImagesTooBigForTheStandardFlashAndFontsHiddenByBuiltInOnes) {
    // Each command must succeed and still print the warnings. The first image earns both kinds,
    // one for its size and one for the font named "16"; the font "mine" clashes with nothing and
    // must not be mentioned.
    ScratchFolder f;
    const std::string image = (f / "out.bin").string();
    // 1500 x 1400 plain pixels: 4200000 bytes of them, past the 4 MiB of the standard Data Flash
    writePicture(f / "big.png", 1500, 1400, std::vector<uint32_t>(1500 * 1400, 0xFF000000));
    manifest(f, "[[bitmap]]\nfile = \"big.png\"\n"
                "[[font]]\nname = \"16\"\nfile = \"" +
                    DEJAVU_SANS.string() +
                    "\"\nheight = 12\nranges = [\"0x41\"]\n"
                    "[[font]]\nname = \"mine\"\nfile = \"" +
                    DEJAVU_SANS.string() + "\"\nheight = 12\nranges = [\"0x41\"]\n");
    CliResult built = runTool({"build", (f / "m.toml").string(), "-o", image});
    ASSERT_EQ(built.code, 0) << built.err;
    // Taken from the finished file, so the expected text does not depend on how many bytes the
    // font data need.
    const size_t bytes = std::filesystem::file_size(image);
    // The order is part of the expectation: first the size, then the hidden font. The same text
    // serves for build, list and extract, as all three are given the same image path.
    const std::string warnings = "veka5-res: warning: " + image + ": the image is " + std::to_string(bytes) +
                                 " bytes, more than the standard Data Flash holds (4 MiB, 4194304 bytes): "
                                 "the controller loads it from "
                                 "the SD card, or from a larger Data Flash\n"
                                 "veka5-res: warning: " +
                                 image +
                                 ": user font '16' is hidden by the built-in font of that name: "
                                 "\"f 16\" selects the built-in one\n";
    EXPECT_EQ(built.err, warnings);
    // list has only the image to go by, so it must find both warnings from the stored data and not
    // from the manifest.
    CliResult listed = runTool({"list", image});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.err, warnings);
    // The listing goes to stdout, apart from the warnings, and still contains the fonts.
    EXPECT_NE(listed.out.find("mine\n"), std::string::npos) << listed.out;
    CliResult extracted = runTool({"extract", image, (f / "out").string()});
    EXPECT_EQ(extracted.code, 0);
    EXPECT_EQ(extracted.err, warnings);

    // an alias after "dummy" hides a user font as well; a near miss does not
    manifest(f, "[[font]]\nname = \"8x16\"\nfile = \"" + DEJAVU_SANS.string() +
                    "\"\nheight = 12\nranges = [\"0x41\"]\n"
                    "[[font]]\nname = \"16b\"\nfile = \"" +
                    DEJAVU_SANS.string() + "\"\nheight = 12\nranges = [\"0x41\"]\n");
    // Builds over the earlier image. The big picture is no longer in the manifest, so the size
    // warning must be gone, and "16b" must not bring one of its own.
    built = runTool({"build", (f / "m.toml").string(), "-o", image});
    ASSERT_EQ(built.code, 0) << built.err;
    EXPECT_EQ(built.err, "veka5-res: warning: " + image +
                             ": user font '8x16' is hidden by the built-in font of "
                             "that name: \"f 8x16\" selects the built-in one\n");
}

} // namespace
} // namespace veka5res::testing
