// Any bytes as the text of an edit line and any keys on it. The first byte
// tells how many key bytes follow; the rest is the text. Decoding must give
// back the same bytes, character boundaries must agree from both ends, and
// after every key the caret and the selection lie between whole characters
// of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drawing/Utf8.h"
#include "platform/stock/EditLineModel.h"

namespace {

void CheckDecoding(const std::string& text) {
    std::string encoded;
    for (char32_t c : Utf8::Decode(text)) Utf8::Append(encoded, c);
    if (encoded != text) std::abort();
    std::vector<size_t> forward{0};
    for (size_t p = 0; p < text.size();) {
        const size_t next = Utf8::NextBoundary(text, p);
        if (next <= p || next > text.size()) std::abort();
        forward.push_back(p = next);
    }
    for (size_t i = forward.size() - 1; i > 0; --i)
        if (Utf8::PreviousBoundary(text, forward[i]) != forward[i - 1]) std::abort();
    for (size_t at : forward)
        if (!Utf8::IsBoundary(text, at)) std::abort();
    for (char32_t c : Utf8::Decode(Utf8::WellFormed(text)))
        if (Utf8::IsRawByte(c)) std::abort();
}

void CheckPositions(const EditLineModel& model) {
    const std::string& text = model.Text();
    if (model.Caret() > text.size() || model.Anchor() > text.size()) std::abort();
    if (!Utf8::IsBoundary(text, model.Caret()) || !Utf8::IsBoundary(text, model.Anchor())) std::abort();
}

// Each byte of a text three pixels wide.
int ByteWidth(size_t count) { return int(count) * 3; }

void Press(EditLineModel& model, uint8_t key, const std::string& text) {
    const bool extend = key & 0x80;
    switch (key % 14) {
        case 0: model.MoveLeft(extend); break;
        case 1: model.MoveRight(extend); break;
        case 2: model.MoveWordLeft(extend); break;
        case 3: model.MoveWordRight(extend); break;
        case 4: model.MoveHome(extend); break;
        case 5: model.MoveEnd(extend); break;
        case 6: model.Backspace(); break;
        case 7: model.Delete(); break;
        case 8: model.Select(key, key / 3); break;
        case 9: model.SelectWordAt(key); break;
        case 10: model.MoveTo(model.PositionAt(key, ByteWidth), extend); break;
        case 11: model.KeepCaretVisible(key % 40, ByteWidth); break;
        case 12: model.ReplaceSelection(model.SelectedText() + text.substr(key % (text.size() + 1), 5)); break;
        default: model.ReplaceSelection(Utf8::Encode(char32_t(key) * 0x1111u)); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t keys = std::min<size_t>(data[0], size - 1);
    const std::string text(reinterpret_cast<const char*>(data + 1 + keys), size - 1 - keys);
    CheckDecoding(text);
    EditLineModel model;
    model.SetText(text);
    for (size_t i = 0; i < keys; ++i) {
        Press(model, data[1 + i], text);
        CheckPositions(model);
    }
    CheckDecoding(model.Text());
    return 0;
}
