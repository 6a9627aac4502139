// Commands on the panel timing, the panel and backlight settings, display power, brightness
// and the frame-timing waits.
#pragma once

unsigned CmdPanelTiming(char* line);       // "*hpw", "*hfp", "*hbp", "*vpw", "*vfp", "*vbp" [%d]
unsigned CmdPanelName(char* line);         // "*panel"
unsigned CmdMaxBrite(char* line);          // "*maxBrite" [%d]
unsigned CmdMinBrite(char* line);          // "*minBrite" [%d]
unsigned CmdInverterSense(char* line);     // "*invEnaHiTrue" [%d]
unsigned CmdPwmIsEnable(char* line);       // "*pwmIsEnable" [%d]
unsigned CmdOrient(char* line);            // "*orient" [%d]
unsigned CmdVq(char* line);                // "*vq" [%d]
unsigned CmdDisplayOn(char* line);         // "v on"
unsigned CmdDisplayOff(char* line);        // "v of"
unsigned CmdBacklightOn(char* line);       // "xbl on"
unsigned CmdBacklightOff(char* line);      // "xbl of"
unsigned CmdBrightness(char* line);        // "xbb", "xbbs" [n | +n | -n]
unsigned CmdWaitRow(char* line);           // "wvr" [%d]
unsigned CmdWaitRowFromOrigin(char* line); // "wrf %d %d"
