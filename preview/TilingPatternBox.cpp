/*
 * Copies the four numbers of a tiling pattern's box into the caller's array.
 */
#include "preview/TilingPatternBox.h"

#include <algorithm>

#include <GfxState.h>

void TilingPatternBox(const GfxTilingPattern* pattern, double box[4]) { std::copy_n(pattern->getBBox(), 4, box); }
