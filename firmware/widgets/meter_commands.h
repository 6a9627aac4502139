// The meter commands: "md" defines a meter, "mdb" one with an arc band, "mv" moves a needle.
// Definition errors are told to the host; "mv" fails silently.
#pragma once

unsigned CmdMeterDefine(char* line); // every line that begins with "md"
unsigned CmdMeterValue(char* line);  // "mv %d %d": meter value

// Scan formats, shared with the dispatch table. "md": meter, bitmap, x, y, (ignored), min, max,
// initial, angle 1, angle 2, pivot dx, pivot dy, then 3 to 10 needle points (dx, dy).
constexpr char METER_DEFINE_FORMAT[] =
    "md %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d "
    "%d %d %d %d %d %d %d %d %d";
// "mdb": as "md" up to angle 2, then band from, band to, radius, pen width, the colour word and a
// second colour word, then pivot and needle points as in "md".
constexpr char METER_DEFINE_BAND_FORMAT[] =
    "mdb %d %d %d %d %d %d %d %d %d %d %d %d %d %d %3s %3s %d %d %d %d %d %d "
    "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d";
constexpr char METER_VALUE_FORMAT[] = "mv %d %d";
