/*
 * Turns a logical font record into a FreeType face at a pixel size, then renders that face's
 * glyphs into 8-bit coverage bitmaps. Get first checks a process-wide cache of weak references; if
 * the record is not there, Load runs. Load resolves the face file through FontResolver, sizes the
 * face and derives the cell, underline and width metrics. GetGlyph and GetRotatedGlyph cache what
 * RenderGlyph produces. RenderGlyph asks FaceFor for a face that holds the character, and that
 * face may be a fallback opened at the primary face's xPixels_ and emPixels_.
 */
#include "platform/drawing/FontInstance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/GdiDefs.h"
#include "platform/drawing/FontResolver.h"

// Owns one FT_Face and releases it on destruction; a null face marks a face that failed to open.
struct FontInstance::FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

constexpr int kMaxEmPixels = 2048;  // keeps glyph bitmaps within reason
// Bound on each map of characters outside Latin-1; when a map reaches it, the map is emptied, so
// references handed out earlier no longer refer to live entries.
constexpr size_t kMaxCachedGlyphs = 4096;

// FreeType is initialised once and a failure is remembered, so after one failure every later Load
// returns false.
FT_Library Library() {
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

// The key is the raw bytes of the whole record, with everything after the face name's terminator
// zeroed, so records that differ only in leftovers after the name share a key.
std::string CacheKey(const LOGFONT& lf) {
    LOGFONT copy = lf;
    copy.lfFaceName[LF_FACESIZE - 1] = '\0';
    const size_t faceLength = std::strlen(copy.lfFaceName);
    std::memset(copy.lfFaceName + faceLength, 0, LF_FACESIZE - faceLength);
    return std::string(reinterpret_cast<const char*>(&copy), sizeof copy);
}

// Rounds a positive quotient up: CeilDiv(22248, 2048) is 11.
int CeilDiv(long long a, long long b) { return int((a + b - 1) / b); }

}  // namespace

// An instance still held elsewhere is shared and an expired entry is replaced. A failed Load is
// not stored, so the same record is tried again on the next call.
std::shared_ptr<FontInstance> FontInstance::Get(const LOGFONT& logFont) {
    static std::map<std::string, std::weak_ptr<FontInstance>> cache;
    const std::string key = CacheKey(logFont);
    auto it = cache.find(key);
    if (it != cache.end()) {
        if (auto existing = it->second.lock()) return existing;
    }
    std::shared_ptr<FontInstance> instance(new FontInstance());
    if (!instance->Load(logFont)) return nullptr;
    cache[key] = instance;
    return instance;
}

FontInstance::~FontInstance() = default;

bool FontInstance::Load(const LOGFONT& lf) {
    FT_Library library = Library();
    if (!library) return false;
    char faceName[LF_FACESIZE];
    std::memcpy(faceName, lf.lfFaceName, LF_FACESIZE);
    faceName[LF_FACESIZE - 1] = '\0';
    weight_ = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : int(lf.lfWeight);
    italic_ = lf.lfItalic != 0;
    underline_ = lf.lfUnderline != 0;
    strikeOut_ = lf.lfStrikeOut != 0;
    // Escapement is in tenths of a degree, taken modulo one full turn; a negative value stays
    // negative.
    escapement_ = int(lf.lfEscapement % 3600);

    FontResolver::Match match;
    if (!FontResolver::Resolve(faceName, weight_, italic_, &match)) return false;
    face_.reset(new FaceHandle());
    if (FT_New_Face(library, match.file.c_str(), match.index, &face_->face) != 0) {
        face_->face = nullptr;
        return false;
    }
    FT_Face face = face_->face;
    file_ = match.file;
    // Bitmap-only faces and faces without a design unit size are refused, since every metric below
    // divides by units_per_EM.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;

    // Cell metrics come from the OS/2 table's Windows ascent and descent, as
    // the classic system measures them; the line height follows from them.
    const long upem = face->units_per_EM;
    long winAscent = face->ascender, winDescent = -face->descender;
    long avgWidthUnits = 0, strikeoutUnits = upem / 4;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
        }
        avgWidthUnits = os2->xAvgCharWidth;
        if (os2->yStrikeoutPosition > 0) strikeoutUnits = os2->yStrikeoutPosition;
    }
    if (winAscent + winDescent <= 0) return false;

    // A negative height is the em size itself, and a positive one is the cell height scaled by
    // units_per_EM over ascent plus descent. With units_per_EM 2048, ascent 1854 and descent 434,
    // a height of 13 gives (26624 + 1144) / 2288 = 12. A height of 0 is raised to 1.
    long height = lf.lfHeight;
    if (height < 0) {
        emPixels_ = int(-height);
    } else {
        // Cell height; CFont turns a height of 0 into the default size.
        emPixels_ = int((height * upem + (winAscent + winDescent) / 2) / (winAscent + winDescent));
    }
    if (emPixels_ < 1) emPixels_ = 1;
    if (emPixels_ > kMaxEmPixels) emPixels_ = kMaxEmPixels;

    // Both round up, so the same example gives 11 and 3; their sum 14 exceeds 13, and the next
    // line trims descent to 2 so the cell keeps its requested height.
    ascent_ = CeilDiv(winAscent * emPixels_, upem);
    descent_ = CeilDiv(winDescent * emPixels_, upem);
    if (height > 0 && ascent_ + descent_ > height) descent_ = std::max(0, int(height) - ascent_);

    int xPixels = std::max(1, (emPixels_ * FontResolver::WidthPercent(faceName) + 50) / 100);
    if (lf.lfWidth > 0 && avgWidthUnits > 0) {
        // A requested average width stretches the face horizontally.
        const long natural = std::max(1L, (avgWidthUnits * emPixels_ + upem / 2) / upem);
        xPixels = int(std::min<long>(kMaxEmPixels, (long(lf.lfWidth) * emPixels_ + natural / 2) / natural));
        if (xPixels < 1) xPixels = 1;
    }
    // The size must be set before any glyph is loaded, including the measuring loops at the end.
    if (FT_Set_Pixel_Sizes(face, FT_UInt(xPixels), FT_UInt(emPixels_)) != 0) return false;
    xPixels_ = xPixels;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // FreeType's underline_position is negative below the baseline, so negating it gives pixels
    // below; all three metrics are at least one pixel.
    underlinePos_ = std::max(1, int(std::lround(-double(face->underline_position) * emPixels_ / upem)));
    underlineThickness_ = std::max(1, int(std::lround(double(face->underline_thickness) * emPixels_ / upem)));
    strikeoutPos_ = std::max(1, int(std::lround(double(strikeoutUnits) * emPixels_ / upem)));

    // Measuring the 52 letters also fills the Latin-1 glyph cache. Advances summed in 1/64 pixel
    // are averaged with rounding: a total of 19600 gives (19600 + 1664) / 3328 = 6.
    long total64 = 0;
    for (char32_t c = 'a'; c <= 'z'; ++c) total64 += GetGlyph(c).advance64;
    for (char32_t c = 'A'; c <= 'Z'; ++c) total64 += GetGlyph(c).advance64;
    aveCharWidth_ = int((total64 + 52 * 32) / (52 * 64));
    maxCharWidth_ = 0;
    for (char32_t c = 32; c < 256; ++c)
        if (c < 0x7F || c >= 0xA0) maxCharWidth_ = std::max(maxCharWidth_, GetGlyph(c).advance);
    return true;
}

// A slot is created on the first request and kept even when opening fails, so a failed file
// answers nullptr later without being opened again.
FontInstance::FaceHandle* FontInstance::FallbackFace(const std::string& file, int index) {
    auto& slot = fallbacks_[{file, index}];
    if (slot) return slot->face ? slot.get() : nullptr;
    slot.reset(new FaceHandle());
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), file.c_str(), index, &face) != 0) return nullptr;
    slot->face = face;
    // The same size and the same narrowing as the face it stands in for.
    if (FT_Set_Pixel_Sizes(face, FT_UInt(xPixels_), FT_UInt(emPixels_)) != 0 ||
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        slot->face = nullptr;
        return nullptr;
    }
    return slot.get();
}

// Glyph index 0 is the missing glyph. When no fallback has the character, the primary face comes
// back with index 0 and draws its own missing glyph.
FontInstance::FaceHandle* FontInstance::FaceFor(char32_t ch, unsigned* glyphIndex) {
    *glyphIndex = FT_Get_Char_Index(face_->face, FT_ULong(ch));
    if (*glyphIndex != 0) return face_.get();
    FontResolver::Match match;
    if (FontResolver::ResolveFallback(ch, weight_, italic_, &match)) {
        if (FaceHandle* fallback = FallbackFace(match.file, match.index)) {
            *glyphIndex = FT_Get_Char_Index(fallback->face, FT_ULong(ch));
            if (*glyphIndex != 0) return fallback;
        }
    }
    return face_.get();
}

bool FontInstance::RenderGlyph(char32_t ch, bool rotated, Glyph* glyph, long* dx64, long* dy64) {
    FT_UInt index = 0;
    FT_Face face = FaceFor(ch, &index)->face;
    // The matrix is 16.16 fixed point; an escapement of 900 turns glyphs by 90 degrees.
    if (rotated) {
        const double angle = escapement_ * M_PI / 1800.0;
        FT_Matrix matrix;
        matrix.xx = FT_Fixed(std::cos(angle) * 0x10000);
        matrix.xy = FT_Fixed(-std::sin(angle) * 0x10000);
        matrix.yx = FT_Fixed(std::sin(angle) * 0x10000);
        matrix.yy = FT_Fixed(std::cos(angle) * 0x10000);
        FT_Set_Transform(face, &matrix, nullptr);
    }
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
    FT_Error error = FT_Load_Glyph(face, index, flags);
    // The transform is removed right after loading, because the same face also serves unrotated
    // glyphs.
    if (rotated) FT_Set_Transform(face, nullptr, nullptr);
    if (error != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // Bold or slanted by hand where the face has no such style.
    const bool syntheticBold = weight_ >= FW_SEMIBOLD && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    const bool syntheticItalic = italic_ && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (syntheticItalic) {
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
            FT_Outline_Transform(&slot->outline, &shear);
        }
        // The strength is in 1/64 pixel, twice the em in pixels and at least half a pixel: em 12
        // gives 32 and em 24 gives 48.
        if (syntheticBold) FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(32, emPixels_ * 2));
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph->width = int(bitmap.width);
    glyph->height = int(bitmap.rows);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    // Hinted advances: whole pixels that match the hinted outlines, so
    // letters sit evenly; they add up to the design widths closely enough
    // for the dialog layouts (8 pt: 6.4 pixels on average).
    glyph->advance64 = long(slot->advance.x) + (syntheticBold && !rotated ? 64 : 0);
    // 26.6 fixed point is rounded to whole pixels: 410 becomes (410 + 32) >> 6 = 6.
    glyph->advance = int((glyph->advance64 + 32) >> 6);
    if (dx64) *dx64 = slot->advance.x;
    if (dy64) *dy64 = slot->advance.y;
    // Coverage starts zeroed, so pixel modes other than gray and mono stay blank; each source row
    // is found by the bitmap's pitch.
    glyph->coverage.assign(size_t(glyph->width) * size_t(glyph->height), 0);
    for (int y = 0; y < glyph->height; ++y) {
        const unsigned char* src = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(&glyph->coverage[size_t(y) * glyph->width], src, size_t(glyph->width));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Mono rows hold one bit per pixel, most significant bit first, expanded to 0 or 255.
            for (int x = 0; x < glyph->width; ++x)
                glyph->coverage[size_t(y) * glyph->width + x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return true;
}

const FontInstance::Glyph& FontInstance::GetGlyph(char32_t ch) {
    // A failed Latin-1 render is stored as an empty glyph and, being marked, is not tried again.
    if (ch < 256) {
        if (!haveGlyph_[ch]) {
            haveGlyph_[ch] = true;
            if (!RenderGlyph(ch, false, &glyphs_[ch], nullptr, nullptr)) glyphs_[ch] = Glyph();
        }
        return glyphs_[ch];
    }
    auto it = otherGlyphs_.find(ch);
    if (it == otherGlyphs_.end()) {
        // Hostile text may use any number of characters; the cache stays small.
        if (otherGlyphs_.size() >= kMaxCachedGlyphs) otherGlyphs_.clear();
        Glyph glyph;
        if (!RenderGlyph(ch, false, &glyph, nullptr, nullptr)) glyph = Glyph();
        it = otherGlyphs_.emplace(ch, std::move(glyph)).first;
    }
    return it->second;
}

const FontInstance::Glyph& FontInstance::GetRotatedGlyph(char32_t ch, long* dx64, long* dy64) {
    auto it = rotated_.find(ch);
    if (it == rotated_.end()) {
        // A full map is emptied before adding, and a failed render is cached with zero advance.
        if (rotated_.size() >= kMaxCachedGlyphs) rotated_.clear();
        RotatedGlyph entry;
        if (!RenderGlyph(ch, true, &entry.glyph, &entry.dx64, &entry.dy64)) entry = RotatedGlyph();
        it = rotated_.emplace(ch, std::move(entry)).first;
    }
    *dx64 = it->second.dx64;
    *dy64 = it->second.dy64;
    return it->second.glyph;
}
