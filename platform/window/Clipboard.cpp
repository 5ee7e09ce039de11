/*
 * Holds clipboard text in a process-wide copy and in the display driver's clipboard. Writes go to
 * both, and reads prefer the driver.
 */
#include "platform/window/Clipboard.h"

#include "platform/window/WindowManager.h"

namespace {

struct Content {
    bool present = false;
    std::string text;
};

Content& Current() {
    static Content content;
    return content;
}

}  // namespace

void Clipboard::SetText(const std::string& text) {
    Current().present = true;
    Current().text = text;
    WindowManager::Instance().GetDriver().SetClipboardText(text);
}

std::string Clipboard::GetText() {
    std::string desktop;
    // When the driver reports no text, the local copy answers instead; it stays empty until
    // SetText is first called.
    if (WindowManager::Instance().GetDriver().GetClipboardText(desktop)) return desktop;
    return Current().text;
}

bool Clipboard::HasText() {
    std::string desktop;
    return WindowManager::Instance().GetDriver().GetClipboardText(desktop) || Current().present;
}
