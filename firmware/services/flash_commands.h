// The Data Flash maintenance commands ("*f..."). Each answers with the success reply unless it
// says otherwise; a program or erase the device does not finish gives the error reply.
#pragma once

#include <cstdint>

unsigned CmdFlashHelp(char* line);         // "*fhelp"
unsigned CmdFlashId(char* line);           // "*fid"
unsigned CmdFlashRead(char* line);         // "*frd", "*frd %i" (any line starting "*fr")
unsigned CmdFlashCompare(char* line);      // "*fcmpem"
unsigned CmdFlashWrite(char* line);        // "*fwr"
unsigned CmdFlashErase(char* line);        // "*fer"
unsigned CmdFlashSectorErase(char* line);  // "*fser %d"
unsigned CmdFlashStatus(char* line);       // "*fst"
unsigned CmdFlashWriteEnable(char* line);  // "*fwe"
unsigned CmdFlashWriteDisable(char* line); // "*fwd"

// Compares the first `length` bytes of the Data Flash with `image`, 8 bytes at a time, and
// reports the first difference (error result) or that they agree (success). An image longer
// than the Data Flash cannot be held there: the error result, with nothing read.
unsigned compareFlashWithImage(const uint8_t* image, uint32_t length);
