// The animation commands: scripts line by line ("ani") or as a flashing text ("tf"), enabling,
// frame positioning, rewinding, deleting, clearing, and the buffer report and listing. Those that
// change the scripts refuse while an animation step runs its frames.
#pragma once

// The scan formats, shared with the dispatch table.
constexpr char ANIMATION_FRAME_FORMAT[] = "anid %d %d";
constexpr char FLASH_FRAME_FORMAT[] = "tfd %d %d";
constexpr char ANIMATION_DELETE_FORMAT[] = "anix %d";
constexpr char FLASH_DELETE_FORMAT[] = "tfx %d";
constexpr char ANIMATION_ENABLE_FORMAT[] = "anie %d";
constexpr char FLASH_ENABLE_FORMAT[] = "tfe %d";
// Slot and period of "tf "; the period is 500 ms when only the slot is given.
constexpr char FLASH_TEXT_FORMAT[] = "tf %d%d";
constexpr int FLASH_DEFAULT_PERIOD = 500;

unsigned CmdAnimationClear(char* line);  // "anic"
unsigned CmdAnimationFrame(char* line);  // "anid %d %d"
unsigned CmdFlashFrame(char* line);      // "tfd %d %d"
unsigned CmdAnimationDelete(char* line); // "anix %d"
unsigned CmdFlashDelete(char* line);     // "tfx %d"
unsigned CmdAnimationRewind(char* line); // "anis"
unsigned CmdAnimationEnable(char* line); // "anie %d"
unsigned CmdFlashEnable(char* line);     // "tfe %d"
unsigned CmdAnimationLine(char* line);   // "ani ", "ani+ "
unsigned CmdFlashingText(char* line);    // "tf "
unsigned CmdAnimationReport(char* line); // "tf", "ani": free bytes or the "?" listing
