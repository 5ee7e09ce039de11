#pragma once

// Image data deflated row by row, and a sheet scanned at 600 dpi on A1
// paper made of it: the preview tests check that such a sheet appears, the
// preview bench how long it takes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "tests/preview/PdfFixture.h"

// Deflates bytes made row by row.
inline std::string Deflated(int rows, const std::function<void(int row, std::vector<uint8_t>& bytes)>& rowOf) {
    z_stream zip{};
    deflateInit(&zip, 1);
    std::string data;
    std::vector<uint8_t> row, out(1 << 16);
    for (int y = 0; y <= rows; ++y) {
        if (y < rows) rowOf(y, row);
        zip.next_in = y < rows ? row.data() : nullptr;
        zip.avail_in = y < rows ? unsigned(row.size()) : 0;
        do {
            zip.next_out = out.data();
            zip.avail_out = unsigned(out.size());
            deflate(&zip, y < rows ? Z_NO_FLUSH : Z_FINISH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - zip.avail_out);
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);
    return data;
}

// A sheet scanned at 600 dpi on A1 paper: 14043 x 19866 pixels of one bit,
// white, with lines three pixels wide every inch.
inline std::string ScannedSheet() {
    constexpr int kWidth = 14043, kHeight = 19866, kInch = 600, kLine = 3;
    const size_t rowBytes = (kWidth + 7) / 8;
    std::vector<uint8_t> plain(rowBytes, 0xff), line(rowBytes, 0);
    for (int x = 0; x < kWidth; ++x)
        if (x % kInch < kLine) plain[size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
    const std::string data =
        Deflated(kHeight, [&](int y, std::vector<uint8_t>& row) { row = y % kInch < kLine ? line : plain; });
    const std::string content = "q 1684 0 0 2384 0 0 cm /Scan Do Q";
    return AssemblePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1684 2384] /Contents 4 0 R /Resources << /XObject << /Scan 5 "
        "0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 14043 /Height 19866 /ColorSpace /DeviceGray /BitsPerComponent 1 "
        "/Filter /FlateDecode /Length " +
            std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream",
    });
}
