// Text modes by name: "N" normal, "R" reverse, "TR" transparent reverse, "T" transparent,
// "X" XOR.
#pragma once

struct TextModeName {
    const char* name;
    int mode; // the library's text mode
};

// The mode a word begins with ("TR" before "T"); nullptr when it begins with none.
const TextModeName* textModeOfWord(const char* word);

// "tm": the mode the word begins with becomes `lastTextMode`, `curTextMode` and the library's
// mode; 1. 0, with nothing changed, when the word names no mode.
int setTextMode(const char* word);
// `lastTextMode`.
int getTextMode();
