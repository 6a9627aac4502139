// Commands that choose which port is main, and the one that empties the receive ring.
#pragma once

unsigned CmdCom1Main(char* line); // "*com1main"
unsigned CmdCom0Main(char* line); // "*com0main"
unsigned CmdPrevCons(char* line); // "*prevCons": back to the main port before the last change
unsigned CmdRxReset(char* line);  // "*rst"
