/*
 * The table here decides which fonts the generator draws, and callers see it as a read-only span.
 * Each row joins the firmware's symbol and output file to a face, a pixel depth, a spacing rule
 * and a cell height. The generator walks the rows in order, rendering and writing one source file
 * for each, then declares them together in one header, so the row order carries through to that
 * header.
 */
#include "tools/fontgen/font_list.h"

namespace fontgen {

namespace {

// Face paths are relative: the renderer puts the font root and a slash in front, so they must not
// start with a slash themselves.
constexpr const char* SANS = "liberation2/LiberationSans-Regular.ttf";
constexpr const char* SANS_BOLD = "liberation2/LiberationSans-Bold.ttf";
constexpr const char* MONO = "liberation2/LiberationMono-Regular.ttf";
constexpr const char* MONO_BOLD = "liberation2/LiberationMono-Bold.ttf";
// The 16-pixel pair comes from another family, so that it does not merely repeat the 16-pixel
// proportional fonts above.
constexpr const char* PAIR = "dejavu/DejaVuSans.ttf";
constexpr const char* PAIR_BOLD = "dejavu/DejaVuSans-Bold.ttf";

// Short names for the depths keep each table row on one line.
constexpr Depth ONE = Depth::One;
constexpr Depth FOUR = Depth::Four;

// The last number is the cell height in pixels, not the size in the name: arial8 has cells 14 rows
// high. The renderer searches for the largest pixel size that fits it, so changing it changes the
// glyphs too. Regular and bold can differ, as in arial12aa4 with 18 and 19. File stems must be
// unique, because the generator truncates an existing file and a repeated stem would overwrite the
// earlier font.
constexpr FontRecipe FONTS[] = {
    {"GUI_FontArial8", "arial8", SANS, ONE, false, 14},
    {"GUI_FontArial8B", "arial8b", SANS_BOLD, ONE, false, 14},
    {"GUI_FontArial10", "arial10", SANS, ONE, false, 16},
    {"GUI_FontArial10B", "arial10b", SANS_BOLD, ONE, false, 16},
    {"GUI_FontArial10AA4", "arial10aa4", SANS, FOUR, false, 16},
    {"GUI_FontArial10BAA4", "arial10baa4", SANS_BOLD, FOUR, false, 16},
    {"GUI_FontArial12AA4", "arial12aa4", SANS, FOUR, false, 18},
    {"GUI_FontArial12BAA4", "arial12baa4", SANS_BOLD, FOUR, false, 19},
    {"GUI_FontArial14AA4", "arial14aa4", SANS, FOUR, false, 22},
    {"GUI_FontArial14BAA4", "arial14baa4", SANS_BOLD, FOUR, false, 22},
    {"GUI_FontArial16AA4", "arial16aa4", SANS, FOUR, false, 25},
    {"GUI_FontArial16BAA4", "arial16baa4", SANS_BOLD, FOUR, false, 26},
    {"GUI_FontArial20AA4", "arial20aa4", SANS, FOUR, false, 32},
    {"GUI_FontArial20BAA4", "arial20baa4", SANS_BOLD, FOUR, false, 32},
    {"GUI_FontArial24AA4", "arial24aa4", SANS, FOUR, false, 38},
    {"GUI_FontArial24BAA4", "arial24baa4", SANS_BOLD, FOUR, false, 38},
    {"GUI_FontArial32AA4", "arial32aa4", SANS, FOUR, false, 50},
    {"GUI_FontArial32BAA4", "arial32baa4", SANS_BOLD, FOUR, false, 51},
    {"GUI_FontMono48", "mono48", MONO, ONE, true, 83},
    {"GUI_FontMono64", "mono64", MONO, ONE, true, 110},
    {"GUI_FontMono8AA4", "mono8aa4", MONO, FOUR, true, 14},
    {"GUI_FontMono8BAA4", "mono8baa4", MONO_BOLD, FOUR, true, 14},
    {"GUI_FontMono10AA4", "mono10aa4", MONO, FOUR, true, 17},
    {"GUI_FontMono10BAA4", "mono10baa4", MONO_BOLD, FOUR, true, 17},
    {"GUI_FontMono12AA4", "mono12aa4", MONO, FOUR, true, 20},
    {"GUI_FontMono12BAA4", "mono12baa4", MONO_BOLD, FOUR, true, 20},
    {"GUI_FontMono14AA4", "mono14aa4", MONO, FOUR, true, 24},
    {"GUI_FontMono14BAA4", "mono14baa4", MONO_BOLD, FOUR, true, 24},
    {"GUI_FontMono16AA4", "mono16aa4", MONO, FOUR, true, 28},
    {"GUI_FontMono16BAA4", "mono16baa4", MONO_BOLD, FOUR, true, 28},
    {"GUI_FontMono20AA4", "mono20aa4", MONO, FOUR, true, 35},
    {"GUI_FontMono20BAA4", "mono20baa4", MONO_BOLD, FOUR, true, 35},
    {"GUI_FontMono24AA4", "mono24aa4", MONO, FOUR, true, 42},
    {"GUI_FontMono24BAA4", "mono24baa4", MONO_BOLD, FOUR, true, 42},
    {"GUI_FontMono32AA4", "mono32aa4", MONO, FOUR, true, 54},
    {"GUI_FontMono32BAA4", "mono32baa4", MONO_BOLD, FOUR, true, 54},
    {"GUI_Font16_1", "font16_1", PAIR, ONE, false, 16},
    {"GUI_Font16B_1", "font16b_1", PAIR_BOLD, ONE, false, 16},
};

} // namespace

// The span points into an array that lives as long as the program. Rendered fonts keep a pointer
// to their recipe, so the rows must not become temporaries or move while those fonts are in use.
std::span<const FontRecipe> builtinFonts() {
    return FONTS;
}

} // namespace fontgen
