#include "image/codecs/RxImageTIF.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/RxFile.h"
#include "image/RxIOFile.h"
#include "image/RxMemFile.h"
#include "image/codecs/ChannelOrder.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/LabToSrgb.h"
#include "image/codecs/TiffFileClient.h"
#include "image/codecs/TiffJpegStripDecoder.h"
#include "image/codecs/TiffLzwStripDecoder.h"

// The tags of one page that shape its decoding.
struct RxImageTIF::PageTags {
    uint16_t compression = COMPRESSION_NONE;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint32_t rowsPerStrip = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t extraSamples = 0;
    uint16_t alphaKind = EXTRASAMPLE_UNSPECIFIED;  // of the first extra sample
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    bool tiled = false;
    std::shared_ptr<const LabToSrgb> lab;  // for CIE L*a*b* pages
    bool jpegStrips = false;               // strips the JPEG library decodes into their rows
    TiffJpegStripDecoder::Colour jpegColour = TiffJpegStripDecoder::Colour::kGrey;
    bool lzwStrips = false;  // RGB strips decoded into their rows here
};

namespace {

// The texts this codec leaves in lastError.
constexpr char kCorrupted[] = "Corrupted TIFF file!";
constexpr char kCannotOpen[] = "Error encountered while opening TIFF file";
constexpr char kNoSuchPage[] = "Error: page not present in TIFF file";
constexpr char kNoRasterBuffer[] = "No space for raster buffer";
constexpr char kNoPalette[] = "Unable to allocate TIFF palette";
constexpr char kSaveFailed[] = "Error saving TIFF file";
constexpr char kDirectoryFailed[] = "Error saving TIFF directory";
constexpr char kBadImage[] = "Bad image pointer";
constexpr char kInvalidFile[] = "invalid file pointer";
constexpr char kInitializationFailed[] = "initialization fail";
constexpr char kNoImages[] = "multipage TIFF, no images!";

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

// Rows go to and from the file top row first, which is the last in memory:
// the processor's prefetching follows rising addresses only, so the coming
// rows are fetched ahead by hand.
constexpr uint32_t kPrefetchRows = 3;

void PrefetchRow(const BYTE* row, size_t bytes) {
    for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(row + offset);
}

// Pictures that libtiff's RGBA reader turns into colour: RGB of 8 bits and
// more, CMYK, YCbCr, the two LogLuv forms and grey with alpha.
// A colour sample multiplied by its alpha (associated alpha, and what the
// RGBA reader makes of unassociated alpha) divided back, as far as the
// rounding allows, so that half-transparent edges keep their colour.
BYTE Unpremultiplied(BYTE value, BYTE alphaValue) {
    if (alphaValue == 0 || alphaValue == 255) return value;
    unsigned v = (unsigned(value) * 255 + alphaValue / 2) / alphaValue;
    return BYTE(v > 255 ? 255 : v);
}

bool ReadsAsRgba(uint16_t photometric, uint16_t samples, uint16_t bits) {
    switch (photometric) {
        case PHOTOMETRIC_RGB: return bits >= 8 || samples > 1;
        case PHOTOMETRIC_SEPARATED:
        case PHOTOMETRIC_YCBCR:
        case PHOTOMETRIC_LOGL:
        case PHOTOMETRIC_LOGLUV: return true;
        default: break;
    }
    if (samples == 2 && bits == 8) return true;
    // What the index path cannot hold goes to the RGBA reader, which knows
    // more sample layouts than it.
    bool indexedDepth = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 12 || bits == 16;
    bool indexedKind = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                       photometric == PHOTOMETRIC_PALETTE;
    return samples != 1 || !indexedDepth || !indexedKind;
}

}  // namespace

// Contiguous RGB and RGBA of 8 or 16 bits are read as stored: the RGBA reader
// would premultiply colours by an unassociated alpha and lose them where the
// alpha is low. So is CIE L*a*b*, converted here with the white point the
// RGBA reader would get wrong.
//
// YCbCr in JPEG strips is read as the JPEG library turns it into RGB, as
// the RGBA reader would read it.
bool RxImageTIF::ReadsDirectColour(const PageTags& tags) {
    if (tags.jpegStrips) return tags.jpegColour != TiffJpegStripDecoder::Colour::kGrey;
    return (tags.photometric == PHOTOMETRIC_RGB || tags.lab) && tags.planar == PLANARCONFIG_CONTIG &&
           (tags.bits == 8 || tags.bits == 16) && (tags.samples == 3 || (tags.samples == 4 && tags.extraSamples == 1));
}

RxImageTIF::RxImageTIF(DWORD type) : RxImage(type), appendTarget(nullptr), appendStart(0), appendPages(0) {}

RxImageTIF::RxImageTIF(const RxImageTIF& other)
    : RxImage(other),
      appendTarget(nullptr),
      appendStart(0),
      appendPages(0) {}

RxImageTIF& RxImageTIF::operator=(const RxImageTIF& other) {
    if (this != &other) RxImage::operator=(other);
    return *this;
}

// Every page was written when it was appended: the file may already be
// released by its owner, so the handle is let go without touching it.
RxImageTIF::~RxImageTIF() { DropAppend(); }

bool RxImageTIF::Decode(FILE* stream) {
    RxIOFile file(stream);
    return Decode(&file);
}

bool RxImageTIF::Encode(FILE* stream) {
    RxIOFile file(stream);
    return Encode(&file);
}

bool RxImageTIF::Encode(FILE* stream, RxImage** images, int count) {
    if (!stream) {
        SetLastError(kInvalidFile);
        return false;
    }
    RxIOFile file(stream);
    return Encode(&file, images, count);
}

bool RxImageTIF::Encode(FILE* stream, bool append) {
    if (!stream) {
        SetLastError(kInvalidFile);
        return false;
    }
    // The stream's wrapper lives as long as the open file, over later calls.
    if (!appendClient) appendStream.reset(new RxIOFile(stream));
    bool written = Encode(appendStream.get(), append);
    if (!appendClient) appendStream.reset();
    return written;
}

// --- decoding

bool RxImageTIF::Decode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageTIF::SetLastError, [&] {
        TiffFileClient client;
        if (!client.Open(file, "r", GetDecodeLimit())) throw CodecError(kCannotOpen);
        TIFF* tif = client.Handle();
        info.numFrames = LONG(TIFFNumberOfDirectories(tif));
        // The first page is read at opening already; reading it again would
        // parse its directory twice.
        if (info.frame < 0 || info.frame >= info.numFrames ||
            (TIFFCurrentDirectory(tif) != tdir_t(info.frame) && !TIFFSetDirectory(tif, tdir_t(info.frame))))
            throw CodecError(kNoSuchPage);
        DecodePage(client);
    });
}

void RxImageTIF::DecodePage(TiffFileClient& client) {
    TIFF* tif = client.Handle();
    PageTags tags;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &tags.compression);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tags.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &tags.height);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &tags.samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &tags.bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &tags.photometric);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &tags.orientation);
    if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &tags.rowsPerStrip) || tags.rowsPerStrip > tags.height)
        tags.rowsPerStrip = tags.height;
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraKinds) {
        tags.extraSamples = extraCount;
        if (extraCount > 0) tags.alphaKind = extraKinds[0];
    }
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &tags.planar);
    TIFFGetField(tif, TIFFTAG_FILLORDER, &tags.fillOrder);
    tags.tiled = TIFFIsTiled(tif) != 0;
    tags.jpegStrips = TiffJpegStripDecoder::Takes(tif, &tags.jpegColour);
    tags.lzwStrips = TiffLzwStripDecoder::Takes(tif);
    if (tags.photometric == PHOTOMETRIC_CIELAB || tags.photometric == PHOTOMETRIC_ICCLAB) {
        float* white = nullptr;
        tags.lab = TIFFGetField(tif, TIFFTAG_WHITEPOINT, &white) && white
                       ? std::make_shared<const LabToSrgb>(white[0], white[1])
                       : std::make_shared<const LabToSrgb>();
    }
    if (tags.width == 0 || tags.height == 0) throw CodecError(kCorrupted);

    if (ReadsDirectColour(tags))
        ReadDirectColour(client, tags);
    else if (ReadsAsRgba(tags.photometric, tags.samples, tags.bits))
        ReadThroughRgba(client, tags);
    else
        ReadIndexed(client, tags);

    // Resolution in dots per inch; a centimetre unit is converted.
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    double perUnit = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    float resolution = 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution) && std::isfinite(resolution) && resolution > 0 &&
        resolution * perUnit < 1e9)
        SetXDPI(LONG(std::floor(resolution * perUnit + 0.5)));
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resolution) && std::isfinite(resolution) && resolution > 0 &&
        resolution * perUnit < 1e9)
        SetYDPI(LONG(std::floor(resolution * perUnit + 0.5)));
    float position = 0;
    if (TIFFGetField(tif, TIFFTAG_XPOSITION, &position) && std::isfinite(position) && std::fabs(position) < 1e9)
        info.xOffset = LONG(position);
    if (TIFFGetField(tif, TIFFTAG_YPOSITION, &position) && std::isfinite(position) && std::fabs(position) < 1e9)
        info.yOffset = LONG(position);
    ApplyOrientation(tags.orientation);
}

// The RGBA reader delivers the rows as stored (the orientation is applied
// afterwards, as for the other pictures), bottom row first.
void RxImageTIF::ReadThroughRgba(TiffFileClient& client, const PageTags& tags) {
    TIFF* tif = client.Handle();
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message)) throw CodecError(kCorrupted);
    if (!FitsDecodeLimit(tags.width, tags.height, 32)) throw CodecError(kNoRasterBuffer);
    std::unique_ptr<uint32_t, FreeBlock> raster(
        static_cast<uint32_t*>(std::malloc(size_t(tags.width) * size_t(tags.height) * sizeof(uint32_t))));
    if (!raster) throw CodecError(kNoRasterBuffer);
    bool withAlpha = tags.extraSamples > 0;
    // The reader delivers colours multiplied by a true alpha, either kind.
    const bool premultiplied = tags.alphaKind == EXTRASAMPLE_ASSOCALPHA || tags.alphaKind == EXTRASAMPLE_UNASSALPHA;
    if (!Create(tags.width, tags.height, 24, RXIMAGE_FORMAT_TIF)) throw CodecError(CodecError::kOutOfMemory);
    if (withAlpha && !AlphaCreate()) throw CodecError(CodecError::kOutOfMemory);
    ThrowIfCancelled();

    TIFFRGBAImage reader;
    if (!TIFFRGBAImageBegin(&reader, tif, 0, message)) throw CodecError(kCorrupted);
    reader.req_orientation = ORIENTATION_BOTLEFT;
    reader.orientation = ORIENTATION_TOPLEFT;
    int read = TIFFRGBAImageGet(&reader, raster.get(), tags.width, tags.height);
    TIFFRGBAImageEnd(&reader);
    if (!read) throw CodecError(kCorrupted);

    for (uint32_t y = 0; y < tags.height; ++y) {
        const uint32_t* source = raster.get() + size_t(y) * tags.width;
        BYTE* target = info.bits + size_t(y) * info.effWidth;
        BYTE* plane = alpha ? alpha + size_t(y) * tags.width : nullptr;
        for (uint32_t x = 0; x < tags.width; ++x, target += 3) {
            uint32_t pixel = source[x];
            BYTE a = premultiplied ? BYTE(TIFFGetA(pixel)) : 255;
            target[0] = Unpremultiplied(BYTE(TIFFGetB(pixel)), a);
            target[1] = Unpremultiplied(BYTE(TIFFGetG(pixel)), a);
            target[2] = Unpremultiplied(BYTE(TIFFGetR(pixel)), a);
            if (plane) plane[x] = BYTE(TIFFGetA(pixel));
        }
    }
}

void RxImageTIF::TakeIndexedPalette(TiffFileClient& client, const PageTags& tags) {
    RGBQUAD palette[256] = {};
    DWORD entries = GetNumColors();
    bool minIsWhite = tags.photometric == PHOTOMETRIC_MINISWHITE;
    if (tags.photometric == PHOTOMETRIC_PALETTE) {
        if (tags.bits > 8) throw CodecError(kNoPalette);
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(client.Handle(), TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            throw CodecError(kNoPalette);
        DWORD count = DWORD(1) << tags.bits;
        // Colour maps hold 16-bit values; old writers put 8-bit ones there.
        bool wide = false;
        for (DWORD i = 0; i < count; ++i) wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
        int shift = wide ? 8 : 0;
        for (DWORD i = 0; i < count && i < entries; ++i)
            palette[i] = RGBQUAD{BYTE(blue[i] >> shift), BYTE(green[i] >> shift), BYTE(red[i] >> shift), 0};
    } else {
        // A grey ramp over the levels the samples hold (12- and 16-bit
        // samples keep their high eight bits); minimum-is-white turns it round.
        DWORD levels = tags.bits >= 8 ? 256 : DWORD(1) << tags.bits;
        for (DWORD i = 0; i < levels; ++i) {
            BYTE v = BYTE(i * 255 / (levels - 1));
            if (minIsWhite) v = BYTE(255 - v);
            palette[i] = RGBQUAD{v, v, v, 0};
        }
    }
    SetPalette(palette, entries);
}

namespace {

// An 8-bit sample, or the high byte of a 16-bit one (in the machine's order,
// as the library delivers it).
BYTE SampleByte(const uint8_t* source, size_t bytes) {
    if (bytes == 1) return *source;
    uint16_t value;
    std::memcpy(&value, source, sizeof(value));
    return BYTE(value >> 8);
}

// One row of RGB samples of 8 or 16 bits, with alpha when `plane` is given,
// into blue, green, red.
void StoreColourRow(const uint8_t* source, BYTE* target, BYTE* plane, uint32_t width, uint16_t bits, uint16_t samples) {
    const size_t step = bits / 8;
    for (uint32_t x = 0; x < width; ++x, source += step * samples, target += 3) {
        target[2] = SampleByte(source, step);
        target[1] = SampleByte(source + step, step);
        target[0] = SampleByte(source + 2 * step, step);
        if (plane) plane[x] = SampleByte(source + 3 * step, step);
    }
}

// Colours stored multiplied by their alpha (associated alpha) divided back.
void Unpremultiply(BYTE* row, const BYTE* plane, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, row += 3)
        for (int c = 0; c < 3; ++c) row[c] = Unpremultiplied(row[c], plane[x]);
}

// One row of L*a*b* samples of 8 or 16 bits (in the machine's order): L*
// over the whole range of the sample; a* and b* signed, or with an offset of
// 128 in the ICC encoding; an alpha sample when `plane` is given.
void StoreLabRow(const LabToSrgb& lab, bool iccEncoding, const uint8_t* source, BYTE* target, BYTE* plane,
                 uint32_t width, uint16_t bits, uint16_t samples) {
    const bool wide = bits == 16;
    const size_t step = wide ? 2 : 1;
    auto sample = [&](const uint8_t* at) -> int {
        if (!wide) return *at;
        uint16_t v;
        std::memcpy(&v, at, sizeof(v));
        return v;
    };
    auto chroma = [&](int v) -> double {
        if (iccEncoding) return (wide ? v / 256.0 : v) - 128.0;
        return wide ? int16_t(uint16_t(v)) / 256.0 : double(int8_t(uint8_t(v)));
    };
    const double lightnessScale = 100.0 / (wide ? 65535.0 : 255.0);
    for (uint32_t x = 0; x < width; ++x, source += step * samples, target += 3) {
        lab.Convert(sample(source) * lightnessScale, chroma(sample(source + step)), chroma(sample(source + 2 * step)),
                    target);
        if (plane) plane[x] = SampleByte(source + 3 * step, step);
    }
}

// One row of samples as stored, turned into the image's packed row.
void StoreIndexedRow(const uint8_t* source, BYTE* target, uint32_t width, uint16_t bits, size_t rowBytes) {
    switch (bits) {
        case 2:
            for (uint32_t x = 0; x < width; ++x) {
                BYTE index = BYTE((source[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                BYTE& pair = target[x >> 1];
                pair = (x & 1) ? BYTE((pair & 0xF0) | index) : BYTE((pair & 0x0F) | (index << 4));
            }
            break;
        case 12:
            // Two samples in three bytes, the first from the top bit: the
            // high eight bits of each.
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* at = source + size_t(x) * 3 / 2;
                target[x] = (x & 1) ? BYTE((at[0] << 4) | (at[1] >> 4)) : at[0];
            }
            break;
        case 16: {
            const uint16_t* wide = reinterpret_cast<const uint16_t*>(source);
            for (uint32_t x = 0; x < width; ++x) {
                uint16_t v;
                std::memcpy(&v, wide + x, sizeof(v));
                target[x] = BYTE(v >> 8);
            }
            break;
        }
        default: std::memcpy(target, source, rowBytes); break;
    }
}

}  // namespace

void RxImageTIF::ReadIndexed(TiffFileClient& client, const PageTags& tags) {
    DWORD bpp = tags.bits == 1 ? 1 : tags.bits <= 4 ? 4 : 8;
    if (!FitsDecodeLimit(tags.width, tags.height, bpp) || !Create(tags.width, tags.height, bpp, RXIMAGE_FORMAT_TIF))
        throw CodecError(CodecError::kOutOfMemory);
    TakeIndexedPalette(client, tags);
    ReadBands(client, tags);
}

void RxImageTIF::ReadDirectColour(TiffFileClient& client, const PageTags& tags) {
    if (!FitsDecodeLimit(tags.width, tags.height, 24) || !Create(tags.width, tags.height, 24, RXIMAGE_FORMAT_TIF))
        throw CodecError(CodecError::kOutOfMemory);
    if (tags.samples == 4 && !AlphaCreate()) throw CodecError(CodecError::kOutOfMemory);
    // Strips left to libtiff's JPEG codec come as RGB, as for the RGBA reader.
    if (tags.jpegStrips && tags.jpegColour == TiffJpegStripDecoder::Colour::kYCbCr &&
        !TIFFSetField(client.Handle(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        throw CodecError(kCorrupted);
    ReadBands(client, tags);
}

// One row of samples as stored (y from the top), into the image.
void RxImageTIF::StoreRow(const PageTags& tags, const uint8_t* source, uint32_t y, size_t rowBytes) {
    uint32_t stored = tags.height - 1 - y;
    BYTE* target = info.bits + size_t(stored) * info.effWidth;
    // What the row becomes follows the picture created for it, whatever the
    // tags claim.
    if (header.biBitCount != 24) {
        size_t storedBytes =
            header.biBitCount == 8 ? size_t(tags.width) : (size_t(tags.width) * header.biBitCount + 7) / 8;
        StoreIndexedRow(source, target, tags.width, tags.bits, rowBytes < storedBytes ? rowBytes : storedBytes);
        return;
    }
    BYTE* plane = alpha ? alpha + size_t(stored) * tags.width : nullptr;
    if (tags.lab) {
        StoreLabRow(*tags.lab, tags.photometric == PHOTOMETRIC_ICCLAB, source, target, plane, tags.width, tags.bits,
                    tags.samples);
        return;
    }
    if (tags.bits == 8 && tags.samples == 3) {
        ChannelOrder::SwapRedAndBlue(source, target, tags.width);
        return;
    }
    StoreColourRow(source, target, plane, tags.width, tags.bits, tags.samples);
    if (plane && tags.alphaKind == EXTRASAMPLE_ASSOCALPHA) Unpremultiply(target, plane, tags.width);
}

namespace {

// A strip of red-green-blue rows decoded where its rows belong, top row
// first, into the picture's bottom-up order and blue-green-red pixels: rows
// exchanged pairwise from the ends inwards, each turned on the way.
void TurnStrip(BYTE* strip, uint32_t rows, size_t rowBytes, uint32_t width, std::vector<uint8_t>& spare) {
    if (rows > 1) spare.resize(rowBytes);
    for (uint32_t low = 0, high = rows - 1; low < high; ++low, --high) {
        BYTE* lowRow = strip + size_t(low) * rowBytes;
        BYTE* highRow = strip + size_t(high) * rowBytes;
        std::memcpy(spare.data(), lowRow, rowBytes);
        ChannelOrder::SwapRedAndBlue(highRow, lowRow, width);
        ChannelOrder::SwapRedAndBlue(spare.data(), highRow, width);
    }
    if (rows % 2) {
        BYTE* middle = strip + size_t(rows / 2) * rowBytes;
        ChannelOrder::SwapRedAndBlue(middle, middle, width);
    }
}

// An uncompressed colour strip (bits in their plain order) of a file in
// memory is turned straight from the file into its rows, one pass instead of
// a copy and a turn: the strip's first row into `topRow`, each next one
// `stride` bytes below it in memory (the picture is bottom-up). False, with
// nothing done, where libtiff must read the strip: a file elsewhere, or a
// strip that is short or reaches past the end, which libtiff then reports.
bool TurnStoredStrip(TiffFileClient& client, uint32_t strip, uint32_t rows, size_t rowBytes, uint32_t width,
                     BYTE* topRow, size_t stride) {
    TIFF* tif = client.Handle();
    const uint64_t stored = TIFFGetStrileByteCount(tif, strip);
    if (stored < uint64_t(rowBytes) * rows) return false;
    const uint8_t* source = client.MappedBytes(TIFFGetStrileOffset(tif, strip), stored);
    if (!source) return false;
    for (uint32_t r = 0; r < rows; ++r)
        ChannelOrder::SwapRedAndBlue(source + size_t(r) * rowBytes, topRow - size_t(r) * stride, width);
    return true;
}

// The page's JPEG strips' decoder, or nullptr where libtiff decodes them all.
std::unique_ptr<TiffJpegStripDecoder> StartJpegStrips(TiffFileClient& client, TiffJpegStripDecoder::Colour colour,
                                                      uint32_t width) {
    auto decoder = std::make_unique<TiffJpegStripDecoder>(client, colour, width);
    if (!decoder->Start()) decoder.reset();
    return decoder;
}

// A JPEG strip decoded into its rows, the first into `topRow`, each next
// `stride` bytes below it in memory; false where libtiff is to decode it.
bool DecodeJpegStrip(TiffJpegStripDecoder& decoder, uint32_t strip, uint32_t rows, BYTE* topRow, size_t stride) {
    switch (decoder.Decode(strip, rows, topRow, -ptrdiff_t(stride))) {
        case TiffJpegStripDecoder::Outcome::kDecoded: return true;
        case TiffJpegStripDecoder::Outcome::kLeftToLibtiff: return false;
        case TiffJpegStripDecoder::Outcome::kDamaged: break;
    }
    throw CodecError(kCorrupted);
}

}  // namespace

// Strips, or tiles gathered into strips a tile high (TileToStrip), read row
// by row. JPEG strips, and LZW strips of RGB, are decoded straight into
// their rows where they can.
void RxImageTIF::ReadBands(TiffFileClient& client, const PageTags& tags) {
    TIFF* tif = client.Handle();
    size_t pixelBits = size_t(tags.samples) * tags.bits;
    size_t rowBytes = (size_t(tags.width) * pixelBits + 7) / 8;
    uint32_t bandRows = tags.rowsPerStrip;
    uint32_t tileWidth = 0, tileLength = 0;
    if (tags.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        if (tileWidth == 0 || tileLength == 0) throw CodecError(kCorrupted);
        bandRows = tileLength;
    }
    if (bandRows == 0) throw CodecError(kCorrupted);
    if (!FitsDecodeLimit(tags.width, bandRows, pixelBits > 32 ? 32 : pixelBits) ||
        uint64_t(rowBytes) * bandRows > GetDecodeLimit())
        throw CodecError(CodecError::kOutOfMemory);
    // Colour strips are decoded straight into their place in the picture and
    // turned there, while they are still in the cache: a strip of several
    // rows where the picture's rows have no padding between them. Other rows
    // pass through a band.
    const bool intoPlace = !tags.tiled && header.biBitCount == 24 && tags.bits == 8 && tags.samples == 3 && !tags.lab &&
                           (bandRows == 1 || rowBytes == info.effWidth);
    // Strips stored as they are read may be turned straight from a file in memory.
    const bool storedAsIs = tags.compression == COMPRESSION_NONE && tags.fillOrder == FILLORDER_MSB2LSB;
    std::unique_ptr<TiffJpegStripDecoder> jpeg =
        tags.jpegStrips ? StartJpegStrips(client, tags.jpegColour, tags.width) : nullptr;
    std::unique_ptr<TiffLzwStripDecoder> lzw = tags.lzwStrips ? std::make_unique<TiffLzwStripDecoder>(client) : nullptr;
    std::vector<uint8_t> band;
    std::vector<uint8_t> tile;
    if (tags.tiled) {
        tmsize_t tileSize = TIFFTileSize(tif);
        if (tileSize <= 0) throw CodecError(kCorrupted);
        tile.resize(size_t(tileSize));
    }
    for (uint32_t top = 0; top < tags.height; top += bandRows) {
        uint32_t rows = tags.height - top < bandRows ? tags.height - top : bandRows;
        BYTE* topRow = info.bits + size_t(tags.height - 1 - top) * info.effWidth;
        if (jpeg || lzw) {
            ThrowIfCancelled();
            const tstrip_t strip = TIFFComputeStrip(tif, top, 0);
            if (jpeg ? DecodeJpegStrip(*jpeg, strip, rows, topRow, info.effWidth)
                     : lzw->Decode(strip, tags.width, rows, topRow, -ptrdiff_t(info.effWidth)))
                continue;
        }
        if (intoPlace) {
            ThrowIfCancelled();
            const tstrip_t strip = TIFFComputeStrip(tif, top, 0);
            if (storedAsIs && TurnStoredStrip(client, strip, rows, rowBytes, tags.width, topRow, info.effWidth))
                continue;
            // The strip's rows, top first, fill the picture's rows top + rows - 1 up to top.
            BYTE* target = info.bits + size_t(tags.height - top - rows) * info.effWidth;
            if (TIFFReadEncodedStrip(tif, strip, target, tmsize_t(rowBytes * rows)) < 0) throw CodecError(kCorrupted);
            TurnStrip(target, rows, rowBytes, tags.width, band);
            continue;
        }
        band.resize(rowBytes * bandRows);
        if (tags.tiled)
            TileToStrip(tif, tags, top, rows, tileWidth, tile, band, rowBytes);
        else if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), band.data(), tmsize_t(rowBytes * rows)) < 0)
            throw CodecError(kCorrupted);
        for (uint32_t r = 0; r < rows; ++r) {
            ThrowIfCancelled();
            StoreRow(tags, band.data() + size_t(r) * rowBytes, top + r, rowBytes);
        }
    }
}

void RxImageTIF::TileToStrip(TIFF* tif, const PageTags& tags, uint32_t top, uint32_t rows, uint32_t tileWidth,
                             std::vector<uint8_t>& tile, std::vector<uint8_t>& band, size_t rowBytes) {
    size_t pixelBits = size_t(tags.samples) * tags.bits;
    size_t tileRowBytes = (size_t(tileWidth) * pixelBits + 7) / 8;
    for (uint32_t left = 0; left < tags.width; left += tileWidth) {
        if (TIFFReadTile(tif, tile.data(), left, top, 0, 0) < 0) throw CodecError(kCorrupted);
        size_t offset = size_t(left) * pixelBits / 8;
        size_t take = rowBytes - offset < tileRowBytes ? rowBytes - offset : tileRowBytes;
        for (uint32_t r = 0; r < rows && size_t(r + 1) * tileRowBytes <= tile.size(); ++r)
            std::memcpy(band.data() + size_t(r) * rowBytes + offset, tile.data() + size_t(r) * tileRowBytes, take);
    }
}

void RxImageTIF::ApplyOrientation(int orientation) {
    switch (orientation) {
        case ORIENTATION_TOPRIGHT: Mirror(); break;
        case ORIENTATION_BOTRIGHT:
            Flip();
            Mirror();
            break;
        case ORIENTATION_BOTLEFT: Flip(); break;
        case ORIENTATION_LEFTTOP:
            RotateRight();
            Mirror();
            break;
        case ORIENTATION_RIGHTTOP: RotateRight(); break;
        case ORIENTATION_RIGHTBOT:
            RotateLeft();
            Mirror();
            break;
        case ORIENTATION_LEFTBOT: RotateLeft(); break;
        default: break;
    }
}

// --- encoding

namespace {

bool IsGreyRamp(RxImage& image) {
    DWORD entries = image.GetNumColors();
    if (entries < 2) return false;
    for (DWORD i = 0; i < entries; ++i) {
        RGBQUAD c = image.GetPaletteColor(BYTE(i));
        BYTE v = BYTE(i * 255 / (entries - 1));
        if (c.rgbRed != v || c.rgbGreen != v || c.rgbBlue != v) return false;
    }
    return true;
}

int GreyOf(RGBQUAD c) { return (c.rgbRed * 306 + c.rgbGreen * 601 + c.rgbBlue * 117) >> 10; }

void SetOrThrow(int result) {
    if (!result) throw CodecError(kSaveFailed);
}

// Writes the assembled file out to its target.
void CopyOut(RxMemFile& buffer, RxFile* file) {
    int32_t size = buffer.Size();
    std::unique_ptr<unsigned char, FreeBlock> block(buffer.GetBuffer());
    if (size > 0 && file->Write(block.get(), 1, size_t(size)) != uint64_t(size)) throw CodecError(kSaveFailed);
    if (!file->Flush()) throw CodecError(kSaveFailed);
}

}  // namespace

// One directory: the picture's tags, the page tags of a multi-page file, and
// the rows from the top. The image itself is never changed.
void RxImageTIF::WritePage(TiffFileClient& client, int page, int pages, bool multipage) {
    if (!dib) throw CodecError(kBadImage);
    TIFF* tif = client.Handle();
    uint32_t width = uint32_t(GetWidth()), height = uint32_t(GetHeight());
    WORD bpp = GetBpp();
    bool withAlpha = bpp == 24 && alpha;
    uint16_t samples = bpp == 24 ? (withAlpha ? 4 : 3) : 1;
    uint16_t bits = bpp == 24 ? 8 : bpp;
    bool invert = false;
    uint16_t photometric = PHOTOMETRIC_RGB;
    if (bpp == 1) {
        photometric = PHOTOMETRIC_MINISWHITE;
        invert = GreyOf(GetPaletteColor(0)) < GreyOf(GetPaletteColor(1));
    } else if (bpp < 24) {
        photometric = IsGreyRamp(*this) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    }
    uint16_t compression = COMPRESSION_NONE;
    if (info.encodeOption)
        compression = uint16_t(info.encodeOption);
    else if (bpp == 1)
        compression = COMPRESSION_CCITTFAX4;
    else if (bpp == 8)
        compression = COMPRESSION_PACKBITS;
    else if (bpp == 24)
        compression = COMPRESSION_JPEG;
    if (!TIFFIsCODECConfigured(compression)) throw CodecError(kSaveFailed);

    SetOrThrow(TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(info.xDpi)));
    SetOrThrow(TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(info.yDpi)));
    if (withAlpha) {
        uint16_t kinds[1] = {EXTRASAMPLE_UNASSALPHA};
        SetOrThrow(TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, kinds));
    }
    if (multipage) {
        char name[32];
        std::snprintf(name, sizeof(name), "Page %d", page + 1);
        SetOrThrow(TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE));
        SetOrThrow(TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pages)));
        SetOrThrow(TIFFSetField(tif, TIFFTAG_PAGENAME, name));
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> map(size_t(3) << bits, 0);
        uint16_t* red = map.data();
        uint16_t* green = red + (size_t(1) << bits);
        uint16_t* blue = green + (size_t(1) << bits);
        for (DWORD i = 0; i < GetNumColors() && i < (DWORD(1) << bits); ++i) {
            RGBQUAD c = GetPaletteColor(BYTE(i));
            red[i] = uint16_t(c.rgbRed * 257);
            green[i] = uint16_t(c.rgbGreen * 257);
            blue[i] = uint16_t(c.rgbBlue * 257);
        }
        SetOrThrow(TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue));
    }
    SetOrThrow(TIFFSetField(tif, TIFFTAG_COMPRESSION, compression));
    if (compression == COMPRESSION_JPEG) SetOrThrow(TIFFSetField(tif, TIFFTAG_JPEGQUALITY, int(info.jpegQuality)));
    // Differencing works on whole bytes only.
    if (compression == COMPRESSION_LZW && bits >= 8)
        SetOrThrow(TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL));
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    if (compression == COMPRESSION_JPEG) rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    SetOrThrow(TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip));

    size_t rowBytes = bpp == 24 ? size_t(width) * samples : (size_t(width) * bpp + 7) / 8;
    std::vector<uint8_t> row(rowBytes + 4);
    for (uint32_t y = 0; y < height; ++y) {
        ThrowIfCancelled();
        uint32_t stored = height - 1 - y;
        const BYTE* source = info.bits + size_t(stored) * info.effWidth;
        if (stored >= kPrefetchRows) PrefetchRow(source - size_t(kPrefetchRows) * info.effWidth, info.effWidth);
        if (bpp == 24 && !withAlpha) {
            ChannelOrder::SwapRedAndBlue(source, row.data(), width);
        } else if (bpp == 24) {
            const BYTE* plane = alpha + size_t(stored) * width;
            uint8_t* out = row.data();
            for (uint32_t x = 0; x < width; ++x, source += 3) {
                *out++ = source[2];
                *out++ = source[1];
                *out++ = source[0];
                *out++ = plane[x];
            }
        } else {
            std::memcpy(row.data(), source, rowBytes);
            if (invert)
                for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~row[i]);
        }
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) throw CodecError(kSaveFailed);
    }
    if (!TIFFWriteDirectory(tif)) throw CodecError(kDirectoryFailed);
}

bool RxImageTIF::Encode(RxFile* file) {
    if (appendClient) return Encode(file, false);
    return CodecFrame::Run(this, &RxImageTIF::SetLastError, [&] {
        if (!file) throw CodecError(kInvalidFile);
        if (!dib) throw CodecError(kBadImage);
        TiffFileClient client;
        if (!client.Open(file, "w", 0)) throw CodecError(kInitializationFailed);
        WritePage(client, 0, 1, false);
        client.Close();
        if (!client.LastError().empty()) throw CodecError(kSaveFailed);
    });
}

bool RxImageTIF::Encode(RxFile* file, RxImage** images, int count) {
    return CodecFrame::Run(this, &RxImageTIF::SetLastError, [&] {
        if (!file) throw CodecError(kInvalidFile);
        if (!images || count <= 0) throw CodecError(kNoImages);
        for (int i = 0; i < count; ++i)
            if (!images[i] || !images[i]->IsValid()) throw CodecError(kBadImage);
        // libtiff reads back the previous directory to link the next one, so
        // the pages are assembled in memory, where reading always works.
        RxMemFile buffer;
        if (!buffer.Open()) throw CodecError(kInitializationFailed);
        {
            TiffFileClient client;
            if (!client.Open(&buffer, "w", 0)) throw CodecError(kInitializationFailed);
            for (int i = 0; i < count; ++i) {
                RxImageTIF page;
                page.Ghost(images[i]);
                page.info.escape = info.escape;
                page.WritePage(client, i, count, true);
            }
            client.Close();
            if (!client.LastError().empty()) throw CodecError(kSaveFailed);
        }
        CopyOut(buffer, file);
    });
}

// The first call opens the file in append mode from its position on (a
// TIFF already there keeps its pages, the new ones follow); each call writes
// its page with the directory that links it and flushes the file, so that
// the file is a whole TIFF after every call; append false closes the handle.
// Until then the pages go to the file of the first call.
bool RxImageTIF::Encode(RxFile* file, bool append) {
    bool written = CodecFrame::Run(this, &RxImageTIF::SetLastError, [&] {
        if (!file) throw CodecError(kInvalidFile);
        if (!dib) throw CodecError(kBadImage);
        if (!appendClient) StartAppend(file);
        const bool multipage = append || appendPages > 0;
        WritePage(*appendClient, appendPages, 0, multipage);
        ++appendPages;
        if (!appendTarget->Flush()) throw CodecError(kSaveFailed);
        if (!append) FinishAppend(appendTarget);
    });
    if (!written) {
        // The pages before stay linked in the file; the next call starts
        // again where this file began, after them.
        if (appendTarget) appendTarget->Seek(appendStart, SEEK_SET);
        DropAppend();
    }
    return written;
}

void RxImageTIF::StartAppend(RxFile* file) {
    appendTarget = file;
    appendStart = file->Tell();
    appendPages = 0;
    appendClient.reset(new TiffFileClient());
    if (!appendClient->Open(file, "a", 0)) throw CodecError(kInitializationFailed);
}

void RxImageTIF::FinishAppend(RxFile* file) {
    appendClient->Close();
    const bool failed = !appendClient->LastError().empty();
    DropAppend();
    if (failed || !file->Flush()) throw CodecError(kSaveFailed);
}

// Lets the handle go without a read or a write: after an error (the pages
// before stay linked in the file) and when the codec goes away.
void RxImageTIF::DropAppend() {
    if (appendClient) appendClient->Release();
    appendClient.reset();
    appendTarget = nullptr;
    appendPages = 0;
}
