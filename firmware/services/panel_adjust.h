// The interactive adjustment screens on the command port: panel timing, and the same screen
// without adjustments.
#pragma once

unsigned CmdPanelAdjust(char* line); // "*paneladj"
unsigned CmdTouchAdjust(char* line); // "*touchadj"
