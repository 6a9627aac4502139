// Buttons: hot spots 0..127 that show one of two equally sized pictures with a label over it.
// Momentary buttons show the down picture while touched; toggle buttons flip their state on each
// press and carry a label per state. Touch handling redraws them through the operations linked
// by ZQ_Button_Init.
#pragma once

#include <cstdint>

#include "firmware/graphics/font_table.h"
#include "firmware/gui/gui.h"
#include "firmware/resources/ext_mem.h"

constexpr int BUTTON_COUNT = 128;
constexpr int BUTTON_LABEL_SIZE = 80; // at most 79 characters and the NUL

// A picture of one state: an entry of the resource image, or else one of the built-in faces.
struct ButtonPicture {
    const ExtDirEntry* entry;
    const GUI_BITMAP* builtIn;
};

struct ButtonRecord {
    uint8_t buttonState; // 0 up, 1 down (momentary: pressed; toggle: second state)
    int32_t labelX[2];   // screen position of the label for state 0 and state 1
    int32_t labelY[2];
    const FontEntry* labelFont;       // the font current at definition
    const GUI_FONT* labelLibraryFont; // the same as the library held it, for a built-in font
    GUI_COLOR labelColor;             // the foreground colour current at definition
    char labelText[2][BUTTON_LABEL_SIZE];
    ButtonPicture picture[2]; // up, down; both empty for a record never defined
};

extern ButtonRecord buttonInfo[BUTTON_COUNT];

// Where a definition puts the button and what it carries; pictures are entry numbers of the
// resource image, 0 (or any that does not resolve) for the built-in face of that state.
struct ButtonDefinition {
    int index;
    int32_t x, y; // screen position, origin added
    int mode;
};

// The results of a definition the host is told about.
enum class ButtonDefineResult : uint8_t {
    Done,
    BadIndex,      // no message
    InvalidMode,   // "Err: invalid <type>"
    MissingLabels, // toggle: "Err: missing state arguments"
    MissingLabel,  // momentary: "Err: missing button arguments"
    NoSize,        // "Err: bitmap dimension less than 1"
    WidthsDiffer,  // "Err: bitmaps have different width"
    HeightsDiffer, // "Err: bitmaps have different height"
};

// Defines button d.index from the rest of `line` (the quoted labels and the numbers after
// them, taken from the first double quote on); decodes the labels in place. Frees the index
// first, whatever follows; draws the button on success.
ButtonDefineResult cmd_ButtonDefine(char* line, const ButtonDefinition& d);

// Sets button n's state: an enabled button is pressed into it (a toggle runs its macro for the
// state), a disabled one only stores it, a free one is left alone. False for n outside 0..127 or
// a state other than 0 and 1.
bool ZQ_Button_SetState(int n, int state);

// Start-up: touch handling sees buttons from now on.
void ZQ_Button_Init();
