#pragma once

#include <functional>
#include <vector>

#include "platform/GdiDefs.h"
#include "platform/drawing/CBitmap.h"
#include "platform/drawing/Icon.h"

class CDC;

// A row of equally sized images with optional masks.
class CImageList {
public:
    CImageList() = default;

    // flags: ILC_COLOR* | ILC_MASK. initial and grow are capacity hints.
    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a bitmap resource cut into cx-wide images, with a mask colour
    // (CLR_NONE for none).
    bool Create(UINT bitmapId, int cx, int grow, COLORREF maskColour);
    bool DeleteImageList();
    bool IsCreated() const { return m_created; }

    // Appends the images of a bitmap (cut into cx-wide pieces); pixels of
    // maskColour become transparent. Returns the first index, -1 on failure.
    int Add(const CBitmap* bitmap, COLORREF maskColour);
    int Add(const CBitmap* bitmap, const CBitmap* mask);
    int Add(HICON icon);
    int GetImageCount() const { return int(m_images.size()); }
    SIZE GetImageSize() const { return SIZE{m_cx, m_cy}; }
    void SetBkColor(COLORREF colour) { m_bkColour = colour; }
    COLORREF GetBkColor() const { return m_bkColour; }

    // ILD_NORMAL draws over the list's background colour (CLR_NONE:
    // transparently); ILD_TRANSPARENT always transparently.
    bool Draw(CDC* dc, int image, POINT pt, UINT style) const;
    bool DrawEx(CDC* dc, int image, POINT pt, SIZE size, COLORREF bk, COLORREF fg, UINT style) const;
    // A new icon made from an image; the caller destroys it.
    HICON ExtractIcon(int image) const;

private:
    // Whether the pixel at (x, y) of a strip, of colour `pixel`, is transparent.
    typedef std::function<bool(int x, int y, uint32_t pixel)> TransparentPixel;
    // One image per cx columns of `source`; with `masked`, the pixels
    // `transparent` names go into the mask.
    int AddStrip(const Surface& source, bool masked, const TransparentPixel& transparent);

    struct Image {
        Surface colour;
        Surface mask;  // white = transparent
        bool hasMask = false;
    };
    int m_cx = 0, m_cy = 0;
    UINT m_flags = 0;
    bool m_created = false;
    COLORREF m_bkColour = CLR_NONE;
    std::vector<Image> m_images;
};
