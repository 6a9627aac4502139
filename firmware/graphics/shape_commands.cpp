#include "shape_commands.h"

#include <cstdio>
#include <cstring>

#include "animation.h"
#include "color_syntax.h"
#include "drawing_state.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/common/result_codes.h"
#include "firmware/graphics/pictures/button_pictures.h"
#include "firmware/gui/gui.h"
#include "firmware/serial/transmit.h"
#include "screen_clear.h"

namespace {

// The first of start, start + 2, start + 4, ... that is not below `low`.
int64_t firstDotFrom(int64_t start, int64_t low) {
    if (start >= low) return start;
    const int64_t gap = low - start;
    return low + (gap & 1);
}

// Every other pixel of the top and bottom edges, then of the left and right ones, each run
// stopping short of its far corner. Only the steps that can land on the screen are taken, so a
// rectangle of any size costs at most a screen's width and height.
void drawDottedRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t xEnd = x1 - 1 < LCD_WIDTH - 1 ? x1 - 1 : LCD_WIDTH - 1;
    for (int64_t x = firstDotFrom(x0, 0); x <= xEnd; x += 2) {
        GUI_DrawPixel(static_cast<int>(x), saturateToInt(y0));
        GUI_DrawPixel(static_cast<int>(x), saturateToInt(y1));
    }
    const int64_t yEnd = y1 - 1 < LCD_HEIGHT - 1 ? y1 - 1 : LCD_HEIGHT - 1;
    for (int64_t y = firstDotFrom(y0, 0); y <= yEnd; y += 2) {
        GUI_DrawPixel(saturateToInt(x0), static_cast<int>(y));
        GUI_DrawPixel(saturateToInt(x1), static_cast<int>(y));
    }
}

bool onScreen(int x, int y) {
    return x >= 0 && x < LCD_WIDTH && y >= 0 && y < LCD_HEIGHT;
}

// Draws with a colour word's colour, then gives the foreground back.
class ForegroundFor {
  public:
    explicit ForegroundFor(bool change, GUI_COLOR color) : previous(GUI_GetColor()), changed(change) {
        if (changed) GUI_SetColor(color);
    }
    ~ForegroundFor() {
        if (changed) GUI_SetColor(previous);
    }
    ForegroundFor(const ForegroundFor&) = delete;
    ForegroundFor& operator=(const ForegroundFor&) = delete;

  private:
    GUI_COLOR previous;
    bool changed;
};

} // namespace

unsigned drawOffsetRect(int style, int x0, int y0, int x1, int y1, int dx, int dy) {
    const GUI_POINT corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    switch (style) {
    case RECT_OUTLINE: GUI_DrawPolygon(corners, 4, dx, dy); break;
    case RECT_FILLED:
        GUI_FillRect(saturateToInt(int64_t{x0} + dx), saturateToInt(int64_t{y0} + dy),
                     saturateToInt(int64_t{x1} + dx), saturateToInt(int64_t{y1} + dy));
        break;
    case RECT_DOTTED:
        drawDottedRect(int64_t{x0} + dx, int64_t{y0} + dy, int64_t{x1} + dx, int64_t{y1} + dy);
        break;
    case RECT_THIN: {
        const uint16_t pen = GUI_SetPenSize(1);
        GUI_DrawPolygon(corners, 4, dx, dy);
        GUI_SetPenSize(pen);
        break;
    }
    default: return RESULT_ERROR;
    }
    return RESULT_OK;
}

unsigned GUIDEMO_DrawRect(int style, int x0, int y0, int x1, int y1) {
    return drawOffsetRect(style, x0, y0, x1, y1, 0, 0);
}

uint16_t ZQ_GetPixel(int x, int y) {
    return LCD_GetPixelIndex(x, y);
}
void ZQ_SetPixel(int x, int y, uint16_t index) {
    LCD_SetPixelIndex(x, y, index);
}

// Off-screen coordinates fail rather than answer for a pixel that is not there.
unsigned CmdReadPixel(char* line) {
    int x = 0, y = 0;
    if (std::sscanf(line, "%*s %d %d", &x, &y) != 2 || !onScreen(x, y)) return RESULT_ERROR;
    const unsigned index = ZQ_GetPixel(x, y);
    if (line[2] == 'x')
        pout("%02X%02X%02X\r", (index >> 11) << 3, (index >> 3) & 0xFC, (index & 0x1F) << 3);
    else
        pout("%04X\r", index);
    return RESULT_OK;
}

unsigned CmdWritePixel(char* line) {
    int x = 0, y = 0;
    unsigned value = 0;
    const int fields = std::sscanf(line, "%*s %d %d %x", &x, &y, &value);
    if (fields < 2 || !onScreen(x, y)) return RESULT_ERROR;
    if (fields == 2) {
        GUI_DrawPixel(x, y);
    } else if (line[2] == 'x') {
        ZQ_SetPixel(
            x, y,
            static_cast<uint16_t>(((value >> 8) & 0xF800) + ((value >> 5) & 0x07E0) + ((value & 0xFF) >> 3)));
    } else {
        ZQ_SetPixel(x, y, static_cast<uint16_t>(value));
    }
    return RESULT_OK;
}

unsigned CmdClearScreen(char*) {
    init_animation(); // "z" ends the animations too; "zs" leaves them running
    GUIDEMO_Clear(0);
    return RESULT_OK;
}

unsigned CmdClearWidgets(char* line) {
    int bitmap = 0;
    GUIDEMO_Clear(std::sscanf(line, "zs %d", &bitmap) == 1 && bitmap != 0 ? bitmap : -1);
    return RESULT_OK;
}

unsigned CmdLine(char* line) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(line, LINE_FORMAT, &x0, &y0, &x1, &y1) != 4) return RESULT_ERROR;
    GUI_DrawLine(originX(x0), originY(y0), originX(x1), originY(y1));
    return RESULT_OK;
}

// A colour word goes only with the filled and the thin style: filled takes any word (an invalid
// one is white), thin only a word of 3 or 6 characters and ignores any other.
unsigned CmdRectangle(char* line) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, style = RECT_OUTLINE;
    char word[10] = "";
    const int fields = std::sscanf(line, "r %d%d%d%d%d %9s", &x0, &y0, &x1, &y1, &style, word);
    if ((style == RECT_FILLED || style == RECT_THIN) && fields >= 5) {
        const size_t length = std::strlen(word);
        const bool colored = style == RECT_FILLED ? fields == 6 : length == 3 || length == 6;
        ForegroundFor foreground(colored, atoBGR(word));
        return drawOffsetRect(style, x0, y0, x1, y1, Origin_X, Origin_Y);
    }
    if (fields == 4 || fields == 5) return drawOffsetRect(style, x0, y0, x1, y1, Origin_X, Origin_Y);
    return RESULT_ERROR;
}

unsigned CmdTriangle(char* line) {
    int v[6] = {};
    char word[10] = "";
    const int fields =
        std::sscanf(line, "tr %d%d %d%d %d%d %9s", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], word);
    const GUI_POINT corners[3] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
    if (fields == 6) {
        GUI_DrawPolygon(corners, 3, Origin_X, Origin_Y);
    } else if (fields == 7) {
        ForegroundFor foreground(true, atoBGR(word));
        GUI_FillPolygon(corners, 3, Origin_X, Origin_Y);
    } else {
        return RESULT_ERROR;
    }
    return RESULT_OK;
}

// The fourth number only asks for the filled circle; its value is not used.
unsigned CmdCircle(char* line) {
    int x = 0, y = 0, r = 0, fill = 0;
    const int fields = std::sscanf(line, "c %d%d%d%d", &x, &y, &r, &fill);
    if (fields == 4)
        GUI_FillCircle(originX(x), originY(y), r);
    else if (fields == 3)
        GUI_DrawCircle(originX(x), originY(y), r);
    else
        return RESULT_ERROR;
    return RESULT_OK;
}

// Id 1 is the raised button face, id 2 the pressed one, top-left at (x, y) from the origin.
unsigned CmdPicture(char* line) {
    int id = 0, x = 0, y = 0;
    if (std::sscanf(line, PICTURE_FORMAT, &id, &x, &y) != 3) return RESULT_ERROR;
    const GUI_BITMAP* picture = id == 1 ? &buttonUpPicture : id == 2 ? &buttonDownPicture : nullptr;
    if (!picture) return RESULT_ERROR;
    GUI_DrawBitmap(picture, originX(x), originY(y));
    return RESULT_OK;
}
