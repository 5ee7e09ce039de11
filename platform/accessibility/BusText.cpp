#include "platform/accessibility/BusText.h"

#include <algorithm>

#include "platform/drivers/sdl/AnsiText.h"

// The framework's text is 8-bit: one byte is one character.

std::string BusText::ToBus(const std::string& text) { return AnsiText::ToUtf8(text); }

std::string BusText::FromBus(const std::string& utf8) { return AnsiText::FromUtf8(utf8); }

int BusText::CharacterCount(const std::string& text) { return int(text.size()); }

int BusText::OffsetOfPosition(const std::string& text, int position) {
    return std::max(0, std::min(position, int(text.size())));
}

int BusText::PositionOfOffset(const std::string& text, int offset) {
    return std::max(0, std::min(offset, int(text.size())));
}

std::vector<std::string> BusText::Characters(const std::string& utf8) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < utf8.size();) {
        size_t length = 1;
        // A lead byte tells the length; continuation bytes (10xxxxxx) follow.
        while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) ++length;
        characters.push_back(utf8.substr(i, length));
        i += length;
    }
    return characters;
}
