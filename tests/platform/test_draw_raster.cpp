// Block copies, raster operations, colour conversions and packed DIBs.

#include <cstring>

#include <gtest/gtest.h>

#include "platform/drawing/CDC.h"
#include "test_draw_support.h"

using drawtest::Px;

namespace {

// Pixels are 32-bit with alpha in the top byte; both constants are fully opaque, and every colour
// the tests expect keeps alpha 0xFF.
const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kBlack = 0xFF000000u;

// A memory context with a selected bitmap of one colour.
struct MemoryCanvas {
    CDC dc;
    CBitmap bitmap;
    // The surface is filled before the bitmap is selected, and At reads the bitmap's surface
    // directly rather than through the context; a monochrome bitmap still stores kBlack or kWhite
    // per pixel.
    MemoryCanvas(int w, int h, bool mono, uint32_t fill) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
        bitmap.GetSurface().Fill(fill);
        dc.SelectObject(&bitmap);
    }
    uint32_t At(int x, int y) const { return bitmap.GetSurface().At(x, y); }
};

}  // namespace

// Each expected value is the operation applied per channel to source 0x0F0F0F and destination
// 0x3C3C00 with alpha left at 0xFF, even for the inverting codes: SRCPAINT gives 0x3C|0x0F = 0x3F
// and 0x00|0x0F = 0x0F, SRCINVERT gives 0x3C^0x0F = 0x33, and DSTERASE gives 0x3C & 0xF0 = 0x30
// and 0x00 & 0xF0 = 0x00.
TEST(DrawRaster, RopsOnColourBitmaps) {
    struct Case {
        DWORD rop;
        uint32_t expected;
    } cases[] = {
        {SRCCOPY, 0xFF0F0F0Fu},    {SRCAND, 0xFF0C0C00u},                                // 0x3C3C00 & 0x0F0F0F
        {SRCPAINT, 0xFF3F3F0Fu},   {SRCINVERT, 0xFF33330Fu},   {SRCERASE, 0xFF03030Fu},  // source AND NOT destination
        {NOTSRCCOPY, 0xFFF0F0F0u}, {NOTSRCERASE, 0xFFC0C0F0u},                           // NOT (source OR destination)
        {MERGEPAINT, 0xFFFCFCF0u},                                                       // NOT source OR destination
        {DSTERASE, 0xFF303000u},                                                         // destination AND NOT source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        // Fresh canvases per case, so one operation's result never becomes the next case's
        // destination.
        MemoryCanvas dest(4, 4, false, 0xFF3C3C00u), src(4, 4, false, 0xFF0F0F0Fu);
        // Only the 2 x 2 block at (1,1) is written; the corners checked below prove the rest is
        // untouched.
        ASSERT_TRUE(dest.dc.BitBlt(1, 1, 2, 2, &src.dc, 0, 0, c.rop));
        EXPECT_EQ(dest.At(1, 1), c.expected);
        EXPECT_EQ(dest.At(2, 2), c.expected);
        EXPECT_EQ(dest.At(0, 0), 0xFF3C3C00u);  // outside the block
        EXPECT_EQ(dest.At(3, 3), 0xFF3C3C00u);
    }
}

// Mask pixel 0 is black (opaque) and pixel 1 white (transparent); the image is black where the
// mask is white.
TEST(DrawRaster, TransparentDrawWithMaskAndThenPaint) {
    // The icon-button way: AND a mask (white where transparent), then OR the
    // image whose transparent pixels were set to black.
    MemoryCanvas dest(2, 1, false, Px(RGB(212, 208, 200)));
    MemoryCanvas mask(2, 1, true, kBlack), image(2, 1, false, kBlack);
    mask.bitmap.GetSurface().Set(1, 0, kWhite);
    image.bitmap.GetSurface().Set(0, 0, Px(RGB(200, 10, 10)));
    // A monochrome source is turned into colour with the destination's text colour for 0 bits and
    // background colour for 1 bits, so black text and white background make the mask AND as a
    // plain black/white mask: pixel 0 becomes dest & 0 = black, pixel 1 stays the face colour.
    dest.dc.SetTextColor(RGB(0, 0, 0));
    dest.dc.SetBkColor(RGB(255, 255, 255));
    dest.dc.BitBlt(0, 0, 2, 1, &mask.dc, 0, 0, SRCAND);
    // OR then puts red over the cleared pixel 0, while the black image pixel leaves pixel 1 as it
    // was.
    dest.dc.BitBlt(0, 0, 2, 1, &image.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(dest.At(0, 0), Px(RGB(200, 10, 10)));
    EXPECT_EQ(dest.At(1, 0), Px(RGB(212, 208, 200)));
}

TEST(DrawRaster, MonoToColourUsesTextAndBackgroundColours) {
    MemoryCanvas dest(2, 1, false, kBlack), mono(2, 1, true, kBlack);
    mono.bitmap.GetSurface().Set(1, 0, kWhite);
    dest.dc.SetTextColor(RGB(10, 20, 30));   // for 0 bits
    dest.dc.SetBkColor(RGB(200, 210, 220));  // for 1 bits
    dest.dc.BitBlt(0, 0, 2, 1, &mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dest.At(0, 0), Px(RGB(10, 20, 30)));
    EXPECT_EQ(dest.At(1, 0), Px(RGB(200, 210, 220)));
}

// Converting colour to monochrome gives white only where a pixel equals the source context's
// background colour exactly; one unit off (254) or any other colour, white included, becomes
// black.
TEST(DrawRaster, ColourToMonoMarksTheSourceBackgroundColour) {
    MemoryCanvas colour(3, 1, false, Px(RGB(255, 0, 255)));
    colour.bitmap.GetSurface().Set(1, 0, Px(RGB(255, 0, 254)));  // near but not equal
    colour.bitmap.GetSurface().Set(2, 0, kWhite);
    // The background colour that decides the conversion is set on the source context, not the
    // monochrome destination.
    colour.dc.SetBkColor(RGB(255, 0, 255));
    MemoryCanvas mono(3, 1, true, kBlack);
    mono.dc.BitBlt(0, 0, 3, 1, &colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.At(0, 0), kWhite);
    EXPECT_EQ(mono.At(1, 0), kBlack);
    EXPECT_EQ(mono.At(2, 0), kBlack);
}

TEST(DrawRaster, MonoRopsStayBlackAndWhite) {
    MemoryCanvas dest(2, 1, true, kWhite), src(2, 1, true, kBlack);
    src.bitmap.GetSurface().Set(1, 0, kWhite);
    // XOR of monochrome pixels: white ^ black stays white, white ^ white gives black.
    dest.dc.BitBlt(0, 0, 2, 1, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dest.At(0, 0), kWhite);
    EXPECT_EQ(dest.At(1, 0), kBlack);
    // Drawing a colour on a monochrome bitmap picks the nearer of black and white.
    dest.dc.FillSolidRect(0, 0, 1, 1, RGB(200, 200, 200));
    // Grey 60 is nearer black, grey 200 nearer white.
    dest.dc.FillSolidRect(1, 0, 1, 1, RGB(60, 60, 60));
    EXPECT_EQ(dest.At(0, 0), kWhite);
    EXPECT_EQ(dest.At(1, 0), kBlack);
    // A compatible bitmap of a fresh memory context is monochrome.
    CDC fresh;
    fresh.CreateCompatibleDC(nullptr);
    CBitmap compatible;
    // A compatible bitmap follows the given context: a fresh memory context has only its default
    // one-bit bitmap, while a null context yields a colour bitmap.
    ASSERT_TRUE(compatible.CreateCompatibleBitmap(&fresh, 4, 4));
    EXPECT_TRUE(compatible.IsMonochrome());
    CBitmap screen;
    ASSERT_TRUE(screen.CreateCompatibleBitmap(nullptr, 4, 4));
    EXPECT_FALSE(screen.IsMonochrome());
}

TEST(DrawRaster, StretchByNearestNeighbourAndMirror) {
    MemoryCanvas src(2, 1, false, kBlack);
    src.bitmap.GetSurface().Set(0, 0, Px(RGB(255, 0, 0)));
    src.bitmap.GetSurface().Set(1, 0, Px(RGB(0, 0, 255)));
    MemoryCanvas dest(4, 2, false, kWhite);
    dest.dc.SetStretchBltMode(COLORONCOLOR);
    // With COLORONCOLOR each of the two source pixels covers a 2 x 2 block of the 4 x 2
    // destination, so columns 0-1 are red and 2-3 blue on both rows.
    dest.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
    const uint32_t red = Px(RGB(255, 0, 0)), blue = Px(RGB(0, 0, 255));
    EXPECT_EQ(dest.At(0, 0), red);
    EXPECT_EQ(dest.At(1, 1), red);
    EXPECT_EQ(dest.At(2, 0), blue);
    EXPECT_EQ(dest.At(3, 1), blue);
    // A negative destination width mirrors.
    dest.dc.StretchBlt(3, 0, -4, 1, &src.dc, 0, 0, 2, 1, SRCCOPY);
    // With width -4 anchored at x 3 the image runs leftwards: source pixel 0 lands at x 3 and
    // pixel 1 at x 0, on row 0 only.
    EXPECT_EQ(dest.At(0, 0), blue);
    EXPECT_EQ(dest.At(3, 0), red);
}

TEST(DrawRaster, OverlappingCopyWithinOneSurface) {
    Surface s(5, 1, kBlack);
    // The low byte of each pixel holds its own column, so a shifted copy is easy to check.
    for (int x = 0; x < 5; ++x) s.Set(x, 0, 0xFF000000u | uint32_t(x));
    CDC dc(&s);
    // Source and destination are the same surface and overlap; the copy must read each source
    // pixel before it is overwritten, otherwise the value from column 0 would smear along the
    // whole row.
    dc.BitBlt(1, 0, 4, 1, &dc, 0, 0, SRCCOPY);  // scroll right by one
    for (int x = 1; x < 5; ++x) EXPECT_EQ(s.At(x, 0), 0xFF000000u | uint32_t(x - 1));
}

TEST(DrawRaster, BlitsHonourTheClipAndSourceBounds) {
    MemoryCanvas src(4, 4, false, Px(RGB(1, 2, 3)));
    MemoryCanvas dest(8, 8, false, kWhite);
    // The clip leaves only the 2 x 2 square (2,2)-(4,4), hence 4 copied pixels out of 64.
    dest.dc.IntersectClipRect(2, 2, 4, 4);
    dest.dc.BitBlt(0, 0, 8, 8, &src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(drawtest::CountPixels(dest.bitmap.GetSurface(), Px(RGB(1, 2, 3))), 4);
    // Parts of the source outside its bitmap leave the target alone.
    MemoryCanvas again(8, 8, false, kWhite);
    // Starting the source at (2,2) of a 4 x 4 bitmap leaves just a 2 x 2 valid area, so only
    // destination (0,0)-(2,2) changes and (2,2) stays white.
    again.dc.BitBlt(0, 0, 8, 8, &src.dc, 2, 2, SRCCOPY);
    EXPECT_EQ(drawtest::CountPixels(again.bitmap.GetSurface(), Px(RGB(1, 2, 3))), 4);
    EXPECT_EQ(again.At(2, 2), kWhite);
}

namespace {

// 3 x 2 bottom-up DIB: bottom row red, green, blue; top row white, black, grey.
std::vector<uint8_t> Rows24() {
    // Pixels are stored blue, green, red; each row is 3 x 3 = 9 bytes padded to the 4-byte stride
    // of 12, bottom row first.
    const uint8_t rows[] = {0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0,  // bottom row + padding
                            255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0};
    return std::vector<uint8_t>(rows, rows + sizeof rows);
}

}  // namespace

TEST(DrawRaster, SetDIBitsToDeviceCopiesBottomUpRows) {
    const std::vector<uint8_t> header = drawtest::DibHeader(3, 2, 24, BI_RGB, {});
    const std::vector<uint8_t> rows = Rows24();
    Surface s(5, 4, kBlack);
    CDC dc(&s);
    EXPECT_EQ(dc.SetDIBitsToDevice(1, 1, 3, 2, 0, 0, 0, 2, rows.data(),
                                   reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS),
              2);
    // Bottom-up, the second stored row (white, black, grey) is the top one and lands on surface
    // row 1, the first stored row (red, green, blue) on row 2.
    EXPECT_EQ(s.At(1, 1), kWhite);
    EXPECT_EQ(s.At(3, 1), Px(RGB(128, 128, 128)));
    EXPECT_EQ(s.At(1, 2), Px(RGB(255, 0, 0)));
    EXPECT_EQ(s.At(3, 2), Px(RGB(0, 0, 255)));
    // The border around the 3 x 2 block is untouched.
    EXPECT_EQ(s.At(0, 0), kBlack);
    EXPECT_EQ(s.At(4, 3), kBlack);

    // Top-down (negative height) rows come in reading order.
    const std::vector<uint8_t> topDown = drawtest::DibHeader(3, -2, 24, BI_RGB, {});
    Surface t(3, 2, kBlack);
    CDC tdc(&t);
    tdc.SetDIBitsToDevice(0, 0, 3, 2, 0, 0, 0, 2, rows.data(), reinterpret_cast<const BITMAPINFO*>(topDown.data()),
                          DIB_RGB_COLORS);
    // With a negative height the first stored row is the top row, so red is at (0,0) and white
    // below it.
    EXPECT_EQ(t.At(0, 0), Px(RGB(255, 0, 0)));
    EXPECT_EQ(t.At(0, 1), kWhite);
}

TEST(DrawRaster, PaletteDibsOfEveryDepth) {
    // Entries are laid out as 0x00RRGGBB, so index 1 is red, 2 green and 3 blue.
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    struct Case {
        int bits;
        // Rows are padded to four bytes; pixels within a byte are read from the most significant
        // bits first, so 0x90 is bits 1 0 0 1 and 0x12 0x30 are nibbles 1 2 3 0.
        std::vector<uint8_t> row;  // one row of 4 pixels: indices 1, 2, 3, 0
    } cases[] = {
        {1, {0x90, 0, 0, 0}},  // 1 0 0 1 -> palette entries 1, 0, 0, 1
        {4, {0x12, 0x30, 0, 0}},
        {8, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::vector<uint8_t> header = drawtest::DibHeader(4, 1, c.bits, BI_RGB, palette);
        Surface s(4, 1, kWhite);
        CDC dc(&s);
        ASSERT_EQ(dc.SetDIBitsToDevice(0, 0, 4, 1, 0, 0, 0, 1, c.row.data(),
                                       reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS),
                  1);
        // One bit per pixel reaches only palette entries 0 and 1, so that case is checked against
        // its own pattern.
        if (c.bits == 1) {
            EXPECT_EQ(s.At(0, 0), Px(RGB(255, 0, 0)));
            EXPECT_EQ(s.At(1, 0), kBlack);
            EXPECT_EQ(s.At(3, 0), Px(RGB(255, 0, 0)));
        } else {
            EXPECT_EQ(s.At(0, 0), Px(RGB(255, 0, 0)));
            EXPECT_EQ(s.At(1, 0), Px(RGB(0, 255, 0)));
            EXPECT_EQ(s.At(2, 0), Px(RGB(0, 0, 255)));
            EXPECT_EQ(s.At(3, 0), kBlack);
        }
    }
}

TEST(DrawRaster, StretchDIBitsScalesTheSourceRectangle) {
    const std::vector<uint8_t> header = drawtest::DibHeader(3, 2, 24, BI_RGB, {});
    const std::vector<uint8_t> rows = Rows24();
    Surface s(6, 4, kBlack);
    CDC dc(&s);
    dc.SetStretchBltMode(COLORONCOLOR);
    // Scaling 3 x 2 to 6 x 4 doubles each pixel; the call reports the two source lines used.
    ASSERT_EQ(dc.StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, rows.data(), reinterpret_cast<const BITMAPINFO*>(header.data()),
                               DIB_RGB_COLORS, SRCCOPY),
              2);
    // The top-left 2 x 2 block comes from the DIB's top row, which is the second row in memory.
    EXPECT_EQ(s.At(0, 0), kWhite);
    EXPECT_EQ(s.At(1, 1), kWhite);
    EXPECT_EQ(s.At(5, 3), Px(RGB(0, 0, 255)));
    // A source rectangle measured from the bottom: just the bottom-right pixel.
    Surface one(2, 2, kBlack);
    CDC odc(&one);
    // The source rectangle starts at x 2, y 0, where y counts up from the bottom of a bottom-up
    // DIB, so the single source pixel is the blue one and fills all four destination pixels.
    odc.StretchDIBits(0, 0, 2, 2, 2, 0, 1, 1, rows.data(), reinterpret_cast<const BITMAPINFO*>(header.data()),
                      DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(drawtest::CountPixels(one, Px(RGB(0, 0, 255))), 4);
}

TEST(DrawRaster, GetDIBitsReadsThePixelsUnderARectangle) {
    Surface s(4, 3, kBlack);
    s.Set(1, 1, Px(RGB(10, 20, 30)));
    s.Set(2, 2, Px(RGB(40, 50, 60)));
    CDC dc(&s);
    // The viewport origin makes logical (0,0) surface (1,1), so the rectangle below reads surface
    // (1,1)-(4,3).
    dc.SetViewportOrg(1, 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biHeight = 1;  // bottom-up
    const RECT r{0, 0, 3, 2};     // surface (1,1)-(4,3)
    // With null bits the call only fills the header: width 3, height 2 (positive, as bottom-up was
    // asked) and size 2 rows x 12 bytes; it still returns the row count.
    ASSERT_EQ(dc.GetDIBits(r, nullptr, &info), 2);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);  // rows of 9 bytes padded to 12
    // The buffer starts as 0xAA so that cleared padding bytes are visible.
    std::vector<uint8_t> bits(info.bmiHeader.biSizeImage, 0xAA);
    ASSERT_EQ(dc.GetDIBits(r, bits.data(), &info), 2);
    // First row in memory is the bottom one: surface row 2.
    EXPECT_EQ(bits[3], 60);   // (2,2) blue
    EXPECT_EQ(bits[5], 40);   // red
    EXPECT_EQ(bits[9], 0);    // padding cleared
    // The top row starts at byte 12, one 12-byte stride later: surface (1,1) stored as 30, 20, 10.
    EXPECT_EQ(bits[12], 30);  // top row, (1,1) blue
    EXPECT_EQ(bits[14], 10);

    // Rows beyond the surface read as black rather than out of bounds.
    const RECT outside{2, 1, 5, 4};
    // 64 bytes exceed the 3 x 3 x 4 = 36 the 32-bit read needs; the rectangle maps to surface
    // (3,2)-(6,5), mostly beyond the 4 x 3 surface.
    std::vector<uint8_t> more(64, 0xAA);
    BITMAPINFO info32{};
    info32.bmiHeader.biBitCount = 32;
    info32.bmiHeader.biHeight = -1;
    // Three rows are reported even though most of them lie outside the surface.
    ASSERT_EQ(dc.GetDIBits(outside, more.data(), &info32), 3);
    EXPECT_EQ(more[0], 0);
}

TEST(DrawRaster, BitmapGetDIBitsAndCreateFromDib) {
    const std::vector<uint8_t> header = drawtest::DibHeader(3, 2, 24, BI_RGB, {});
    const std::vector<uint8_t> rows = Rows24();
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromDIB(reinterpret_cast<const BITMAPINFO*>(header.data()), header.size(), rows.data(),
                                     rows.size()));
    BITMAP bm;
    ASSERT_TRUE(bitmap.GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    // A 24-bit DIB is stored as a 32-bit bitmap.
    EXPECT_EQ(bm.bmBitsPixel, 32);
    BITMAPINFO info{};
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biHeight = 2;
    std::vector<uint8_t> back(24);
    // Reading back as 24 bits restores the original layout; the bytes compared are both rows'
    // pixel data and leave out the padding.
    ASSERT_EQ(bitmap.GetDIBits(0, 2, back.data(), &info), 2);
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 12u, 13u, 14u, 20u}) EXPECT_EQ(back[i], rows[i]) << i;
    // Truncated pixel data is refused rather than read past its end.
    CBitmap truncated;
    // One byte short of the 24 the header implies is enough to refuse the DIB.
    EXPECT_FALSE(truncated.CreateFromDIB(reinterpret_cast<const BITMAPINFO*>(header.data()), header.size(), rows.data(),
                                         rows.size() - 1));
}
