// Text from the host (or a macro) sent back to the host or on to the device at the auxiliary
// port, and the auxiliary port's forwarding and escape-character settings.
#pragma once

// "out \"...\"": escapes decoded and references replaced, sent with no line end added.
// "outs \"...\"": the text between the first two double quotes as it stands, and no reply.
unsigned CmdOut(char* line);
// "aout" and "aouts": the same on the auxiliary port.
unsigned CmdAuxOut(char* line);
// "auxIO %d" switches forwarding of the auxiliary port's input on or off and saves it;
// "auxIO" reports it.
unsigned CmdAuxIO(char* line);
// "*auxEsc %x" sets the escape character (7 bits) and saves it; both forms report it.
unsigned CmdAuxEsc(char* line);

// Scan formats, shared with the dispatch table.
constexpr char AUX_IO_FORMAT[] = "auxIO %d";
constexpr char AUX_ESC_FORMAT[] = "*auxEsc %x";
