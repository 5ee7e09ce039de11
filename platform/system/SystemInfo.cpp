/*
 * Holds one process-wide report, created on first use with this platform's defaults, and hands out
 * its values. Menu metrics are kept at 96 dpi and scaled to the current display when read. Tests
 * replace the report through SetReport.
 */
#include "platform/system/SystemInfo.h"

#include <cstring>

#include "platform/GdiDefs.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/Utf8.h"

namespace {

constexpr size_t kThemeFileLimit = 260;

LOGFONT DefaultMenuFont() {
    LOGFONT font{};
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Tahoma");
    return font;
}

SystemInfo::Report& Current() {
    // Built once on first call; a default Report has an empty face name, so the default menu font
    // is set here.
    static SystemInfo::Report report = [] {
        SystemInfo::Report own;
        own.menuFont = DefaultMenuFont();
        return own;
    }();
    return report;
}

}  // namespace

SystemInfo::Version SystemInfo::GetVersion() { return Current().version; }

// The stored name may be longer; callers never see more than 260 characters.
std::string SystemInfo::GetThemeFile() { return Current().themeFile.substr(0, kThemeFileLimit); }

int SystemInfo::GetMenuHeight() { return DisplayScale::Scale(Current().menuHeight); }

bool SystemInfo::IsPaletteDisplay() { return Current().paletteDisplay; }

LOGFONT SystemInfo::GetMenuFont() {
    LOGFONT font = Current().menuFont;
    font.lfHeight = DisplayScale::Scale(font.lfHeight);
    font.lfWidth = DisplayScale::Scale(font.lfWidth);
    return font;
}

void SystemInfo::SetReport(const Report& report) {
    Current() = report;
    // A report without a face name gets the whole default font, its height included; this is how
    // ResetReport restores it.
    if (Current().menuFont.lfFaceName[0] == '\0') Current().menuFont = DefaultMenuFont();
}

void SystemInfo::ResetReport() { SetReport(Report{}); }

std::wstring SystemInfo::AnsiToWide(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    // One wide character per decoded code point, so the result can be shorter than the byte count
    // reserved.
    for (char32_t c : Utf8::Decode(text)) wide.push_back(wchar_t(c));
    return wide;
}

std::string SystemInfo::WideToAnsi(const std::wstring& text) {
    std::string ansi;
    ansi.reserve(text.size());
    for (wchar_t w : text) Utf8::Append(ansi, char32_t(w));
    return ansi;
}
