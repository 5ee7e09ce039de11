#include "platform/stock/EditLineModel.h"

#include <algorithm>
#include <vector>

#include "platform/drawing/Utf8.h"

namespace {

bool IsBlankAt(const std::string& text, size_t pos) {
    size_t length = 0;
    return Utf8::IsBlank(Utf8::Decode(text, pos, &length));
}

}  // namespace

bool EditLineModel::IsStorable(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u != 0x7F;
}

size_t EditLineModel::StartOfCharacter(size_t pos) const {
    pos = std::min(pos, text_.size());
    return Utf8::IsBoundary(text_, pos) ? pos : Utf8::PreviousBoundary(text_, pos);
}

void EditLineModel::SetText(const std::string& text) {
    text_.clear();
    for (char c : text)
        if (IsStorable(c)) text_ += c;
    caret_ = anchor_ = 0;
    scroll_ = 0;
}

void EditLineModel::Select(size_t anchor, size_t caret) {
    anchor_ = StartOfCharacter(anchor);
    caret_ = StartOfCharacter(caret);
}

void EditLineModel::ReplaceSelection(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (IsStorable(c)) clean += c;
    size_t start = SelStart();
    text_.replace(start, SelEnd() - start, clean);
    // Marks typed before an accent of the text take it, and bytes that are
    // no UTF-8 may join their neighbours to a character: the caret goes
    // after the character they now make up.
    size_t caret = start + clean.size();
    if (!Utf8::IsBoundary(text_, caret)) {
        const size_t characterStart = Utf8::PreviousBoundary(text_, caret);
        caret = clean.empty() ? characterStart : Utf8::NextBoundary(text_, characterStart);
    }
    caret_ = anchor_ = caret;
}

void EditLineModel::Backspace() {
    if (HasSelection()) {
        ReplaceSelection("");
    } else if (caret_ > 0) {
        const size_t start = Utf8::PreviousBoundary(text_, caret_);
        text_.erase(start, caret_ - start);
        // Bytes that are no UTF-8 on both sides may now make a character.
        anchor_ = caret_ = StartOfCharacter(start);
    }
}

void EditLineModel::Delete() {
    if (HasSelection())
        ReplaceSelection("");
    else if (caret_ < text_.size()) {
        text_.erase(caret_, Utf8::NextBoundary(text_, caret_) - caret_);
        anchor_ = caret_ = StartOfCharacter(caret_);
    }
}

void EditLineModel::MoveTo(size_t pos, bool extend) {
    caret_ = StartOfCharacter(pos);
    if (!extend) anchor_ = caret_;
}

void EditLineModel::MoveLeft(bool extend) {
    // Without Shift a selection collapses to its start rather than moving past it.
    if (!extend && HasSelection())
        MoveTo(SelStart(), false);
    else
        MoveTo(Utf8::PreviousBoundary(text_, caret_), extend);
}

void EditLineModel::MoveRight(bool extend) {
    if (!extend && HasSelection())
        MoveTo(SelEnd(), false);
    else
        MoveTo(Utf8::NextBoundary(text_, caret_), extend);
}

void EditLineModel::MoveWordLeft(bool extend) {
    size_t p = caret_;
    while (p > 0 && IsBlankAt(text_, Utf8::PreviousBoundary(text_, p))) p = Utf8::PreviousBoundary(text_, p);
    while (p > 0 && !IsBlankAt(text_, Utf8::PreviousBoundary(text_, p))) p = Utf8::PreviousBoundary(text_, p);
    MoveTo(p, extend);
}

void EditLineModel::MoveWordRight(bool extend) {
    size_t p = caret_;
    while (p < text_.size() && !IsBlankAt(text_, p)) p = Utf8::NextBoundary(text_, p);
    while (p < text_.size() && IsBlankAt(text_, p)) p = Utf8::NextBoundary(text_, p);
    MoveTo(p, extend);
}

void EditLineModel::SelectWordAt(size_t pos) {
    size_t start = StartOfCharacter(pos), end = start;
    while (start > 0 && !IsBlankAt(text_, Utf8::PreviousBoundary(text_, start)))
        start = Utf8::PreviousBoundary(text_, start);
    while (end < text_.size() && !IsBlankAt(text_, end)) end = Utf8::NextBoundary(text_, end);
    Select(start, end);
}

void EditLineModel::KeepCaretVisible(int viewWidth, const PrefixWidth& width) {
    if (viewWidth <= 0) return;
    int caretX = width(caret_);
    int textWidth = width(text_.size());
    int jump = viewWidth / 4;
    if (caretX < scroll_)
        scroll_ = std::max(0, caretX - jump);
    else if (caretX >= scroll_ + viewWidth)
        scroll_ = caretX - viewWidth + 1 + jump;
    // Never leave blank space at the right while text is hidden at the left;
    // one pixel more than the text leaves room for the caret at the end.
    int maxScroll = std::max(0, textWidth + 1 - viewWidth);
    scroll_ = std::min(scroll_, maxScroll);
}

size_t EditLineModel::PositionAt(int x, const PrefixWidth& width) const {
    int target = x + scroll_;
    if (target <= 0) return 0;
    std::vector<size_t> boundaries{0};
    for (size_t p = 0; p < text_.size();) boundaries.push_back(p = Utf8::NextBoundary(text_, p));
    // Prefix widths grow with the count, so a binary search finds the boundary.
    size_t lo = 0, hi = boundaries.size() - 1;
    while (lo < hi) {
        size_t mid = lo + (hi - lo + 1) / 2;
        if (width(boundaries[mid]) <= target)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo + 1 < boundaries.size()) {
        int left = width(boundaries[lo]), right = width(boundaries[lo + 1]);
        if (target - left > right - target) ++lo;
    }
    return boundaries[lo];
}
