// The main loop's service of the auxiliary port: what the device there sends reaches the host,
// marked so that the host can tell it from the controller's own lines.
#pragma once

// While forwarding is on (`auxIO`), sends up to 127 bytes of the auxiliary ring as
// "a " + the bytes + "\r", three notifications; the rest stays for the next call. NUL bytes
// from the device are left out, as a notification ends at its first NUL. True when bytes were
// taken from the ring.
bool forwardAuxInput();
