// The text, text-mode, alignment, font and encoding commands. Each takes the whole command line
// (which it may change) and returns a result code.
#pragma once

// "tu ": the rest of the line as it stands, at the cursor, in the library's current mode.
unsigned CmdTextUnquoted(char* line);
// "t ": quoted text with escapes, then the words that say where and how to draw it.
unsigned CmdText(char* line);
// "ts": like "t ", the text taken between the first two quotes as it stands.
unsigned CmdTextVerbatim(char* line);
// "T \"": quoted text at the cursor or a position; a mode word stays in force after it.
unsigned CmdTextKeepMode(char* line);
// "tm": reports `curTextMode`; "tm %9s" sets the mode.
unsigned CmdTextMode(char* line);
// "ta": reports the alignment; "ta %c%c" sets it.
unsigned CmdTextAlign(char* line);
// The letters "ta" reports for a library alignment: horizontal L, R, C or X; vertical T, B,
// L (baseline) or C.
struct AlignmentLetters {
    char horizontal;
    char vertical;
};
AlignmentLetters alignmentLetters(int align);
// "f": the current font's name.
unsigned CmdFontName(char* line);
// "f?": the public font names, then the stored fonts.
unsigned CmdFontList(char* line);
// "f %9s": selects a font by name.
unsigned CmdFontSelect(char* line);

// The scan format, shared with the dispatch table.
constexpr char FONT_SELECT_FORMAT[] = "f %9s";
// "utf8": "on", "off" or a report.
unsigned CmdUtf8(char* line);
