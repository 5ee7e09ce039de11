#pragma once

// Rows of separate red, green and blue planes into the image's interleaved
// blue-green-red pixels: the pass a decoder that delivers planes leaves to us.

#include <cstddef>
#include <cstdint>

namespace ColourPlanes {

// `count` pixels from the three planes' rows into `target`, three bytes each.
void InterleaveBgr(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* target, size_t count);

}  // namespace ColourPlanes
