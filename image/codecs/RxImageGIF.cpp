#include "image/codecs/RxImageGIF.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/RxFile.h"
#include "image/RxIOFile.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/GifLzwDecoder.h"
#include "image/codecs/RxByteReader.h"
#include "image/codecs/RxByteWriter.h"
#include "platform/drawing/formats/LittleEndian.h"

namespace {

// The texts this codec leaves in lastError.
constexpr char kCorrupted[] = "corrupted GIF";
constexpr char kBadCodeSize[] = "corrupted GIF: bad LZW code size";
constexpr char kDataEndsEarly[] = "corrupted GIF: image data ends early";
constexpr char kCodeOutOfRange[] = "corrupted GIF: LZW code out of range";
constexpr char kFrameOutOfRange[] = "GIF frame out of range";
constexpr char kFrameOutsideScreen[] = "GIF frame lies outside the logical screen";
constexpr char kCannotOpen[] = "Can't open GIF for writing";
constexpr char kInvalidFile[] = "invalid file pointer";
constexpr char kNoImages[] = "multipage GIF, no images!";
constexpr char kBadImage[] = "Bad image pointer";
constexpr char kBadOffset[] = "Bad image offset for GIF";
constexpr char kTooLarge[] = "Image too large for GIF";
constexpr char kWriteError[] = "Write Error in GIF file";

// Blocks of the data stream, the extensions this codec reads, and the bits
// of the packed fields.
constexpr BYTE kExtensionIntroducer = 0x21;
constexpr BYTE kImageSeparator = 0x2C;
constexpr BYTE kTrailer = 0x3B;
constexpr BYTE kGraphicControlLabel = 0xF9;
constexpr BYTE kApplicationLabel = 0xFF;
constexpr BYTE kCommentLabel = 0xFE;
constexpr BYTE kHasColorTable = 0x80;
constexpr BYTE kInterlaced = 0x40;
constexpr BYTE kTableSizeBits = 0x07;
constexpr size_t kScreenDescriptorSize = 13;  // with the signature and version
constexpr size_t kImageDescriptorSize = 9;    // after the separator

// Bytes of a colour table whose packed size field is `flags`.
size_t ColorTableBytes(BYTE flags) { return size_t(3) << ((flags & kTableSizeBits) + 1); }

// The logical screen the frames are placed on, with its global colour table.
struct LogicalScreen {
    LONG width = 0, height = 0;
    std::vector<uint8_t> globalTable;

    // `head` holds the screen descriptor; the table follows it in the file.
    static LogicalScreen Read(RxByteReader& in, const uint8_t* head) {
        LogicalScreen screen;
        screen.width = LittleEndian::U16(head + 6);
        screen.height = LittleEndian::U16(head + 8);
        const BYTE flags = head[10];
        if (flags & kHasColorTable) {
            screen.globalTable.resize(ColorTableBytes(flags));
            if (!in.Read(screen.globalTable.data(), screen.globalTable.size())) throw CodecError(kCorrupted);
        }
        return screen;
    }
};

// One image block: its place on the screen and its own colour table.
struct ImageBlock {
    LONG left = 0, top = 0, width = 0, height = 0;
    BYTE flags = 0;
    std::vector<uint8_t> localTable;

    // Reads the descriptor after the separator, and the local table.
    static ImageBlock Read(RxByteReader& in) {
        uint8_t raw[kImageDescriptorSize];
        if (!in.Read(raw, sizeof(raw))) throw CodecError(kCorrupted);
        ImageBlock block;
        block.left = LittleEndian::U16(raw);
        block.top = LittleEndian::U16(raw + 2);
        block.width = LittleEndian::U16(raw + 4);
        block.height = LittleEndian::U16(raw + 6);
        block.flags = raw[8];
        if (block.flags & kHasColorTable) {
            block.localTable.resize(ColorTableBytes(block.flags));
            if (!in.Read(block.localTable.data(), block.localTable.size())) throw CodecError(kCorrupted);
        }
        return block;
    }
    // A frame larger than its screen is skipped; one that only reaches past
    // its edge is decoded at its own size like the others, and cut at the
    // edge where it is mixed over the frames before it.
    bool FitsOn(const LogicalScreen& screen) const {
        return width > 0 && height > 0 && width <= screen.width && height <= screen.height;
    }
    bool CoversScreen(const LogicalScreen& screen) const {
        return left == 0 && top == 0 && width == screen.width && height == screen.height;
    }
    const std::vector<uint8_t>& ColorTable(const LogicalScreen& screen) const {
        return localTable.empty() ? screen.globalTable : localTable;
    }
};

constexpr int kMaxCode = 4096;
// The LZW coder finds its strings, each a prefix and one more index, by open
// addressing in eight times as many slots as codes: with fewer, the searches
// that run on past a taken slot cost more than the larger table.
constexpr size_t kHashSlots = 32768;
constexpr uint32_t kLabelMask = 0xFFF, kKeyMask = ~kLabelMask;

// The coder names its strings by labels, a fixed shuffle of the codes, so
// that the slot of the next string is the label mixed with the index by one
// xor: codes handed out in order would crowd into neighbouring slots, and a
// hash of the code would sit on the chain of loads every pixel waits for.
// Label 0 is code 0's, a single index, so no stored string has label 0.
class CodeLabels {
public:
    CodeLabels() {
        for (int code = 0; code < kMaxCode; ++code) m_label[code] = uint16_t(code);
        uint32_t seed = 1;
        for (int i = kMaxCode - 1; i > 1; --i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(m_label[i], m_label[1 + (seed >> 8) % uint32_t(i)]);
        }
        for (int code = 0; code < kMaxCode; ++code) m_code[m_label[code]] = uint16_t(code);
        for (uint32_t index = 0; index < 256; ++index) m_indexMix[index] = (index * 2654435761u) >> 17;
    }
    uint32_t Label(int code) const { return m_label[code]; }
    int Code(uint32_t label) const { return m_code[label]; }
    // The first slot of the string `label` followed by `index`: below
    // kHashSlots, as labels have 12 bits and the mix 15.
    size_t FirstSlot(uint32_t label, BYTE index) const { return label ^ m_indexMix[index]; }

private:
    uint16_t m_label[kMaxCode];
    uint16_t m_code[kMaxCode];
    uint32_t m_indexMix[256];
};

constexpr LONG kTileWidth = 17, kTileHeight = 15;

void SkipSubBlocks(RxByteReader& in) {
    for (;;) {
        int size = in.GetByte();
        if (size <= 0 || !in.Skip(uint64_t(size))) return;
    }
}

// Passes over a frame's image data: the code size and the sub-blocks.
void SkipImageData(RxByteReader& in) {
    if (in.GetByte() < 0) throw CodecError(kCorrupted);
    SkipSubBlocks(in);
}

// Bits per pixel of a frame with a colour table of the given size.
DWORD FrameBpp(DWORD entries) {
    if (entries <= 2) return 1;
    if (entries <= 16) return 4;
    return 8;
}

// Creates the picture of one frame with the colours of its table (grey
// without one; with a transparent colour, the entries the table leaves out
// are white), its transparent index, delay and place on the screen.
void StartFrame(RxImage& frame, const ImageBlock& image, const LogicalScreen& screen, LONG transIndex, DWORD delay,
                DWORD type) {
    const std::vector<uint8_t>& table = image.ColorTable(screen);
    const DWORD entries = table.empty() ? 256 : DWORD(table.size() / 3);
    if (!frame.Create(DWORD(image.width), DWORD(image.height), FrameBpp(entries), type))
        throw CodecError(CodecError::kOutOfMemory);
    if (table.empty()) {
        frame.SetGrayPalette();
    } else {
        std::vector<RGBQUAD> colors(frame.GetNumColors(), RGBQUAD{0, 0, 0, 0});
        if (transIndex >= 0) std::fill(colors.begin(), colors.end(), RGBQUAD{255, 255, 255, 0});
        for (DWORD i = 0; i < entries && i < colors.size(); ++i)
            colors[i] = RGBQUAD{table[3 * i + 2], table[3 * i + 1], table[3 * i], 0};
        frame.SetPalette(colors.data(), DWORD(colors.size()));
    }
    frame.SetTransIndex(transIndex);
    frame.SetFrameDelay(delay);
    frame.SetOffset(image.left, image.top);
}

bool SamePalette(const RxImage& a, const RxImage& b) {
    return a.GetBpp() == b.GetBpp() && a.GetNumColors() == b.GetNumColors() && a.GetPalette() && b.GetPalette() &&
           std::memcmp(a.GetPalette(), b.GetPalette(), a.GetPaletteSize()) == 0;
}

// The row index and colour of a pixel, for palette images of any depth.
BYTE IndexAt(const BYTE* row, WORD bpp, LONG x) {
    switch (bpp) {
        case 8: return row[x];
        case 4: return BYTE((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
        default: return BYTE((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

// The palette indices of picture row `row` (counted from the bottom), one
// byte each: the row itself for 8-bit pictures, else unpacked into `line`.
const BYTE* IndexRow(RxImage& image, LONG row, std::vector<BYTE>& line) {
    const BYTE* bits = image.GetBits() + size_t(row) * image.GetEffWidth();
    const WORD bpp = image.GetBpp();
    if (bpp == 8) return bits;
    line.resize(size_t(image.GetWidth()));
    for (LONG x = 0; x < image.GetWidth(); ++x) line[size_t(x)] = IndexAt(bits, bpp, x);
    return line.data();
}

void PutIndex(BYTE* row, WORD bpp, LONG x, BYTE index) {
    switch (bpp) {
        case 8: row[x] = index; break;
        case 4: {
            BYTE& b = row[x >> 1];
            b = (x & 1) ? BYTE((b & 0xF0) | (index & 0x0F)) : BYTE((b & 0x0F) | (index << 4));
            break;
        }
        default: {
            BYTE mask = BYTE(0x80 >> (x & 7));
            BYTE& b = row[x >> 3];
            b = (index & 1) ? BYTE(b | mask) : BYTE(b & ~mask);
        }
    }
}

}  // namespace

RxImageGIF::RxImageGIF(DWORD type) : RxImage(type), loops(0), disposal(0) { comment[0] = '\0'; }

RxImageGIF::RxImageGIF(const RxImageGIF& other) : RxImage(other), loops(other.loops), disposal(other.disposal) {
    std::memcpy(comment, other.comment, sizeof(comment));
}

RxImageGIF& RxImageGIF::operator=(const RxImageGIF& other) {
    if (this != &other) {
        RxImage::operator=(other);
        loops = other.loops;
        disposal = other.disposal;
        std::memcpy(comment, other.comment, sizeof(comment));
    }
    return *this;
}

RxImageGIF::~RxImageGIF() {}

void RxImageGIF::SetLoops(int value) { loops = value; }

int RxImageGIF::GetLoops() const { return loops; }

void RxImageGIF::SetDisposalMethod(int method) { disposal = method & 7; }

int RxImageGIF::GetDisposalMethod() const { return disposal; }

void RxImageGIF::SetComment(const char* text) {
    if (!text) text = "";
    std::strncpy(comment, text, sizeof(comment) - 1);
    comment[sizeof(comment) - 1] = '\0';
}

void RxImageGIF::GetComment(char* buffer) const {
    if (buffer) std::strcpy(buffer, comment);
}

bool RxImageGIF::Decode(FILE* stream) {
    RxIOFile file(stream);
    return Decode(&file);
}

bool RxImageGIF::Encode(FILE* stream) {
    RxIOFile file(stream);
    return Encode(&file);
}

bool RxImageGIF::Encode(FILE* stream, RxImage** images, int count, bool localColorMap) {
    RxIOFile file(stream);
    return Encode(stream ? &file : nullptr, images, count, localColorMap);
}

// ---------------------------------------------------------------- decoding

bool RxImageGIF::Decode(RxFile* file) {
    if (!file) return false;
    RxByteReader in(file);
    uint8_t head[kScreenDescriptorSize];
    if (!in.Read(head, sizeof(head)) || std::memcmp(head, "GIF8", 4) != 0) return false;
    return CodecFrame::Run(this, &RxImageGIF::SetLastError, [&] {
        const LogicalScreen screen = LogicalScreen::Read(in, head);
        const int64_t dataStart = in.Tell();
        info.numFrames = get_num_frames(in);
        if (!in.SeekTo(dataStart)) throw CodecError(kCorrupted);
        if (info.frame < 0 || info.frame >= info.numFrames) throw CodecError(kFrameOutOfRange);

        const LONG wanted = info.frame, frames = info.numFrames;
        loops = 1;
        Control control;
        int previousDisposal = 0;
        LONG index = 0;
        RxImage canvas;
        for (int block = in.GetByte(); block == kExtensionIntroducer || block == kImageSeparator;
             block = in.GetByte()) {
            if (block == kExtensionIntroducer) {
                DecodeExtension(in, control);
                continue;
            }
            const ImageBlock image = ImageBlock::Read(in);
            const LONG current = index++;
            if (!image.FitsOn(screen)) {
                SkipImageData(in);
                if (current == wanted) throw CodecError(kFrameOutsideScreen);
                control = Control();
                continue;
            }
            RxImage frameImage;
            if (!FitsDecodeLimit(DWORD(image.width), DWORD(image.height), 8))
                throw CodecError(CodecError::kOutOfMemory);
            StartFrame(frameImage, image, screen, control.transIndex, control.delay, info.type);
            decoder(in, frameImage, Descriptor{image.left, image.top, image.width, image.height, image.flags});

            if (current > 0 && canvas.IsValid() && previousDisposal == 1 && !image.CoversScreen(screen))
                GifMix(canvas, frameImage, screen.width, screen.height);
            else
                canvas.Transfer(frameImage);
            previousDisposal = control.disposal;
            disposal = control.disposal;
            control = Control();
            if (current == wanted) break;
        }
        if (index <= wanted || !canvas.IsValid()) throw CodecError(kCorrupted);
        int savedLoops = loops;
        Transfer(canvas);
        loops = savedLoops;
        info.numFrames = frames;
        info.frame = wanted;
    });
}

void RxImageGIF::DecodeExtension(RxByteReader& in, Control& control) {
    int label = in.GetByte();
    if (label < 0) throw CodecError(kCorrupted);
    if (label == kGraphicControlLabel) {
        int size = in.GetByte();
        uint8_t raw[255];
        if (size < 0 || !in.Read(raw, size_t(size))) throw CodecError(kCorrupted);
        if (size >= 4) {
            control.disposal = (raw[0] >> 2) & 7;
            control.delay = LittleEndian::U16(raw + 1);
            control.transIndex = (raw[0] & 1) ? LONG(raw[3]) : -1;
            info.frameDelay = control.delay;
        }
    } else if (label == kApplicationLabel) {
        int size = in.GetByte();
        uint8_t raw[255];
        if (size < 0 || !in.Read(raw, size_t(size))) throw CodecError(kCorrupted);
        if (size == 11 && std::memcmp(raw, "NETSCAPE2.0", 11) == 0) {
            int length = in.GetByte();
            if (length < 0 || !in.Read(raw, size_t(length))) throw CodecError(kCorrupted);
            if (length >= 3 && raw[0] == 1) {
                int count = LittleEndian::U16(raw + 1);
                // The file holds the repeats after the first play; 0 is forever.
                loops = count == 0 ? 0 : count + 1;
            }
            if (length == 0) return;
        }
    } else if (label == kCommentLabel) {
        ReadComment(in);
        return;
    }
    SkipSubBlocks(in);
}

void RxImageGIF::ReadComment(RxByteReader& in) {
    size_t used = 0;
    comment[0] = '\0';
    for (;;) {
        int size = in.GetByte();
        if (size <= 0) return;
        uint8_t raw[255];
        if (!in.Read(raw, size_t(size))) return;
        size_t take = std::min(size_t(size), sizeof(comment) - 1 - used);
        std::memcpy(comment + used, raw, take);
        used += take;
        comment[used] = '\0';
    }
}

int RxImageGIF::get_num_frames(RxByteReader& in) {
    int count = 0;
    for (;;) {
        int block = in.GetByte();
        if (block == kExtensionIntroducer) {
            int label = in.GetByte();
            if (label < 0) break;
            if (label == kCommentLabel)
                ReadComment(in);
            else
                SkipSubBlocks(in);
        } else if (block == kImageSeparator) {
            uint8_t raw[kImageDescriptorSize];
            if (!in.Read(raw, sizeof(raw))) break;
            if ((raw[8] & kHasColorTable) && !in.Skip(ColorTableBytes(raw[8]))) break;
            if (in.GetByte() < 0) break;
            ++count;
            SkipSubBlocks(in);
        } else {
            break;
        }
    }
    return count;
}

// Decodes one frame's LZW data into target, storing the rows in their
// interlaced or plain order.
void RxImageGIF::decoder(RxByteReader& in, RxImage& target, const Descriptor& desc) {
    int minCodeSize = in.GetByte();
    if (minCodeSize < 0) throw CodecError(kCorrupted);
    if (minCodeSize < 2 || minCodeSize > 9) throw CodecError(kBadCodeSize);
    const size_t width = size_t(desc.width), height = size_t(desc.height);
    std::vector<uint8_t> pixels(width * height);
    auto lzw = std::make_unique<GifLzwDecoder>(in, minCodeSize);
    size_t produced = lzw->Decode(pixels.data(), pixels.size());
    if (lzw->CodeOutOfRange()) throw CodecError(kCodeOutOfRange);
    lzw->SkipRest();
    if (produced < pixels.size()) throw CodecError(kDataEndsEarly);

    const WORD bpp = target.GetBpp();
    const bool interlaced = (desc.flags & kInterlaced) != 0;
    static const LONG passStart[4] = {0, 4, 2, 1}, passStep[4] = {8, 8, 4, 2};
    int pass = 0;
    LONG row = 0;
    for (size_t line = 0; line < height; ++line) {
        ThrowIfCancelled();
        if (interlaced) {
            while (row >= LONG(height)) {
                ++pass;
                row = passStart[pass];
            }
        }
        BYTE* bits = target.GetBits() + size_t(LONG(height) - 1 - row) * target.GetEffWidth();
        const uint8_t* source = pixels.data() + line * width;
        if (bpp == 8) {
            std::memcpy(bits, source, width);
        } else {
            for (size_t x = 0; x < width; ++x) PutIndex(bits, bpp, LONG(x), source[x]);
        }
        row += interlaced ? passStep[pass] : 1;
    }
}

// Paints frameImage over the canvas at its position, leaving its transparent
// pixels out. The canvas grows to the logical screen first; when the two
// palettes differ it becomes a true-colour picture so that both keep their
// colours.
void RxImageGIF::GifMix(RxImage& canvas, RxImage& frameImage, LONG screenWidth, LONG screenHeight) {
    LONG canvasX = 0, canvasY = 0;
    canvas.GetOffset(&canvasX, &canvasY);
    const bool samePalette = SamePalette(canvas, frameImage);
    const bool trueColour = canvas.GetBpp() == 24;
    if (canvas.GetWidth() != screenWidth || canvas.GetHeight() != screenHeight || canvasX || canvasY ||
        (!samePalette && !trueColour)) {
        RxImage grown;
        const DWORD bpp = samePalette ? canvas.GetBpp() : 24;
        if (!FitsDecodeLimit(DWORD(screenWidth), DWORD(screenHeight), bpp) ||
            !grown.Create(DWORD(screenWidth), DWORD(screenHeight), bpp, canvas.GetType()))
            throw CodecError(CodecError::kOutOfMemory);
        grown.Clear(0);
        if (samePalette) {
            grown.SetPalette(canvas.GetPalette(), canvas.GetNumColors());
            LONG background = canvas.GetTransIndex();
            if (background > 0)
                for (LONG y = 0; y < screenHeight; ++y)
                    for (LONG x = 0; x < screenWidth; ++x) grown.SetPixelIndex(x, y, BYTE(background));
            grown.SetTransIndex(canvas.GetTransIndex());
        }
        for (LONG y = 0; y < canvas.GetHeight(); ++y) {
            LONG screenRow = canvasY + canvas.GetHeight() - 1 - y;  // from the top
            if (screenRow >= screenHeight) continue;
            LONG gy = screenHeight - 1 - screenRow;
            for (LONG x = 0; x < canvas.GetWidth() && canvasX + x < screenWidth; ++x) {
                if (samePalette)
                    grown.SetPixelIndex(canvasX + x, gy, canvas.GetPixelIndex(x, y));
                else
                    grown.SetPixelColor(canvasX + x, gy, canvas.GetPixelColor(x, y));
            }
        }
        grown.SetFrameDelay(canvas.GetFrameDelay());
        canvas.Transfer(grown);
        canvas.SetOffset(0, 0);
    }
    LONG left = 0, top = 0;
    frameImage.GetOffset(&left, &top);
    const LONG trans = frameImage.GetTransIndex();
    const WORD bpp = frameImage.GetBpp();
    for (LONG y = 0; y < frameImage.GetHeight(); ++y) {
        const BYTE* row = frameImage.GetBits() + size_t(y) * frameImage.GetEffWidth();
        LONG cy = screenHeight - 1 - (top + frameImage.GetHeight() - 1 - y);
        for (LONG x = 0; x < frameImage.GetWidth(); ++x) {
            BYTE index = IndexAt(row, bpp, x);
            if (LONG(index) == trans) continue;
            if (samePalette)
                canvas.SetPixelIndex(left + x, cy, index);
            else
                canvas.SetPixelColor(left + x, cy, frameImage.GetPaletteColor(index));
        }
    }
    canvas.SetFrameDelay(frameImage.GetFrameDelay());
}

// ---------------------------------------------------------------- encoding

bool RxImageGIF::Encode(RxFile* file) {
    if (!file) {
        SetLastError(kCannotOpen);
        return false;
    }
    return CodecFrame::Run(this, &RxImageGIF::SetLastError, [&] {
        if (!dib) throw CodecError(CodecError::kEmptyImage);
        RxByteWriter writer(file);
        out = &writer;
        struct Release {
            RxByteWriter*& out;
            ~Release() { out = nullptr; }
        } release{out};
        if (GetBpp() > 8) {
            EncodeRGB();
        } else {
            LONG screenWidth = 0, screenHeight = 0;
            GrowScreen(*this, &screenWidth, &screenHeight);
            EncodeHeader(*this, true, screenWidth, screenHeight);
            EncodeExtension(*this, disposal);
            EncodeBody(*this, false);
            EncodeComment();
        }
        FinishFile();
    });
}

bool RxImageGIF::Encode(RxFile* file, RxImage** images, int count, bool localColorMap) {
    return CodecFrame::Run(this, &RxImageGIF::SetLastError, [&] {
        if (!file) throw CodecError(kInvalidFile);
        if (!images || count <= 0) throw CodecError(kNoImages);
        LONG screenWidth = 0, screenHeight = 0;
        for (int i = 0; i < count; ++i) {
            if (!images[i] || !images[i]->IsValid() || images[i]->GetBpp() > 8) throw CodecError(kBadImage);
            GrowScreen(*images[i], &screenWidth, &screenHeight);
        }
        RxByteWriter writer(file);
        out = &writer;
        struct Release {
            RxByteWriter*& out;
            ~Release() { out = nullptr; }
        } release{out};
        EncodeHeader(*images[0], true, screenWidth, screenHeight);
        if (loops != 1) EncodeLoopExtension();
        for (int i = 0; i < count; ++i) {
            EncodeExtension(*images[i], disposal);
            // The first image's colours are the global table.
            EncodeBody(*images[i], localColorMap && !(i == 0 && SamePalette(*images[0], *images[i])));
        }
        EncodeComment();
        FinishFile();
    });
}

// The logical screen must hold every frame at its position, or readers skip
// the frame.
void RxImageGIF::GrowScreen(RxImage& image, LONG* screenWidth, LONG* screenHeight) {
    LONG left = 0, top = 0;
    image.GetOffset(&left, &top);
    if (left < 0 || top < 0 || left > 0xFFFF || top > 0xFFFF) throw CodecError(kBadOffset);
    int64_t right = int64_t(left) + image.GetWidth(), bottom = int64_t(top) + image.GetHeight();
    if (right > 0xFFFF || bottom > 0xFFFF) throw CodecError(kTooLarge);
    *screenWidth = std::max(*screenWidth, LONG(right));
    *screenHeight = std::max(*screenHeight, LONG(bottom));
}

void RxImageGIF::FinishFile() {
    out->Put(kTrailer);
    if (!out->Finish()) throw CodecError(kWriteError);
}

void RxImageGIF::EncodeHeader(RxImage& image, bool globalTable, LONG screenWidth, LONG screenHeight) {
    out->Write("GIF89a", 6);
    Putword(screenWidth);
    Putword(screenHeight);
    const int bits = image.GetBpp() <= 8 ? image.GetBpp() : 8;
    if (!globalTable) {
        out->Put(BYTE((bits - 1) << 4));
        out->Put(0);
        out->Put(0);
        return;
    }
    out->Put(BYTE(kHasColorTable | ((bits - 1) << 5) | (bits - 1)));
    out->Put(0);  // background
    out->Put(0);  // aspect
    const RGBQUAD* palette = image.GetPalette();
    for (DWORD i = 0; i < (DWORD(1) << bits); ++i) {
        RGBQUAD c = palette && i < image.GetNumColors() ? palette[i] : RGBQUAD{0, 0, 0, 0};
        out->Put(c.rgbRed);
        out->Put(c.rgbGreen);
        out->Put(c.rgbBlue);
    }
}

void RxImageGIF::EncodeLoopExtension() {
    out->Put(kExtensionIntroducer);
    out->Put(kApplicationLabel);
    out->Put(11);
    out->Write("NETSCAPE2.0", 11);
    out->Put(3);
    out->Put(1);
    Putword(std::max(loops - 1, 0));
    out->Put(0);
}

void RxImageGIF::EncodeExtension(RxImage& image, int method) {
    const LONG trans = image.GetTransIndex();
    out->Put(kExtensionIntroducer);
    out->Put(kGraphicControlLabel);
    out->Put(4);
    out->Put(BYTE(((method << 2) & 0x1C) | (trans >= 0 ? 1 : 0)));
    Putword(int(image.GetFrameDelay()));
    out->Put(BYTE(trans >= 0 ? trans : 0));
    out->Put(0);
}

void RxImageGIF::EncodeComment() {
    size_t length = std::strlen(comment);
    if (length == 0) return;
    out->Put(kExtensionIntroducer);
    out->Put(kCommentLabel);
    out->Put(BYTE(length));
    out->Write(comment, length);
    out->Put(0);
}

void RxImageGIF::EncodeBody(RxImage& image, bool localColorMap) {
    const int bits = image.GetBpp();
    LONG left = 0, top = 0;
    image.GetOffset(&left, &top);
    out->Put(kImageSeparator);
    Putword(left);
    Putword(top);
    Putword(image.GetWidth());
    Putword(image.GetHeight());
    out->Put(localColorMap ? BYTE(kHasColorTable | (bits - 1)) : 0);
    if (localColorMap) {
        const RGBQUAD* palette = image.GetPalette();
        for (DWORD i = 0; i < (DWORD(1) << bits); ++i) {
            RGBQUAD c = i < image.GetNumColors() ? palette[i] : RGBQUAD{0, 0, 0, 0};
            out->Put(c.rgbRed);
            out->Put(c.rgbGreen);
            out->Put(c.rgbBlue);
        }
    }
    const int minCodeSize = std::max(bits, 2);
    out->Put(BYTE(minCodeSize));

    source = &image;
    sourceRow = image.GetHeight() - 1;
    sourceX = image.GetWidth();
    sourceLine.assign(size_t(image.GetWidth()), 0);
    switch (info.encodeOption) {
        case 1: compressNONE(minCodeSize + 1); break;
        case 2: compressLZW(minCodeSize + 1); break;
        default: compressRLE(minCodeSize + 1); break;
    }
    source = nullptr;
    out->Put(0);
}

// True colour: tiles of at most 17 x 15 pixels, each an 8-bit frame whose
// palette holds its pixels' colours (index row x 17 + column + 1), index 0
// being the transparent colour when the image has one.
void RxImageGIF::EncodeRGB() {
    const LONG width = GetWidth(), height = GetHeight();
    const bool transparent = info.transIndex >= 0;
    if (width > 0xFFFF || height > 0xFFFF) throw CodecError(kTooLarge);
    EncodeHeader(*this, false, width, height);
    for (LONG top = 0; top < height; top += kTileHeight) {
        for (LONG left = 0; left < width; left += kTileWidth) {
            ThrowIfCancelled();
            const LONG tileWidth = std::min(kTileWidth, width - left);
            const LONG tileHeight = std::min(kTileHeight, height - top);
            RxImage tile;
            if (!tile.Create(DWORD(tileWidth), DWORD(tileHeight), 8, info.type))
                throw CodecError(CodecError::kOutOfMemory);
            tile.Clear(0);
            if (transparent) tile.SetPaletteColor(0, info.transColor);
            for (LONG r = 0; r < tileHeight; ++r) {
                const LONG y = height - 1 - (top + r);
                const BYTE* pixel = info.bits + size_t(y) * info.effWidth + size_t(left) * 3;
                BYTE* target = tile.GetBits() + size_t(tileHeight - 1 - r) * tile.GetEffWidth();
                for (LONG c = 0; c < tileWidth; ++c, pixel += 3) {
                    const RGBQUAD color{pixel[0], pixel[1], pixel[2], 0};
                    if (transparent && color.rgbBlue == info.transColor.rgbBlue &&
                        color.rgbGreen == info.transColor.rgbGreen && color.rgbRed == info.transColor.rgbRed)
                        continue;  // index 0
                    const BYTE index = BYTE(r * kTileWidth + c + 1);
                    tile.SetPaletteColor(index, color);
                    target[c] = index;
                }
            }
            tile.SetOffset(left, top);
            tile.SetTransIndex(transparent ? 0 : -1);
            tile.SetFrameDelay(0);
            // Each tile stays on the screen under the next ones.
            EncodeExtension(tile, 1);
            EncodeBody(tile, true);
        }
    }
    EncodeComment();
}

void RxImageGIF::Putword(int value) { out->Put16(uint16_t(value)); }

// Next pixel index of the source image, from the top row down; -1 at the end.
int RxImageGIF::GifNextPixel() {
    if (sourceX >= source->GetWidth()) {
        if (sourceRow < 0) return -1;
        const BYTE* indices = IndexRow(*source, sourceRow--, sourceLine);
        if (indices != sourceLine.data()) std::memcpy(sourceLine.data(), indices, sourceLine.size());
        sourceX = 0;
        if (sourceLine.empty()) return -1;
    }
    return sourceLine[size_t(sourceX++)];
}

// ---------------------------------------------------------------- code packing

void RxImageGIF::StartCodes(int initBits) {
    initialBits = initBits;
    codeBits = initBits;
    clearCode = 1 << (initBits - 1);
    endCode = clearCode + 1;
    freeCode = clearCode + 2;
    firstAfterClear = true;
    bitAccumulator = 0;
    bitCount = 0;
    packetLength = 0;
}

// Writes one code, least significant bit first, and follows the code width a
// decoder uses: it adds a table entry for every code but the first after a
// clear code and widens when the next free code passes the current width.
void RxImageGIF::output(int code) {
    bitAccumulator |= uint32_t(code) << bitCount;
    bitCount += codeBits;
    for (; bitCount >= 8; bitCount -= 8, bitAccumulator >>= 8) {
        packet[packetLength++] = BYTE(bitAccumulator);
        if (packetLength >= 254) flush_char();
    }
    if (code == clearCode) {
        codeBits = initialBits;
        freeCode = clearCode + 2;
        firstAfterClear = true;
        return;
    }
    if (code == endCode) {
        if (bitCount > 0) char_out(BYTE(bitAccumulator));
        bitAccumulator = 0;
        bitCount = 0;
        flush_char();
        return;
    }
    if (firstAfterClear)
        firstAfterClear = false;
    else if (freeCode < kMaxCode)
        ++freeCode;
    if (freeCode == (1 << codeBits) && codeBits < 12) ++codeBits;
}

void RxImageGIF::char_out(BYTE c) {
    packet[packetLength++] = c;
    if (packetLength >= 254) flush_char();
}

void RxImageGIF::flush_char() {
    if (packetLength == 0) return;
    out->Put(BYTE(packetLength));
    out->Write(packet, size_t(packetLength));
    packetLength = 0;
}

void RxImageGIF::compressNONE(int initBits) {
    StartCodes(initBits);
    output(clearCode);
    for (int pixel = GifNextPixel(); pixel >= 0; pixel = GifNextPixel()) {
        if (!firstAfterClear && freeCode >= kMaxCode - 1) output(clearCode);
        output(pixel);
    }
    output(endCode);
}

void RxImageGIF::cl_hash() { std::fill(hashTable.begin(), hashTable.end(), 0); }

void RxImageGIF::compressLZW(int initBits) {
    static const CodeLabels labels;
    StartCodes(initBits);
    // A slot holds a string's index (<< 24), its prefix's label (<< 12) and
    // its own label in one word, so the search for the string that goes on
    // is one load and its label one mask; 0 is an empty slot.
    // The slots live in hashTable, whose type the installed header fixes (as
    // it fixes the class's size; codeTable stays unused); an int32_t word is
    // read and written as the uint32_t it stores.
    hashTable.assign(kHashSlots, 0);
    uint32_t* const slots = reinterpret_cast<uint32_t*>(hashTable.data());
    int tableNext = clearCode + 2;
    output(clearCode);
    bool started = false;
    uint32_t prefix = 0;  // the label of the string read so far
    const LONG width = source->GetWidth();
    for (LONG row = source->GetHeight() - 1; row >= 0 && width > 0; --row) {
        const BYTE* indices = IndexRow(*source, row, sourceLine);
        LONG x = 0;
        if (!started) {
            prefix = labels.Label(indices[x++]);
            started = true;
        }
        for (; x < width; ++x) {
            const BYTE pixel = indices[x];
            const uint32_t key = uint32_t(pixel) << 24 | prefix << 12;
            size_t slot = labels.FirstSlot(prefix, pixel);
            uint32_t found = slots[slot];
            while (found != 0 && (found & kKeyMask) != key) found = slots[slot = (slot + 1) & (kHashSlots - 1)];
            if (found != 0) {
                prefix = found & kLabelMask;
                continue;
            }
            output(labels.Code(prefix));
            prefix = labels.Label(pixel);
            if (tableNext < kMaxCode) {
                slots[slot] = key | labels.Label(tableNext++);
            } else {
                cl_hash();
                tableNext = clearCode + 2;
                output(clearCode);
            }
        }
    }
    if (started) output(labels.Code(prefix));
    output(endCode);
}

// Runs of one index as growing codes: after a clear code the index itself,
// then each new code stands for one more copy than the code before (the
// decoder builds it from the previous code and its first index). A run's rest
// is sent as the code of that length. Every run starts on a fresh table.
void RxImageGIF::compressRLE(int initBits) {
    StartCodes(initBits);
    output(clearCode);
    std::vector<int> codeOfLength(kMaxCode + 2, 0);
    int pixel = GifNextPixel();
    while (pixel >= 0) {
        long run = 1;
        int next = GifNextPixel();
        while (next == pixel) {
            ++run;
            next = GifNextPixel();
        }
        if (!firstAfterClear) output(clearCode);
        int longest = 0;  // longest string of this index in the decoder's table
        while (run > 0) {
            if (longest > 0 && freeCode >= kMaxCode - 1) {
                output(clearCode);
                longest = 0;
            }
            if (longest == 0) {
                output(pixel);
                codeOfLength[1] = pixel;
                longest = 1;
                run -= 1;
            } else if (run >= longest + 1) {
                const int code = freeCode;
                output(code);
                ++longest;
                codeOfLength[longest] = code;
                run -= longest;
            } else {
                output(codeOfLength[run]);
                run = 0;
            }
        }
        pixel = next;
    }
    output(endCode);
}
