// Decode and encode speed of the JPEG, PNG and TIFF codecs against the plain
// library calls on the same data: each plain figure decodes the same bytes
// into one pixel buffer, or encodes the same pixels, with the library's own
// memory routines. Processor time, the median of several rounds taken in
// turn with the plain call's, so that a change in the machine's load falls
// on both sides alike.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "bench/BenchResult.h"
#include "image/RxImage.h"
#include "image/RxMemFile.h"

namespace {

// At 2000 x 1500 an RGB picture is 9,000,000 bytes, and with 11 rounds the median is the
// sixth-fastest time.
constexpr int kWidth = 2000, kHeight = 1500, kRounds = 11;
typedef std::vector<uint8_t> Bytes;

// A decoded picture's pixels, left as the allocator gives them: a decoded
// image is not cleared before the decoder writes it either.
struct DecodedPixels {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    // Allocate replaces any buffer from an earlier call, and reset frees the old one. A decoder
    // calls it once it knows the picture's size, so the allocation falls inside the timed work.
    void Allocate(size_t n) {
        bytes.reset(new uint8_t[n]);
        size = n;
    }
    uint8_t* At(size_t offset) { return bytes.get() + offset; }
};

// std::clock counts processor time of the whole process, turned into milliseconds.
double Now() { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

double Median(std::vector<double> times) {
    // Median works on a copy, so the caller's order is kept. nth_element only places the middle
    // element, which is enough for the median of an odd count.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// The median processor time of `ours` and of `plain`, after one warm-up
// round of each, their rounds taken in turn.
std::pair<double, double> MedianTimes(const std::function<void()>& ours, const std::function<void()>& plain) {
    // These warm-up calls load code and data into the caches, and their times are discarded.
    ours();
    plain();
    std::vector<double> ourTimes, plainTimes;
    for (int i = 0; i < kRounds; ++i) {
        double start = Now();
        ours();
        ourTimes.push_back(Now() - start);
        start = Now();
        plain();
        plainTimes.push_back(Now() - start);
    }
    return {Median(ourTimes), Median(plainTimes)};
}

// Interleaved red, green, blue, top row first.
Bytes Pixels() {
    Bytes rgb(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            // Red and green are gradients across and down: x = 1999 gives 1999 * 255 / 2000 = 254.
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            // Blocks, edges and some noise, so the coders have work to do.
            uint32_t noise = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
            // Blue alternates in 40-pixel blocks, wrapped to a byte by the cast, plus the top four
            // bits of the hash, 0 to 15.
            p[2] = uint8_t(((x / 40) ^ (y / 40)) * 37 + (noise >> 28));
        }
    return rgb;
}

// --- the plain libraries

Bytes PlainJpegEncode(const Bytes& rgb) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // jpeg_std_error's default handler ends the process on a fatal error, so this function returns
    // nothing on failure.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest has the library grow its own buffer in out and size. That buffer is released
    // with std::free once it has been copied.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Quality 75 matches the quality main gives RxImage. TRUE keeps the tables in the baseline
    // range.
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows go in top first, 3 bytes per pixel. libjpeg only reads them but takes a non-const
        // pointer.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes file(out, out + size);
    std::free(out);
    return file;
}

void PlainJpegDecode(const Bytes& file, DecodedPixels& pixels) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // The decoder reads straight from the vector's bytes, with no copy.
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // output_width and output_height are known only after jpeg_start_decompress.
    pixels.Allocate(size_t(cinfo.output_width) * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.At(size_t(cinfo.output_scanline) * cinfo.output_width * 3);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

struct PngSource {
    const Bytes* file;
    size_t position;
};

void PngRead(png_structp png, png_bytep data, png_size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // libpng asks for an exact byte count each time, and the cursor advances by that much.
    std::memcpy(data, source->file->data() + source->position, length);
    source->position += length;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    // Each chunk libpng produces is appended, so the vector ends up holding the whole file.
    out->insert(out->end(), data, data + length);
}

// Writes go straight into the vector, so there is nothing to flush.
void PngFlush(png_structp) {}

Bytes PlainPngEncode(const Bytes& rgb) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, &PngWrite, &PngFlush);
    // 8 bits per sample, RGB, not interlaced, with libpng's default filtering and compression.
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * kWidth * 3]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void PlainPngDecode(const Bytes& file, DecodedPixels& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource source{&file, 0};
    png_set_read_fn(png, &source, &PngRead);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    pixels.Allocate(size_t(width) * height * 3);
    // Each call reads one row into its place in the top-down buffer. The null display row is not
    // used for a non-interlaced file.
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.At(size_t(y) * width * 3), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

// libtiff over a memory block: a file being written, or one read where it lies.
struct TiffMemory {
    Bytes data;
    // When reading, file points at the caller's bytes, so the encoded file is never copied.
    const Bytes* file = nullptr;  // when reading
    size_t position = 0;
    const Bytes& Contents() const { return file ? *file : data; }
};

tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t size) {
    TiffMemory* m = static_cast<TiffMemory*>(h);
    const Bytes& contents = m->Contents();
    // The count is clamped to what is left. A read at or past the end returns 0 bytes instead of
    // reading beyond the data.
    size_t n = std::min(size_t(size), contents.size() - std::min(m->position, contents.size()));
    std::memcpy(buffer, contents.data() + m->position, n);
    m->position += n;
    return tmsize_t(n);
}

tmsize_t TiffWrite(thandle_t h, void* buffer, tmsize_t size) {
    TiffMemory* m = static_cast<TiffMemory*>(h);
    // The buffer grows only when a write passes its end. libtiff may seek back and rewrite the
    // header inside bytes already written.
    if (m->data.size() < m->position + size_t(size)) m->data.resize(m->position + size_t(size));
    std::memcpy(m->data.data() + m->position, buffer, size_t(size));
    m->position += size_t(size);
    return size;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    TiffMemory* m = static_cast<TiffMemory*>(h);
    // SEEK_END counts from the size of whichever buffer Contents picks.
    m->position = whence == SEEK_SET   ? size_t(offset)
                  : whence == SEEK_CUR ? m->position + offset
                                       : m->Contents().size() + offset;
    return m->position;
}

// The memory belongs to the caller's TiffMemory, so closing releases nothing.
int TiffClose(thandle_t) { return 0; }

toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->Contents().size(); }

// Returning 0 refuses mapping, so libtiff reads through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }

void TiffUnmap(thandle_t, void*, toff_t) {}

TIFF* TiffOpen(TiffMemory& memory, const char* mode) {
    return TIFFClientOpen("bench", mode, &memory, &TiffRead, &TiffWrite, &TiffSeek, &TiffClose, &TiffSize, &TiffMap,
                          &TiffUnmap);
}

Bytes PlainTiffEncode(const Bytes& rgb, uint16_t compression) {
    TiffMemory memory;
    TIFF* tif = TiffOpen(memory, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // With LZW, the horizontal predictor stores differences between neighbouring pixels, which
    // compress better on gradients.
    if (compression == COMPRESSION_LZW) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    uint32_t rows = TIFFDefaultStripSize(tif, 0);
    // JPEG inside TIFF needs strips whose height is a multiple of 8 rows, so the default is
    // rounded up: 13 rows become 16.
    if (compression == COMPRESSION_JPEG) rows = (rows + 7) / 8 * 8;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    for (int y = 0; y < kHeight; ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(&rgb[size_t(y) * kWidth * 3]), uint32_t(y), 0);
    // TIFFClose writes the last strip and the directory, so memory.data is complete only after
    // this call.
    TIFFClose(tif);
    return memory.data;
}

void PlainTiffDecode(const Bytes& file, DecodedPixels& pixels) {
    TiffMemory memory;
    memory.file = &file;
    TIFF* tif = TiffOpen(memory, "r");
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    pixels.Allocate(size_t(width) * height * 3);
    // Strips are decoded end to end into the buffer. With 16-row strips, 1500 rows make 94 strips,
    // and the last holds 12 rows: 72,000 of its 96,000 bytes. The min on the size keeps the last
    // strip within the buffer.
    tmsize_t strip = TIFFStripSize(tif);
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        size_t offset = size_t(s) * size_t(strip);
        TIFFReadEncodedStrip(tif, s, pixels.At(offset), tmsize_t(std::min(size_t(strip), pixels.size - offset)));
    }
    TIFFClose(tif);
}

// --- through the image classes

RxImage ImageOf(const Bytes& rgb) {
    // A 24-bit image, 2000 x 1500.
    RxImage image(kWidth, kHeight, 24, 0);
    for (int y = 0; y < kHeight; ++y) {
        // RxImage rows run bottom up, GetEffWidth bytes apart, in blue-green-red order. Top row y
        // is therefore written to row kHeight - 1 - y with the channels swapped.
        BYTE* row = image.GetBits() + size_t(kHeight - 1 - y) * image.GetEffWidth();
        const uint8_t* p = &rgb[size_t(y) * kWidth * 3];
        for (int x = 0; x < kWidth; ++x, p += 3, row += 3) {
            row[0] = p[2];
            row[1] = p[1];
            row[2] = p[0];
        }
    }
    return image;
}

void Report(const char* what, std::pair<double, double> times) {
    // The first time is RxImage's and the second the plain library's.
    bench::Result("library codecs 2000 x 1500", what, times.first, "ms cpu", "plain library call", times.second);
}

}  // namespace

int main() {
    Bytes rgb = Pixels();
    RxImage image = ImageOf(rgb);
    image.SetJpegQuality(75);  // the quality the plain JPEG calls are given

    // type selects RxImage's codec and option goes to SetEncodeOption. encode and decode are the
    // plain library paths for the same format.
    struct Format {
        const char* name;
        DWORD type;
        DWORD option;
        std::function<Bytes()> encode;
        std::function<void(const Bytes&, DecodedPixels&)> decode;
    } formats[] = {
        {"JPEG", RXIMAGE_FORMAT_JPG, 0, [&] { return PlainJpegEncode(rgb); }, PlainJpegDecode},
        {"PNG", RXIMAGE_FORMAT_PNG, 0, [&] { return PlainPngEncode(rgb); }, PlainPngDecode},
        {"TIFF JPEG", RXIMAGE_FORMAT_TIF, 0, [&] { return PlainTiffEncode(rgb, COMPRESSION_JPEG); }, PlainTiffDecode},
        {"TIFF LZW", RXIMAGE_FORMAT_TIF, COMPRESSION_LZW, [&] { return PlainTiffEncode(rgb, COMPRESSION_LZW); },
         PlainTiffDecode},
        {"TIFF none", RXIMAGE_FORMAT_TIF, COMPRESSION_NONE, [&] { return PlainTiffEncode(rgb, COMPRESSION_NONE); },
         PlainTiffDecode},
    };
    for (const Format& f : formats) {
        // The plain encoder writes the file, so both decoders read the very same bytes.
        Bytes file = f.encode();
        char label[64];
        std::snprintf(label, sizeof(label), "%s decode", f.name);
        // The plain call gets a fresh, uncleared buffer each round, as a decoded image does.
        Report(label, MedianTimes(
                          [&] {
                              // A fresh image and memory file each round, so every round decodes
                              // from the start into a new image.
                              RxImage decoded;
                              RxMemFile memory(file.data(), uint32_t(file.size()));
                              if (!decoded.Decode(&memory, f.type))
                                  std::fprintf(stderr, "%s: %s\n", label, decoded.GetLastError());
                          },
                          [&] {
                              DecodedPixels pixels;
                              f.decode(file, pixels);
                          }));
        std::snprintf(label, sizeof(label), "%s encode", f.name);
        // The option is set before each format's encode rounds, so the previous TIFF's compression
        // does not carry over.
        image.SetEncodeOption(f.option);
        Report(label, MedianTimes(
                          [&] {
                              BYTE* out = nullptr;
                              LONG size = 0;
                              if (!image.Encode(out, size, f.type))
                                  std::fprintf(stderr, "%s: %s\n", label, image.GetLastError());
                              // Encode hands back a buffer for the caller to release. Freeing it
                              // inside the timed work matches the plain side, whose returned
                              // vector is freed in its own round.
                              std::free(out);
                          },
                          [&] { f.encode(); }));
    }
    return 0;
}
