/*
 * Builds fonts from logical font records. Every create path ends in CreateFontIndirect. That call
 * cuts the face name, puts a screen-scaled default height in place of 0, and asks
 * FontInstance::Get for a shared instance. Only when it gets one does it replace the stored record
 * and instance. The point-font paths turn tenths of a point into a negative pixel height, and the
 * stock path scales fixed pixel heights. DeleteObject clears both the record and the instance.
 * Stock fonts refuse to be deleted, and once marked stock they also refuse to be created again.
 */
#include "platform/drawing/CFont.h"

#include <cstring>

#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/FontInstance.h"

CFont::~CFont() = default;

bool CFont::CreateFontIndirect(const LOGFONT* logFont) {
    // A null record fails and leaves the current font as it was.
    if (IsStock() || !logFont) return false;
    LOGFONT record = *logFont;
    record.lfFaceName[LF_FACESIZE - 1] = '\0';  // a longer face is cut to 31 characters
    // Only the copy used for the lookup gets the default height, so logFont_ and GetLogFont still
    // report height 0 as the caller gave it.
    LOGFONT sized = record;
    // Height 0 asks for the default size: 8 points on this screen.
    if (sized.lfHeight == 0) sized.lfHeight = -DisplayScale::Scale(11);
    std::shared_ptr<FontInstance> instance = FontInstance::Get(sized);
    // A failed lookup keeps the previous record and instance.
    if (!instance) return false;
    logFont_ = record;
    instance_ = std::move(instance);
    return true;
}

bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const char* faceName) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // At most 31 characters are copied, and lf{} has already zeroed the last byte, so the name is
    // always terminated; a null face leaves the name empty.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

bool CFont::CreatePointFont(int pointSize, const char* faceName) {
    LOGFONT lf{};
    // Tenths of a point for now; CreatePointFontIndirect turns this into pixels.
    lf.lfHeight = pointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf);
}

bool CFont::CreatePointFontIndirect(const LOGFONT* logFont) {
    if (!logFont) return false;
    // The sign of the given height is ignored. For example, 100 (10 points) at 96 logical pixels
    // gives 100 * 96 / 720 = 13.3, stored as height -13.
    LOGFONT lf = *logFont;
    // Tenths of a point to pixels of this screen, as character height.
    lf.lfHeight =
        -MulDiv(int(logFont->lfHeight < 0 ? -logFont->lfHeight : logFont->lfHeight), DisplayScale::LogPixels(), 720);
    return CreateFontIndirect(&lf);
}

bool CFont::CreateStockObject(int index) {
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    switch (index) {
        case DEFAULT_GUI_FONT:
            lf.lfHeight = -11;
            lf.lfWeight = FW_NORMAL;
            std::strcpy(lf.lfFaceName, "MS Shell Dlg");
            break;
        case ANSI_VAR_FONT:
            lf.lfHeight = -11;
            lf.lfWeight = FW_NORMAL;
            std::strcpy(lf.lfFaceName, "MS Sans Serif");
            break;
        case SYSTEM_FONT:
            lf.lfHeight = 16;
            lf.lfWeight = FW_BOLD;
            std::strcpy(lf.lfFaceName, "System");
            break;
        // Unknown numbers, including the brush and pen numbers, make no font.
        default: return false;
    }
    // Stock fonts are sized for the screen, like fonts given in points.
    lf.lfHeight = DisplayScale::Scale(lf.lfHeight);
    return CreateFontIndirect(&lf);
}

bool CFont::DeleteObject() {
    // Fails for stock fonts and for fonts never created, and leaves them unchanged.
    if (IsStock() || !instance_) return false;
    instance_.reset();
    logFont_ = LOGFONT{};
    return true;
}

int CFont::GetLogFont(LOGFONT* logFont) const {
    // Returns 0 when there is no font, otherwise the number of bytes copied.
    if (!logFont || !instance_) return 0;
    *logFont = logFont_;
    return int(sizeof(LOGFONT));
}
