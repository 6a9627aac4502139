// The run-length encoding of compressed bitmaps: a count byte 1-255 and one index make a run; a
// zero byte, a count m (0 standing for 256) and m indexes make a literal block. Pixels go row
// after row, and a packet may cross the end of a row. Indexes are 16-bit little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veka5res {

std::vector<uint8_t> encodeRunLength(std::span<const uint16_t> pixels);

// The first `pixelCount` pixels the data describes (a packet reaching past them is cut, as the
// controller cuts it). False with `error` set when the data end before that.
bool decodeRunLength(std::span<const uint8_t> data, size_t pixelCount, std::vector<uint16_t>& pixels,
                     std::string& error);

} // namespace veka5res
