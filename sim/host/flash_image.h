// Filling the simulated Data Flash with a file before power-on, as a programmer fills the chip
// at the factory.
#pragma once

#include <string>

#include "sim/board/storage.h"

namespace sim {

// Erases the 64 KiB sectors the file covers and writes the file from address 0; the rest of the
// chip keeps its contents. false, with a one-line reason, when the file cannot be read or does
// not fit the chip.
bool programFlashImage(const std::string& path, BoardStorage& storage, std::string& error);

} // namespace sim
