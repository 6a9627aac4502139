// Colours, display indexes and the drawing context of the graphics library.
#include <gtest/gtest.h>

#include <cstdint>

#include "firmware/board/lcd_driver.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"

namespace {

// The library's context as the process starts, each test in a process of its own.
class GuiState : public ::testing::Test {};

// Command colour 0xRRGGBB to library colour 0xBBGGRR.
GUI_COLOR fromCommandColour(uint32_t rgb) {
    // The outer bytes change places and green stays, so 0x123456 becomes 0x563412. The masks drop
    // bits 24-31.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// The "x" form of the pixel read command: the frame-buffer index shown as RRGGBB.
uint32_t pixelReadForm(uint16_t index) {
    // The low bits are filled with zeros, not widened as in LCD_L0_Index2Color: full red, 31,
    // gives 0xF8 here and 0xFF there.
    uint32_t red = (index >> 11) << 3;
    // Green's six bits, 5-10, land on bits 2-7; the mask removes the blue bits below them and the
    // red bits above.
    uint32_t green = (index >> 3) & 0xFC;
    uint32_t blue = (index & 0x1F) << 3;
    return (red << 16) | (green << 8) | blue;
}

// The "x" form of the pixel write command: RRGGBB straight to an index.
uint16_t pixelWriteForm(uint32_t v) {
    // Each channel loses its low bits and moves to its field. For 0x123456, red 0x12 gives 2
    // (0x1000), green 0x34 gives 13 (0x01A0) and blue 0x56 gives 10 (0x000A), together 0x11AA. The
    // fields do not overlap, so adding them never carries.
    return static_cast<uint16_t>(((v >> 8) & 0xF800) + ((v >> 5) & 0x07E0) + ((v & 0xFF) >> 3));
}

TEST(GuiColours, IndexTakesTheTopBitsOfEachByte) {
    struct Case {
        GUI_COLOR colour; // library colour, 0xBBGGRR
        uint16_t index;
    };
    // The expected values come from cutting, not rounding: 0xAB >> 3 = 21, 0xCD >> 2 = 51 and 0xEF
    // >> 3 = 29 make 0xAE7D.
    const Case cases[] = {
        {0x000000, 0x0000},
        {0xFFFFFF, 0xFFFF},
        {0x0000FF, 0xF800}, // red is the low byte
        {0x00FF00, 0x07E0},
        {0xFF0000, 0x001F},
        {fromCommandColour(0x123456), 0x11AA},
        {fromCommandColour(0xABCDEF), 0xAE7D},
        {0x070307, 0x0000},   // bits below the kept ones vanish
        {0xFF0000FF, 0xF800}, // bits 24-31 are not part of the colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(LCD_L0_Color2Index(c.colour), c.index) << std::hex << c.colour;
}

TEST(GuiColours, EveryIndexWidensTruncatedAndComesBack) {
    for (uint32_t i = 0; i <= 0xFFFF; ++i) {
        const uint16_t index = static_cast<uint16_t>(i);
        const GUI_COLOR colour = LCD_L0_Index2Color(index);
        // Widening divides down, so 1 becomes 255 / 31 = 8. A 5-bit value v becomes at least 8v
        // and less than 8v + 8, and a 6-bit one at least 4v and less than 4v + 4, which is why
        // cutting the low bits again gives back the same index.
        ASSERT_EQ(colour & 0xFF, (i >> 11) * 255 / 31) << i;
        ASSERT_EQ((colour >> 8) & 0xFF, ((i >> 5) & 0x3F) * 255 / 63) << i;
        // Without a mask this also demands that bits 24-31 are zero.
        ASSERT_EQ(colour >> 16, (i & 0x1F) * 255 / 31) << i;
        ASSERT_EQ(LCD_L0_Color2Index(colour), index) << i;
    }
    EXPECT_EQ(LCD_L0_Index2Color(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(LCD_L0_Index2Color(0x0842), 0x100808u); // 1, 2, 2 -> 8, 8, 16
}

TEST_F(GuiState, PixelCommandFormsAgreeWithTheLibrary) {
    // A white pixel reads back F8FCF8; command colour FF0000 is stored as F800.
    GUI_SetColor(0xFFFFFF);
    GUI_DrawPixel(5, 7);
    EXPECT_EQ(pixelReadForm(LCD_GetPixelIndex(5, 7)), 0xF8FCF8u);
    EXPECT_EQ(pixelWriteForm(0xFF0000), 0xF800);
    // Both conversions cut the same low bits, so they must agree for any colour, not just for pure
    // ones: 0x808080 gives 16, 32, 16 on either path.
    for (uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x123456u, 0xABCDEFu, 0x808080u, 0xFFFFFFu})
        EXPECT_EQ(pixelWriteForm(rgb), LCD_L0_Color2Index(fromCommandColour(rgb))) << std::hex << rgb;
}

TEST_F(GuiState, ColoursReturnThePreviousOneAndKeepTheirIndex) {
    // White is the power-on colour. The fixture resets nothing, so this holds only while no
    // earlier test has changed the context in the same process.
    EXPECT_EQ(GUI_SetColor(0x123456), 0xFFFFFFu);
    // Bits 24-31 are dropped on the way in: the getter below returns 0x00FF00, not the value
    // passed.
    EXPECT_EQ(GUI_SetColor(0xFF00FF00), 0x123456u);
    EXPECT_EQ(GUI_GetColor(), 0x00FF00u);
    EXPECT_EQ(GUI_GetColorIndex(), 0x07E0);
    EXPECT_EQ(GUI_SetBkColor(0x0000FF), 0x000000u);
    EXPECT_EQ(GUI_GetBkColor(), 0x0000FFu);
    EXPECT_EQ(GUI_GetBkColorIndex(), 0xF800);
}

TEST_F(GuiState, PowerOnContext) {
    EXPECT_EQ(GUI_GetColor(), 0xFFFFFFu);
    EXPECT_EQ(GUI_GetBkColor(), 0x000000u);
    EXPECT_EQ(GUI_GetDrawMode(), GUI_DRAWMODE_NORMAL);
    EXPECT_EQ(GUI_GetPenSize(), 1);
    EXPECT_EQ(GUI_GetLineStyle(), GUI_LS_SOLID);
    EXPECT_EQ(GUI_GetTextMode(), GUI_TM_NORMAL);
    EXPECT_EQ(GUI_GetTextAlign(), GUI_TA_LEFT | GUI_TA_TOP);
    EXPECT_EQ(GUI_GetDispPosX(), 0);
    EXPECT_EQ(GUI_GetDispPosY(), 0);
    EXPECT_EQ(GUI_GetLBorder(), 0);
    EXPECT_EQ(GUI_GetFont(), nullptr);
    EXPECT_FALSE(GUI_UC_IsEncodeUTF8());
    GUI_RECT clip = GUI_GetClipRect();
    EXPECT_EQ(clip.x0, 0);
    EXPECT_EQ(clip.y0, 0);
    EXPECT_EQ(clip.x1, LCD_GetXSize() - 1);
    EXPECT_EQ(clip.y1, LCD_GetYSize() - 1);
    EXPECT_EQ(LCD_GetXSize(), 800);
    EXPECT_EQ(LCD_GetYSize(), 480);
}

TEST_F(GuiState, SettersReturnThePreviousValue) {
    struct Setting {
        const char* name;
        int (*set)(int);
        int (*get)();
        int first, second;
    };
    // Only functions of the exact types int(int) and int() fit this table. In each row both values
    // differ from the power-on value and from each other, so a setter that stores or returns the
    // wrong one is noticed.
    const Setting settings[] = {
        {"draw mode", GUI_SetDrawMode, GUI_GetDrawMode, GUI_DRAWMODE_XOR, GUI_DRAWMODE_NORMAL},
        {"line style", GUI_SetLineStyle, GUI_GetLineStyle, GUI_LS_DASHDOT, GUI_LS_DOT},
        {"text mode", GUI_SetTextMode, GUI_GetTextMode, GUI_TM_TRANS | GUI_TM_REV, GUI_TM_XOR},
        {"text align", GUI_SetTextAlign, GUI_GetTextAlign, GUI_TA_HCENTER | GUI_TA_VCENTER, GUI_TA_RIGHT},
        {"left border", GUI_SetLBorder, GUI_GetLBorder, -40, 123},
    };
    for (const Setting& s : settings) {
        const int initial = s.get();
        EXPECT_EQ(s.set(s.first), initial) << s.name;
        EXPECT_EQ(s.set(s.second), s.first) << s.name;
        EXPECT_EQ(s.get(), s.second) << s.name;
    }
    EXPECT_EQ(GUI_SetPenSize(7), 1);
    // 255 must come back as 255, not as -1, which a signed byte would give.
    EXPECT_EQ(GUI_SetPenSize(255), 7);
    EXPECT_EQ(GUI_GetPenSize(), 255);
}

TEST_F(GuiState, CursorAndFontAreStored) {
    // The cursor is stored as given: neither the negative column nor row 900, below the 480 rows,
    // is clamped.
    GUI_GotoXY(-5, 900);
    EXPECT_EQ(GUI_GetDispPosX(), -5);
    EXPECT_EQ(GUI_GetDispPosY(), 900);
    GUI_GotoX(12);
    GUI_GotoY(34);
    EXPECT_EQ(GUI_GetDispPosX(), 12);
    EXPECT_EQ(GUI_GetDispPosY(), 34);

    // The library keeps the pointer only; the record belongs to the text code.
    static const int recordA = 0, recordB = 0;
    // These addresses hold plain ints, not font records, so the setter and getter may only pass
    // the pointer on and must not read through it.
    const auto* fontA = reinterpret_cast<const GUI_FONT*>(&recordA);
    const auto* fontB = reinterpret_cast<const GUI_FONT*>(&recordB);
    EXPECT_EQ(GUI_SetFont(fontA), nullptr);
    EXPECT_EQ(GUI_SetFont(fontB), fontA);
    EXPECT_EQ(GUI_GetFont(), fontB);

    GUI_UC_SetEncodeUTF8();
    EXPECT_TRUE(GUI_UC_IsEncodeUTF8());
    GUI_UC_SetEncodeNone();
    EXPECT_FALSE(GUI_UC_IsEncodeUTF8());
}

TEST_F(GuiState, ClipRectangleReturnsThePreviousOneForRestoring) {
    const GUI_RECT inner{10, 20, 30, 40};
    GUI_RECT previous = GUI_SetClipRect(&inner);
    EXPECT_EQ(previous.x1, 799);
    EXPECT_EQ(previous.y1, 479);
    // The previous rectangle was returned by value, so it can be handed straight back, and this
    // call in turn reports the inner one.
    GUI_RECT back = GUI_SetClipRect(&previous);
    EXPECT_EQ(back.x0, 10);
    EXPECT_EQ(back.y1, 40);
    GUI_SetClipRect(&inner);
    // A null pointer stands for the whole screen, whatever rectangle was set before.
    GUI_SetClipRect(nullptr);
    GUI_RECT whole = GUI_GetClipRect();
    EXPECT_EQ(whole.x0, 0);
    EXPECT_EQ(whole.y0, 0);
    EXPECT_EQ(whole.x1, 799);
    EXPECT_EQ(whole.y1, 479);
}

TEST_F(GuiState, SavedContextComesBackWhole) {
    static const int record = 0;
    const auto* font = reinterpret_cast<const GUI_FONT*>(&record);
    const GUI_RECT clip{1, 2, 3, 4};
    GUI_SetColor(0x112233);
    GUI_SetBkColor(0x445566);
    GUI_SetDrawMode(GUI_DRAWMODE_XOR);
    GUI_SetPenSize(9);
    GUI_SetLineStyle(GUI_LS_DASH);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_SetTextAlign(GUI_TA_RIGHT | GUI_TA_BOTTOM);
    GUI_GotoXY(77, 88);
    GUI_SetLBorder(66);
    GUI_SetFont(font);
    GUI_UC_SetEncodeUTF8();
    GUI_SetClipRect(&clip);

    GUI_CONTEXT saved;
    GUI_SaveContext_(&saved);
    // The reset and the new colour lie between saving and restoring so that every field checked
    // below differs from its saved value; a field left out of the restore would show.
    guiResetContext();
    GUI_SetColor(0x999999);
    GUI_RestoreContext(&saved);

    EXPECT_EQ(GUI_GetColor(), 0x112233u);
    // The index has to return together with its colour, or drawing would go on in a colour the
    // getter does not report.
    EXPECT_EQ(GUI_GetColorIndex(), LCD_L0_Color2Index(0x112233));
    EXPECT_EQ(GUI_GetBkColor(), 0x445566u);
    EXPECT_EQ(GUI_GetBkColorIndex(), LCD_L0_Color2Index(0x445566));
    EXPECT_EQ(GUI_GetDrawMode(), GUI_DRAWMODE_XOR);
    EXPECT_EQ(GUI_GetPenSize(), 9);
    EXPECT_EQ(GUI_GetLineStyle(), GUI_LS_DASH);
    EXPECT_EQ(GUI_GetTextMode(), GUI_TM_TRANS);
    EXPECT_EQ(GUI_GetTextAlign(), GUI_TA_RIGHT | GUI_TA_BOTTOM);
    EXPECT_EQ(GUI_GetDispPosX(), 77);
    EXPECT_EQ(GUI_GetDispPosY(), 88);
    EXPECT_EQ(GUI_GetLBorder(), 66);
    EXPECT_EQ(GUI_GetFont(), font);
    EXPECT_TRUE(GUI_UC_IsEncodeUTF8());
    GUI_RECT restored = GUI_GetClipRect();
    EXPECT_EQ(restored.x0, 1);
    EXPECT_EQ(restored.y0, 2);
    EXPECT_EQ(restored.x1, 3);
    EXPECT_EQ(restored.y1, 4);
}

TEST_F(GuiState, RawPixelsIgnoreClipAndModeButStayOnScreen) {
    // The clip leaves only pixel (0, 0), so the store at (799, 479) fails if the clip is applied.
    const GUI_RECT corner{0, 0, 0, 0};
    GUI_SetClipRect(&corner);
    GUI_SetDrawMode(GUI_DRAWMODE_XOR);
    LCD_SetPixelIndex(799, 479, 0x1234);
    EXPECT_EQ(LCD_GetPixelIndex(799, 479), 0x1234);
    // 479 * 800 + 799 = 383999, the last element of the frame buffer.
    EXPECT_EQ(vram[LCD_PIXELS - 1], 0x1234);
    const uint16_t before = vram[0];
    for (int x : {-1, 800, -2147483647 - 1, 2147483647})
        for (int y : {-1, 480, 0}) {
            // Each x here is off the screen, so x has to be tested by itself: (800, 0) gives
            // offset 800, which is inside the buffer but belongs to pixel (0, 1). Reads off the
            // screen return 0.
            LCD_SetPixelIndex(x, y, 0xBEEF);
            EXPECT_EQ(LCD_GetPixelIndex(x, y), 0);
        }
    LCD_SetPixelIndex(0, 480, 0xBEEF); // would be pixel (0, 480) = one past the end
    EXPECT_EQ(vram[0], before);
}

} // namespace
