// The listings of the resource image as the controller sends them, line by line through a sink,
// so that the controller ("ls", "lsbmp", "lsmac") and the off-board inspector show the same.
// Every line ends with a carriage return.
#pragma once

using ListingSink = void (*)(const char* line, void* context);

// "external memory invalid (found %04X, expected %04X).\r" when the image lacks the magic, and
// false; true (nothing sent) when it has it.
bool extCheckMagic(ListingSink sink, void* context);

// The bitmap listing after the magic check: the storage and count lines, then record `only` or,
// with only < 0, records 1 to N - 1. An index below 1 or not below N lists no record.
void extListBitmaps(int only, ListingSink sink, void* context);

// The macro part of the macro listing after the magic check: the header, then macro `only` or,
// with only < 0, every macro from 1 to the count, each with its name and its lines. false (nothing
// sent) when `only` is given and outside 1 to the count.
bool extListMacros(int only, ListingSink sink, void* context);

// The names of the user fonts the relocation pass got through, in directory order.
void extListFontNames(ListingSink sink, void* context);
