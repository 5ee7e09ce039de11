/*
 * Converts the framework's byte-positioned text to the bus's code-point offsets using the Utf8
 * helpers.
 */
#include "platform/accessibility/BusText.h"

#include <algorithm>

#include "platform/drawing/Utf8.h"

std::string BusText::ToBus(const std::string& text) { return Utf8::WellFormed(text); }

int BusText::CharacterCount(const std::string& text) { return int(Utf8::Decode(text).size()); }

int BusText::OffsetOfPosition(const std::string& text, int position) {
    // The position is clamped to [0, size], so -5 counts as 0. In "hé", where é is two bytes, byte
    // position 3 gives offset 2.
    const size_t end = size_t(std::max(0, std::min(position, int(text.size()))));
    return int(Utf8::Decode(std::string_view(text).substr(0, end)).size());
}

int BusText::PositionOfOffset(const std::string& text, int offset) {
    size_t position = 0;
    for (int i = 0; i < offset && position < text.size(); ++i) {
        // length starts at 1, so if Decode leaves it unchanged, the walk still advances. A
        // negative offset returns 0.
        size_t length = 1;
        Utf8::Decode(text, position, &length);
        position += length;
    }
    return int(position);
}

std::vector<std::string> BusText::Characters(const std::string& utf8) {
    std::vector<std::string> characters;
    for (char32_t c : Utf8::Decode(utf8)) characters.push_back(Utf8::Encode(c));
    return characters;
}
