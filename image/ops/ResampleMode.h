#pragma once

// What the `mode` argument of RxImage::Resample asks for. Every mode keeps
// the depth and palette (palette pictures store the nearest entry of each
// computed colour); an alpha plane is always resampled by nearest neighbour.
enum ResampleMode : int {
    // Each new pixel is the old pixel its position falls on: (int)(x × old
    // width ÷ new width), likewise for y. Fast, blocky when enlarging.
    kResampleNearest = 1,
    // Each channel is the cubic B-spline weighted sum of the 4 × 4 old pixels
    // around the position: smooth, slightly soft.
    kResampleBSpline = 2,
    // Any other value: when both sides shrink and the picture is true colour,
    // each new pixel is the average of the old pixels it covers, those cut
    // by its edges weighted by the part covered (area averaging, the sharpest
    // reduction); otherwise a bilinear blend of the 4 old pixels around the
    // position.
    kResampleSmooth = 0,
};
