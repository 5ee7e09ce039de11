#pragma once

#include "image/RxImage.h"

// PNG codec on libpng: every colour type and bit depth, interlaced or not,
// with palette transparency, alpha planes and the physical resolution.
class RxImagePNG : public RxImage {
public:
    explicit RxImagePNG(DWORD type = RXIMAGE_FORMAT_PNG) : RxImage(type) {}
    ~RxImagePNG() override {}

    bool Decode(RxFile* file);
    bool Decode(FILE* stream);
    bool Encode(RxFile* file);
    bool Encode(FILE* stream);

    // The shape of the rows the library delivers for one file.
    struct Layout;
    // Where the decoder stores each delivered row.
    struct RowTarget;

private:
    // Decodes from the file's position; with `ownReader`, a plain file's image
    // data is read without libpng, and false means it was not clean.
    bool DecodeFrom(RxFile* file, bool ownReader);
    void CreateFor(const Layout& layout);
    void TakePalette(const Layout& layout);
    RowTarget TargetFor(const Layout& layout);
    void EncodeBody(RxFile* file);
};
