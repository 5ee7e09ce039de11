#pragma once

class GfxTilingPattern;

// The box of a tiling pattern's cell, in pattern space (x0, y0, x1, y1).
// Kept apart and compiled without the sanitizer's dynamic type check: the
// library exports no type information for its tiling patterns, which that
// check of the library's inline accessor would need.
void TilingPatternBox(const GfxTilingPattern* pattern, double box[4]);
