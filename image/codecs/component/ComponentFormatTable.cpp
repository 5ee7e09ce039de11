/*
 * Keeps a fixed table of component formats, each a name, a description and function pointers to
 * recognise, decode and, where it can be written, encode. Decoding peeks at the stream's first
 * bytes and hands the whole stream to the first format whose matcher accepts them; encoding looks
 * a format up by name. The one table is built on the first call to Instance and never changes
 * afterwards.
 */
#include "image/codecs/component/ComponentFormatTable.h"

#include <cstring>

#include "image/codecs/component/ComponentImage.h"
#include "image/codecs/component/ComponentStream.h"
#include "image/codecs/component/Jpeg2000ComponentCodec.h"
#include "image/codecs/component/PnmComponentCodec.h"

namespace {

// Decode tries these entries from the top, so where two matchers would accept the same bytes, the
// earlier entry wins.
const ComponentFormatTable::Format kFormats[] = {
    {"pnm", "Portable any-map (P1 to P6)", &PnmComponentCodec::Matches, &PnmComponentCodec::Decode,
     &PnmComponentCodec::Encode},
    {"jp2", "JPEG 2000 file", &Jpeg2000ComponentCodec::MatchesJp2, &Jpeg2000ComponentCodec::DecodeJp2, nullptr},
    {"jpc", "JPEG 2000 code stream", &Jpeg2000ComponentCodec::MatchesCodestream,
     &Jpeg2000ComponentCodec::DecodeCodestream, nullptr},
};

// Enough leading bytes for every signature in the table.
constexpr size_t kSignatureBytes = 16;

}  // namespace

ComponentFormatTable::ComponentFormatTable() : formats(kFormats), count(sizeof(kFormats) / sizeof(kFormats[0])) {}

const ComponentFormatTable& ComponentFormatTable::Instance() {
    static const ComponentFormatTable table;
    return table;
}

const ComponentFormatTable::Format* ComponentFormatTable::Find(const char* name) const {
    if (!name) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(formats[i].name, name) == 0) return &formats[i];
    return nullptr;
}

std::unique_ptr<ComponentImage> ComponentFormatTable::Decode(ComponentStream& stream, uint64_t byteLimit,
                                                             std::string* error) const {
    // Peek does not consume the bytes, so the chosen decoder still reads from the stream's first
    // byte; a stream shorter than sixteen bytes gives the matchers a smaller count.
    uint8_t head[kSignatureBytes];
    size_t got = stream.Peek(head, sizeof(head));
    for (size_t i = 0; i < count; ++i)
        if (formats[i].matches(head, got)) return formats[i].decode(stream, byteLimit, error);
    // An empty error text with no image tells the caller that no format recognised the data.
    if (error) error->clear();
    return nullptr;
}

bool ComponentFormatTable::Encode(const ComponentImage& image, ComponentStream& stream, const char* name,
                                  const char* options, std::string* error) const {
    const Format* format = Find(name);
    if (!format || !format->encode) {
        if (error) *error = "no encoder for this format";
        return false;
    }
    return format->encode(image, stream, options, error);
}
