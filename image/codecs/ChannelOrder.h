#pragma once

// Red-green-blue pixels to the image's blue-green-red order, or back: the
// pass that the codecs' libraries leave to us, kept as cheap as a copy.

#include <cstddef>
#include <cstdint>

namespace ChannelOrder {

// `count` 3-byte pixels of `source` into `target` with the first and third
// byte exchanged; `target` may be `source` itself.
void SwapRedAndBlue(const uint8_t* source, uint8_t* target, size_t count);

}  // namespace ChannelOrder
