// The 2-D graphics library: colours, drawing context, clipping and shapes on the frame buffer.
//
// Coordinates are absolute screen pixels; every operation accepts any int value and draws only the
// part that falls inside the screen and the clip rectangle. Rectangles are inclusive on all edges.
#pragma once

#include <cstdint>

struct GUI_FONT; // defined with the text and font code

// Library colour: 0xBBGGRR, blue in the high byte.
using GUI_COLOR = uint32_t;

struct GUI_POINT {
    int32_t x;
    int32_t y;
};

struct GUI_RECT {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

constexpr int GUI_DRAWMODE_NORMAL = 0;
constexpr int GUI_DRAWMODE_XOR = 1; // every pixel of a shape is inverted exactly once

constexpr int GUI_LS_SOLID = 0;
constexpr int GUI_LS_DASH = 1;
constexpr int GUI_LS_DOT = 2;
constexpr int GUI_LS_DASHDOT = 3;
constexpr int GUI_LS_DASHDOTDOT = 4;

constexpr int GUI_TM_NORMAL = 0;
constexpr int GUI_TM_XOR = 1;
constexpr int GUI_TM_TRANS = 2;
constexpr int GUI_TM_REV = 4;

constexpr int GUI_TA_LEFT = 0;
constexpr int GUI_TA_RIGHT = 1;
constexpr int GUI_TA_HCENTER = 2;
constexpr int GUI_TA_HORIZONTAL = 3;
constexpr int GUI_TA_TOP = 0;
constexpr int GUI_TA_BOTTOM = 4;
constexpr int GUI_TA_BASELINE = 8;
constexpr int GUI_TA_VCENTER = 12;
constexpr int GUI_TA_VERTICAL = 12;

// Polygons with more points than this are not filled (the outline is still drawn).
constexpr int GUI_MAX_POLYGON_POINTS = 128;

// Everything the library draws with; saved and restored as one record.
struct GUI_CONTEXT {
    GUI_COLOR color;
    GUI_COLOR bkColor;
    uint16_t colorIndex;
    uint16_t bkColorIndex;
    int drawMode;
    uint16_t penSize; // the commands take pens up to the shorter screen side
    int lineStyle;
    int textMode;
    int textAlign;
    int dispPosX;
    int dispPosY;
    int lBorder;
    const GUI_FONT* font;
    bool encodeUtf8;
    GUI_RECT clipRect;
};

// ---------------------------------------------------------------- start-up
// Resets the context (white on black, normal modes, pen 1, solid lines, cursor and border 0, no
// font, no UTF-8, clip = whole screen) and starts the display. Returns 0.
int GUI_Init();

// ---------------------------------------------------------------- colours
uint16_t LCD_L0_Color2Index(GUI_COLOR color); // top bits of each byte: red 15-11, green 10-5, blue 4-0
GUI_COLOR LCD_L0_Index2Color(uint16_t index); // each field widened as v * 255 / max, truncated
GUI_COLOR GUI_SetColor(GUI_COLOR color);      // these return the previous colour; bits 24-31 are dropped
GUI_COLOR GUI_SetBkColor(GUI_COLOR color);
GUI_COLOR GUI_GetColor();
GUI_COLOR GUI_GetBkColor();
uint16_t GUI_GetColorIndex();
uint16_t GUI_GetBkColorIndex();

// ---------------------------------------------------------------- modes
// Each setter returns the previous value.
int GUI_SetDrawMode(int mode);
int GUI_GetDrawMode();
uint16_t GUI_SetPenSize(uint16_t size); // 0 draws like 1
uint16_t GUI_GetPenSize();
int GUI_SetLineStyle(int style); // unknown styles draw solid
int GUI_GetLineStyle();
int GUI_SetTextMode(int mode);
int GUI_GetTextMode();
int GUI_SetTextAlign(int align);
int GUI_GetTextAlign();

// ---------------------------------------------------------------- text position
void GUI_GotoXY(int x, int y);
void GUI_GotoX(int x);
void GUI_GotoY(int y);
int GUI_GetDispPosX();
int GUI_GetDispPosY();
int GUI_SetLBorder(int x); // left text border; returns the previous one
int GUI_GetLBorder();

// ---------------------------------------------------------------- context and clipping
void GUI_SaveContext_(GUI_CONTEXT* context);
void GUI_RestoreContext(const GUI_CONTEXT* context);
// Sets the clip rectangle (inclusive; nullptr = whole screen) and returns the previous one, so
// that passing the result back restores it. A rectangle with x0 > x1 or y0 > y1 hides everything.
GUI_RECT GUI_SetClipRect(const GUI_RECT* rect);
GUI_RECT GUI_GetClipRect();

// ---------------------------------------------------------------- fonts and encoding, kept for the text code
const GUI_FONT* GUI_SetFont(const GUI_FONT* font); // returns the previous font
const GUI_FONT* GUI_GetFont();
void GUI_UC_SetEncodeUTF8();
void GUI_UC_SetEncodeNone();
bool GUI_UC_IsEncodeUTF8();

// ---------------------------------------------------------------- shapes
// All of them draw in the current colour and draw mode, inside the clip rectangle.
void GUI_Clear();                                   // clip area to the background colour, cursor to (0, 0)
void GUI_ClearRect(int x0, int y0, int x1, int y1); // background colour, normal mode
void GUI_DrawPixel(int x, int y);                   // one pixel whatever the pen size
void GUI_DrawHLine(int y, int x0, int x1);          // one pixel wide, solid
void GUI_DrawVLine(int x, int y0, int y1);
void GUI_DrawLine(int x0, int y0, int x1, int y1); // pen size and line style
void GUI_FillRect(int x0, int y0, int x1, int y1); // corners in either order
void GUI_DrawRect(int x0, int y0, int x1, int y1); // one pixel wide outline
void GUI_DrawCircle(int x0, int y0, int r);        // pen size; pen 1 is the edge of GUI_FillCircle
void GUI_FillCircle(int x0, int y0, int r);        // pixels with dx² + dy² <= r² + r
// Closed outline through the points moved by (x, y), with the pen size and line style.
void GUI_DrawPolygon(const GUI_POINT* points, int count, int x, int y);
// Pixels whose centre lies inside (non-zero winding) or on the boundary of the polygon moved by (x, y).
void GUI_FillPolygon(const GUI_POINT* points, int count, int x, int y);
// Rotates the points about (0, 0) by angle radians, counter-clockwise as seen on the screen
// (x right, y down: (10, 0) turned by pi/2 becomes (0, -10)). dest may be source.
void GUI_RotatePolygon(GUI_POINT* dest, const GUI_POINT* source, int count, float angle);
// Arc of radius rx about (x0, y0) with the pen size, from a0 counter-clockwise to a1, in degrees:
// 0 points right, 90 up. A sweep of 360 or more is the whole ring; a1 below a0 is taken modulo
// 360. ry is not used: arcs are circular.
void GL_DrawArc(int x0, int y0, int rx, int ry, int a0, int a1);

// ---------------------------------------------------------------- raw pixels
// No clip rectangle, no draw mode.
uint16_t LCD_GetPixelIndex(int x, int y);             // 0 outside the screen
void LCD_SetPixelIndex(int x, int y, uint16_t index); // ignored outside the screen
int LCD_GetXSize();
int LCD_GetYSize();

// ================================================================ text (text_*.cpp)
// Text is drawn in the current font, text mode, alignment and colours, inside the clip
// rectangle. With no font nothing is drawn. Any bytes are accepted: with UTF-8 off each byte is
// one character; with it on, every broken sequence and every character above 0xFFFF reads as
// 0xFFFD. A code that the font does not hold is skipped (no glyph, no advance). Text modes:
// normal paints each character's cell (xDist by max(ySize, yDist)) in the background colour
// and the glyph in the foreground colour, anti-aliased glyphs blended between the two; reverse
// swaps the colours; transparent draws only the glyph, blended onto the screen; transparent
// reverse does so in the background colour; XOR (whatever the other bits) inverts the pixels a
// glyph covers at least half, so drawing twice restores the screen.
//
// Alignment about the cursor: left starts at x, right ends at x - 1, centre starts at
// x - width / 2; top puts the cell's first row at y, bottom its last row (ySize - 1), baseline
// the row below the baseline, middle the row ySize / 2. In a rectangle: lines are aligned
// between its sides, and the block of lines ((n - 1) * yDist + ySize tall) between its top and
// bottom (baseline counts as top); the text is cut to the rectangle and the cursor is kept.

constexpr int GUI_ROTATE_0 = 0, GUI_ROTATE_CW = 1, GUI_ROTATE_180 = 2, GUI_ROTATE_CCW = 3;
constexpr int GUI_WRAPMODE_NONE = 0, GUI_WRAPMODE_WORD = 1, GUI_WRAPMODE_CHAR = 2;

// At the cursor, which moves on to the end of the text; '\n' moves it to the next line
// (yDist further down) at the left border.
void GUI_DispString(const char* s);
void GUI_DispStringAt(const char* s, int x, int y);
void GUI_DispNextLine();       // cursor to the left border, one line down
void GUI_DispChar(uint16_t c); // one code, not decoded; '\n' as in GUI_DispString
// The magnitude with leading zeros to at least `digits` digits, '-' before it for negatives.
void GUI_DispDec(int32_t value, uint8_t digits);
int GUI_GetStringDistX(const char* s); // width of the widest line of the text
int GUI_GetFontDistY();                // line distance of the current font, 0 with none
// Lines split at '\n' only.
void GUI_DispStringInRect(const char* s, GUI_RECT* rect, int align);
// Lines also wrapped to the rectangle's width: GUI_WRAPMODE_WORD breaks at blanks (dropping
// them), and between characters only inside a word wider than the rectangle;
// GUI_WRAPMODE_CHAR breaks between any two characters. A line holds at least one character.
void GUI_DispStringInRectWrap(const char* s, GUI_RECT* rect, int align, int wrap);
// The first maxLen characters (all of them when negative), turned by `rotation` (GUI_ROTATE_*,
// other values unturned): clockwise reads downwards with the tops of the letters to the right,
// and aligns within the rectangle as the turned text sees it (its width is the height).
void GUI_DispStringInRectEx(const char* s, GUI_RECT* rect, int align, int maxLen, int rotation);
// Builds a font record from stored-font data ("GUIP", 1 bit a pixel) and makes it current. The
// record points into the data, which must start on a 4-byte boundary and stay in place. Returns
// false and changes nothing when the data are short, misaligned, lack the magic, or hold a
// range, character record or glyph bitmap that does not fit in `size` bytes.
bool GUI_SIF_CreateFont(const void* data, uint32_t size, GUI_FONT* font);
// ================================================================ end of text

// ================================================================ bitmaps (bitmap.cpp)
// The first seven fields are the stored record layout; dataSize is set by whoever makes the record
// (the resource loader from the entry's length) so that nothing is read past the pixel data.
struct GUI_BITMAP_METHODS {
    uint8_t encoding;
};
// Run-length 16-bit data: a count byte c (1-255) and one index give c pixels; a zero byte, a
// count m (0 = 256) and m indexes give those pixels. Indexes are little-endian. Packets run on
// across row ends until XSize x YSize pixels are made.
extern const GUI_BITMAP_METHODS GUI_BitmapMethodsRLE16;

struct GUI_BITMAP {
    uint16_t XSize;
    uint16_t YSize;
    uint16_t BytesPerLine; // uncompressed only
    uint16_t BitsPerPixel; // uncompressed only: 16
    const void* data;
    const void* palette;              // not used at 16 bits per pixel
    const GUI_BITMAP_METHODS* method; // nullptr: rows of native 16-bit indexes, used unchanged
    uint32_t dataSize;                // bytes at data
};

// Top-left at (x, y), inside the clip rectangle; in XOR mode each pixel is XORed with the
// bitmap's index, so drawing twice restores the screen. A record that is malformed, whose data
// are shorter than it needs or whose method is unknown draws nothing.
void GUI_DrawBitmap(const GUI_BITMAP* bitmap, int x, int y);
// ================================================================ end of bitmaps

// ================================================================ BMP files (bmp_file.cpp)
// Draws a Windows BMP picture held in memory with its top-left at (x, y), inside the screen and
// the clip rectangle, colours through LCD_L0_Color2Index. Taken: an information header of 40 bytes
// or more, 1, 4, 8, 24 or 32 bits per pixel uncompressed, BI_RLE8 at 8 and BI_RLE4 at 4, rows
// bottom-up or (negative height) top-down. Returns 0 when drawn; non-zero, with nothing drawn,
// for any other form or a file whose headers, palette or pixel data do not fit in `size` bytes.
// A palette index past the palette leaves that pixel; so do pixels a run-length stream skips.
int GUI_BMP_Draw(const void* file, uint32_t size, int x, int y);
// Writes the whole screen as a 16-bit BMP file (red 14-10, green 9-5, blue 4-0; bottom row
// first), one byte at a time.
void GUI_BMP_Serialize(void (*writeByte)(uint8_t byte, void* context), void* context);
// ================================================================ end of BMP files
