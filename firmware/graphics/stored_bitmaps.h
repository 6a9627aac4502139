// Stored bitmaps of the resource image, as the rest of the firmware asks for them.
#pragma once

// Until the resource image is loaded no bitmap can be found; the image's lookup takes this place.
inline bool storedBitmapExists(int) { return false; }
