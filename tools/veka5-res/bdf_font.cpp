/*
 * Reads a BDF bitmap font and turns it into the stored font form for a chosen set of code ranges.
 * The text is parsed line by line into glyphs keyed by code, with the cell's rows above and below
 * the baseline worked out from the font's properties or its bounding box. Each requested code is
 * then looked up and its bitmap placed in a cell of that common height. Glyph rows stay views into
 * the input text throughout, so that text must outlive the parser. Bad input ends the work with an
 * InputError, which names the line wherever one line is to blame.
 */
#include "tools/veka5-res/bdf_font.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

namespace {

constexpr uint64_t MAX_FILE_BYTES = 64 << 20;
constexpr int MAX_SIDE = 1024; // of a glyph or the cell; far beyond a 800x480 screen

// A box 9 rows high with y -2 covers rows from 2 below the baseline to 7 above it.
struct Box {
    int width = 0, height = 0, x = 0, y = 0; // y: bottom row relative to the baseline
};

// One glyph as the file gives it. The optional fields tell a missing line from a zero, which
// endGlyph needs in order to complain or fall back. The rows point into the parser's text and are
// not copies.
struct BdfGlyph {
    std::string name;
    long line = 0;    // of STARTCHAR
    long bbxLine = 0; // of BBX
    std::optional<long> code;
    std::optional<int> advance;
    std::optional<Box> box;
    std::vector<std::string_view> rows;
};

// Call parse first and once: it consumes the text and fills the fields that cell and glyphs then
// read.
class Parser {
  public:
    Parser(std::string_view text, const std::string& shownPath) : text_(text), shown_(shownPath) {}

    // A state machine with one keyword per line. The order of the tests matters: bitmap rows are
    // handled before any keyword of the glyph, and an open glyph before the font's own keywords,
    // so DWIDTH means the glyph's advance inside a glyph and the default outside one. Unknown
    // keywords are skipped. Returning normally means that ENDFONT was reached; whatever follows it
    // is not read.
    void parse() {
        bool started = false, inProperties = false, inBitmap = false;
        std::optional<BdfGlyph> glyph;
        while (nextLine()) {
            const std::string_view keyword = word(0);
            if (keyword.empty() || keyword == "COMMENT") {
                // Blank lines are skipped even between bitmap rows, but a comment there is
                // refused.
                if (inBitmap && !keyword.empty()) fail("a COMMENT inside a bitmap");
                continue;
            }
            if (!started) {
                if (keyword != "STARTFONT") fail("not a BDF file: expected STARTFONT");
                started = true;
                continue;
            }
            if (inBitmap) {
                if (keyword == "ENDCHAR") {
                    inBitmap = false;
                    endGlyph(*glyph);
                    glyph.reset();
                } else {
                    bitmapRow(*glyph);
                }
                continue;
            }
            // Property names are not checked against the font's keywords, so a property that
            // shares a name with one has no effect.
            if (inProperties) {
                if (keyword == "ENDPROPERTIES")
                    inProperties = false;
                else if (keyword == "FONT_ASCENT")
                    ascent_ = numbers(1, "FONT_ASCENT")[0];
                else if (keyword == "FONT_DESCENT")
                    descent_ = numbers(1, "FONT_DESCENT")[0];
                continue;
            }
            if (glyph) {
                if (keyword == "ENCODING") {
                    // ENCODING may carry a second number, which is accepted and ignored; a first
                    // number of -1 marks a glyph without a standard code.
                    glyph->code = numbers(1, "ENCODING", true)[0];
                } else if (keyword == "DWIDTH") {
                    glyph->advance = numbers(2, "DWIDTH")[0];
                } else if (keyword == "BBX") {
                    glyph->box = box("BBX");
                    glyph->bbxLine = line_;
                } else if (keyword == "BITMAP") {
                    // The box has to be known by now, because bitmapRow checks every row against
                    // its width and height.
                    if (!glyph->box) fail("BITMAP before BBX");
                    inBitmap = true;
                } else if (keyword == "ENDCHAR") {
                    endGlyph(*glyph);
                    glyph.reset();
                } else if (keyword == "STARTCHAR" || keyword == "ENDFONT") {
                    fail(std::string(keyword) + " inside glyph \"" + glyph->name + "\" (line " +
                         std::to_string(glyph->line) + "), which has no ENDCHAR");
                }
                continue;
            }
            if (keyword == "STARTCHAR") {
                glyph = BdfGlyph{std::string(rest(1)), line_};
            } else if (keyword == "STARTPROPERTIES") {
                inProperties = true;
            } else if (keyword == "FONTBOUNDINGBOX") {
                boundingBox_ = box("FONTBOUNDINGBOX");
            } else if (keyword == "DWIDTH") {
                defaultAdvance_ = numbers(2, "DWIDTH")[0];
            } else if (keyword == "ENDFONT") {
                return;
            }
        }
        // From here on the text has run out without ENDFONT. The checks go from the most specific
        // cause to the general one, and the reported line is the last one read.
        if (!started) fail("not a BDF file: expected STARTFONT");
        if (inProperties) fail("the file ends inside the properties (no ENDPROPERTIES)");
        if (glyph) fail("the file ends inside glyph \"" + glyph->name + "\" (no ENDCHAR)");
        fail("the file ends without ENDFONT");
    }

    // The cell's rows above and below the baseline.
    void cell(int& above, int& below) const {
        // The two properties win over the bounding box, and either one alone replaces just its own
        // half. A bounding box 16 high with y -4 gives 12 rows above and 4 below; with FONT_ASCENT
        // 13 added it gives 13 and 4.
        if (ascent_ && descent_) {
            above = *ascent_;
            below = *descent_;
        } else if (boundingBox_) {
            above = ascent_.value_or(boundingBox_->height + boundingBox_->y);
            below = descent_.value_or(-boundingBox_->y);
        } else {
            throw InputError(shown_ +
                             ": neither FONT_ASCENT and FONT_DESCENT nor FONTBOUNDINGBOX give the cell");
        }
        // Keeping the total from 1 to 1024 also lets parseBdfFont narrow both values to 16 bits
        // without loss.
        if (above < 0 || below < 0 || above + below < 1 || above + below > MAX_SIDE)
            throw InputError(shown_ + ": a cell of " + std::to_string(above) + " rows above and " +
                             std::to_string(below) + " below the baseline cannot be stored");
    }

    const std::map<long, BdfGlyph>& glyphs() const { return glyphs_; }
    const std::string& shownPath() const { return shown_; }

  private:
    // Cuts the next line off the front of the text. A last line without a newline still counts,
    // and a carriage return at the end is dropped so that files with Windows line endings parse
    // alike.
    bool nextLine() {
        if (text_.empty()) return false;
        const size_t end = text_.find('\n');
        current_ = text_.substr(0, end);
        text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
        if (!current_.empty() && current_.back() == '\r') current_.remove_suffix(1);
        ++line_;
        return true;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw InputError(fileLine(shown_, line_) + ": " + what, true);
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t'; }

    // Word n of the current line ("" past the end).
    std::string_view word(size_t n) const {
        // Each pass skips blanks, then measures a word. Past the last word the view is empty, so
        // the loop simply runs on to word n and returns an empty view.
        std::string_view t = current_;
        for (size_t i = 0;; ++i) {
            while (!t.empty() && isSpace(t.front()))
                t.remove_prefix(1);
            size_t end = 0;
            while (end < t.size() && !isSpace(t[end]))
                ++end;
            if (i == n) return t.substr(0, end);
            t.remove_prefix(end);
        }
    }

    std::string_view rest(size_t n) const {
        // The word is a view into the current line, so the distance between the two pointers is
        // its offset. That keeps the spaces inside a glyph name, which splitting into words would
        // lose.
        const std::string_view w = word(n);
        return w.empty() ? w : current_.substr(static_cast<size_t>(w.data() - current_.data()));
    }

    // The first `count` numbers after the keyword; a line may carry more (ENCODING's second).
    std::vector<int> numbers(size_t count, const char* keyword, bool allowMore = false) const {
        std::vector<int> values;
        for (size_t i = 1; i <= count; ++i) {
            const std::string_view w = word(i);
            int value = 0;
            // The whole word must be consumed, so 12.5 or 12px is an error, not 12. A number too
            // large for int fails as well.
            const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
            if (w.empty() || error != std::errc{} || end != w.data() + w.size())
                fail(std::string(keyword) + " needs " + std::to_string(count) + " whole number" +
                     (count > 1 ? "s" : ""));
            values.push_back(value);
        }
        if (!allowMore && !word(count + 1).empty())
            fail(std::string(keyword) + " takes " + std::to_string(count) + " number" +
                 (count > 1 ? "s" : ""));
        return values;
    }

    Box box(const char* keyword) const {
        // The order is width, height, x, y, as in the file. Limiting them here keeps the later
        // size arithmetic small.
        const std::vector<int> v = numbers(4, keyword);
        if (v[0] < 0 || v[1] < 0 || v[0] > MAX_SIDE || v[1] > MAX_SIDE || std::abs(v[2]) > MAX_SIDE ||
            std::abs(v[3]) > MAX_SIDE)
            fail(std::string(keyword) + " sizes go from 0 to 1024, offsets from -1024 to 1024");
        return {v[0], v[1], v[2], v[3]};
    }

    void bitmapRow(BdfGlyph& glyph) {
        // Checked before the row is stored, so a surplus row is reported where it stands. With a
        // height of 0 the first row already fails.
        if (glyph.rows.size() == static_cast<size_t>(glyph.box->height))
            fail("expected ENDCHAR after the " + std::to_string(glyph.box->height) +
                 " bitmap rows of BBX (line " + std::to_string(glyph.bbxLine) + ")");
        std::string_view row = word(0);
        if (!word(1).empty()) fail("a bitmap row is one run of hexadecimal digits");
        // Rows are padded to whole bytes, two digits each: a glyph 10 pixels wide needs 2 * ((10 +
        // 7) / 8) = 4 digits. A longer row with an even number of digits passes, and placeGlyph
        // ignores the surplus.
        const size_t needed = 2 * ((static_cast<size_t>(glyph.box->width) + 7) / 8);
        if (row.size() % 2 != 0 || row.size() < needed || !std::all_of(row.begin(), row.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            }))
            fail("bitmap row \"" + std::string(row) + "\": a glyph " + std::to_string(glyph.box->width) +
                 " pixels wide needs " + std::to_string(needed) + " hexadecimal digits a row");
        glyph.rows.push_back(row);
    }

    // Runs at ENDCHAR, when nothing more can be added, and checks that the glyph is complete. What
    // gets into the map therefore has a code, a box, an advance and exactly as many rows as its
    // box is high, which placeGlyph relies on without testing again.
    void endGlyph(BdfGlyph& glyph) {
        if (!glyph.code) fail("glyph \"" + glyph.name + "\" has no ENCODING");
        if (!glyph.box) fail("glyph \"" + glyph.name + "\" has no BBX");
        // The font's default applies if it was read before this glyph ended.
        if (!glyph.advance) glyph.advance = defaultAdvance_;
        if (!glyph.advance) fail("glyph \"" + glyph.name + "\" has no DWIDTH");
        if (*glyph.advance < 0 || *glyph.advance > MAX_SIDE)
            fail("glyph \"" + glyph.name + "\": DWIDTH goes from 0 to 1024");
        if (glyph.rows.size() != static_cast<size_t>(glyph.box->height))
            fail("glyph \"" + glyph.name + "\" has " + std::to_string(glyph.rows.size()) +
                 " bitmap rows; BBX (line " + std::to_string(glyph.bbxLine) + ") says " +
                 std::to_string(glyph.box->height));
        // Such glyphs are dropped without an error, but only after passing the checks above, so a
        // malformed one still stops the run.
        if (*glyph.code < 0 || *glyph.code > 0xFFFF) return; // unencoded, or beyond any range
        // The first glyph keeps its place when a code comes twice; the message can then name that
        // glyph and its line.
        const auto [at, added] = glyphs_.try_emplace(*glyph.code, std::move(glyph));
        if (!added)
            fail("code " + std::to_string(at->first) + " again; glyph \"" + at->second.name + "\" at line " +
                 std::to_string(at->second.line) + " has it");
    }

    // Holds what is still unread and shrinks from the front with each line.
    std::string_view text_;
    std::string_view current_;
    std::string shown_;
    long line_ = 0;
    std::optional<int> ascent_, descent_, defaultAdvance_;
    std::optional<Box> boundingBox_;
    std::map<long, BdfGlyph> glyphs_;
};

// Expects a digit already checked by bitmapRow. Setting bit 0x20 folds upper case to lower: both F
// and f give 15.
unsigned hexDigit(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

std::string codeText(long code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02lX", code);
    return text;
}

// Draws one parsed glyph into a blank one of the cell's height, turning rows counted from the
// baseline into rows counted from the top of the cell.
Glyph placeGlyph(const BdfGlyph& bdf, int above, int below, uint16_t ySize, const std::string& shownPath) {
    const Box& box = *bdf.box;
    const uint16_t advance = static_cast<uint16_t>(*bdf.advance);
    // A glyph without area, such as a space, keeps its advance. Its box position does not matter,
    // so it is not checked for fit.
    if (box.width == 0 || box.height == 0) return blankGlyph(0, advance, ySize);
    const int top = box.y + box.height;
    // This check keeps every row drawn below inside the cell, from above - top at the first to at
    // most above + below - 1 at the last.
    if (top > above || box.y < -below) {
        const std::string reach =
            top > above
                ? std::to_string(top) + " rows above the baseline; the cell holds " + std::to_string(above)
                : std::to_string(-box.y) + " rows below the baseline; the cell holds " +
                      std::to_string(below);
        throw InputError(fileLine(shownPath, bdf.bbxLine) + ": glyph \"" + bdf.name + "\" (" +
                             codeText(*bdf.code) + ") does not fit: its BBX reaches " + reach,
                         true);
    }
    // A negative x would put ink left of the pen, so the whole box moves right to column 0
    // instead; a positive x stays as blank columns on the left.
    const int shift = std::max(box.x, 0);
    Glyph glyph = blankGlyph(static_cast<uint16_t>(shift + box.width), advance, ySize);
    // Each hexadecimal digit holds four pixels, leftmost in the highest bit: column 5 is in digit
    // 1, shifted right by 3 - 1 = 2. With 12 rows above the baseline and a box whose top is 7,
    // bitmap row 0 lands in cell row 5.
    for (int r = 0; r < box.height; ++r) {
        const std::string_view row = bdf.rows[static_cast<size_t>(r)];
        for (int c = 0; c < box.width; ++c)
            if (hexDigit(row[static_cast<size_t>(c / 4)]) >> (3 - c % 4) & 1)
                setPixel(glyph, static_cast<unsigned>(shift + c), static_cast<unsigned>(above - top + r));
    }
    return glyph;
}

// Measures by the box, not by the pixels set, so blank rows at the top of a box count as height. A
// missing or empty glyph gives 0, as does one wholly below the baseline.
uint16_t inkAbove(const std::map<long, BdfGlyph>& glyphs, long code, int above) {
    const auto at = glyphs.find(code);
    if (at == glyphs.end() || at->second.box->width == 0 || at->second.box->height == 0) return 0;
    return static_cast<uint16_t>(std::clamp(at->second.box->y + at->second.box->height, 0, above));
}

} // namespace

StoredFont parseBdfFont(std::string_view text, const std::string& shownPath,
                        std::span<const CodeRange> ranges, uint64_t maxBytes) {
    // The glyphs can be placed only after the whole file is parsed, since the properties that set
    // the cell are not required to come before them.
    Parser parser(text, shownPath);
    parser.parse();
    int above = 0, below = 0;
    parser.cell(above, below);

    StoredFont font;
    font.ranges.assign(ranges.begin(), ranges.end());
    font.ySize = static_cast<uint16_t>(above + below);
    font.yDist = font.ySize;
    font.baseline = static_cast<uint16_t>(above);
    font.lHeight = inkAbove(parser.glyphs(), 'x', above);
    font.cHeight = inkAbove(parser.glyphs(), 'X', above);
    // Goes through the requested codes, not the file's glyphs, so every code gets an entry in
    // range order. One the file lacks gets an empty Glyph, and glyphs outside the ranges are never
    // checked for fit.
    for (uint16_t code : codesOf(ranges)) {
        const auto at = parser.glyphs().find(code);
        Glyph glyph = at == parser.glyphs().end()
                          ? Glyph{}
                          : placeGlyph(at->second, above, below, font.ySize, shownPath);
        addGlyph(font, std::move(glyph), maxBytes, shownPath);
    }
    // Gaps are accepted one by one, so a font that matches none of the requested codes has to be
    // caught here at the end.
    requireSomeGlyph(font, shownPath);
    return font;
}

StoredFont buildBdfFont(const std::filesystem::path& path, std::span<const CodeRange> ranges,
                        uint64_t maxBytes) {
    // The text is held in a local variable for the whole call because the parser's glyph rows
    // point into it.
    const std::string text = readFileText(path, MAX_FILE_BYTES);
    return parseBdfFont(text, shown(path), ranges, maxBytes);
}

} // namespace veka5res
