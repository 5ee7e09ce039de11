#pragma once

#include <string>

#include "image/RxImage.h"

class ComponentImage;

// The component-image codec: decodes every format of the component layer's
// format table (PNM in all its forms, JPEG 2000 files and code streams) and
// encodes PNM. Constructed with type 0 it recognises the format by content;
// with 9 it stands for PNM.
class RxImageJAS : public RxImage {
public:
    explicit RxImageJAS(DWORD type = RXIMAGE_FORMAT_PNM) : RxImage(type) {}
    ~RxImageJAS() override {}

    bool Decode(RxFile* file);
    bool Decode(FILE* stream);
    bool Encode(RxFile* file);
    bool Encode(FILE* stream);

    // Why the component layer refused the data or its conversion, in its
    // own words ("PNM: truncated pixel data"), after a failed decode; empty
    // otherwise. lastError keeps the codec's text alone, which callers
    // compare.
    const std::string& GetDetail() const { return m_detail; }

private:
    // Three components of one size: a 24-bit picture, top row first.
    void StoreColour(const ComponentImage& image);
    // Otherwise the components are frames; the chosen one becomes a grey
    // palette picture.
    void StoreFrame(const ComponentImage& image);

    std::string m_detail;
};
