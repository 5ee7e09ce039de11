/*
 * Sizes and fills the pixel block; every size change passes the side and area limits first, and a
 * refused size leaves the surface empty.
 */
#include "platform/drawing/Surface.h"

#include <algorithm>

Surface::Surface(int width, int height, uint32_t fill) { Resize(width, height, fill); }

bool Surface::SizeIsAcceptable(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
    // The product is taken in 64 bits: 32768 x 32768 passes the side test but is 16 times
    // kMaxPixels.
    return int64_t(width) * int64_t(height) <= kMaxPixels;
}

bool Surface::Resize(int width, int height, uint32_t fill) {
    if (!SizeIsAcceptable(width, height)) {
        width_ = height_ = 0;
        pixels_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height), fill);
    return true;
}

void Surface::Fill(uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }
