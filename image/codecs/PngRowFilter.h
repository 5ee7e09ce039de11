#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

// Undoes the filter a PNG row was written with, in place, given the row above
// as already unfiltered (all zero above the first row).
namespace PngRowFilter {

// The filter types a row may name; any higher value is damage.
constexpr BYTE kFilterTypes = 5;

// `pixelBytes` is the distance to the byte's left neighbour: 1 for grey and
// palette rows, 3 for colour rows, the rows the decoder reads itself.
void Unfilter(BYTE filter, BYTE* row, const BYTE* prior, size_t bytes, unsigned pixelBytes);

}  // namespace PngRowFilter
