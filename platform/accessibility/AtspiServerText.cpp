// The text and editable text of edits: offsets count characters of the
// text as the bus carries it (UTF-8); the edit is changed through the same
// operations as typing.

#include <algorithm>

#include <dbus/dbus.h>

#include "platform/accessibility/AccessibleView.h"
#include "platform/accessibility/AtspiReader.h"
#include "platform/accessibility/AtspiServer.h"
#include "platform/accessibility/AtspiWriter.h"
#include "platform/accessibility/BusText.h"
#include "platform/drawing/Utf8.h"
#include "platform/window/CWnd.h"

namespace {

// How text around an offset is cut.
enum Boundary {
    // The boundary numbers the Text calls carry. The sentence and line kinds fall through RangeAt
    // to the whole text.
    kChar = 0,
    kWordStart = 1,
    kWordEnd = 2,
    kSentenceStart = 3,
    kSentenceEnd = 4,
    kLineStart = 5,
    kLineEnd = 6
};
// The granularity argument of GetStringAtOffset; any other value yields the whole text.
enum Granularity { kGranularityChar = 0, kGranularityWord = 1 };

// Compares whole characters, as BusText splits them, against the characters treated as blanks
// between words.
bool IsSpace(const std::string& character) { return character == " " || character == "\t" || character == "\xC2\xA0"; }

struct Range {
    int start = 0, end = 0;
};

// A non-blank character at the start or after a blank. In "ab cd" word starts are at 0 and 3.
bool IsWordStart(const std::vector<std::string>& text, int p) {
    return p < int(text.size()) && !IsSpace(text[size_t(p)]) && (p == 0 || IsSpace(text[size_t(p - 1)]));
}

// The position just after a non-blank character that is followed by a blank or by the end. In "ab
// cd" word ends are at 2 and 5.
bool IsWordEnd(const std::vector<std::string>& text, int p) {
    return p > 0 && !IsSpace(text[size_t(p - 1)]) && (p == int(text.size()) || IsSpace(text[size_t(p)]));
}

// The piece between the boundary at or before `offset` and the next one:
// from a word's start to the next word's start, or from a word's end to the
// next one's. A single-line edit's sentence and line are its whole text.
Range RangeAt(const std::vector<std::string>& text, int offset, int boundary) {
    const int length = int(text.size());
    // Offsets outside the text are clamped to 0 or length.
    offset = std::max(0, std::min(offset, length));
    if (boundary == kChar) return Range{offset, std::min(offset + 1, length)};
    if (boundary != kWordStart && boundary != kWordEnd) return Range{0, length};
    auto isBoundary = [&](int p) { return boundary == kWordStart ? IsWordStart(text, p) : IsWordEnd(text, p); };
    int start = offset;
    while (start > 0 && !isBoundary(start)) --start;
    // The search for the end starts one past the offset, so the piece is never empty unless the
    // offset is at the end. In "ab cd" with word starts, offset 1 gives {0, 3} ("ab "); with word
    // ends, offset 3 gives {2, 5} (" cd").
    int end = offset + 1;
    while (end < length && !isBoundary(end)) ++end;
    return Range{start, std::min(end, length)};
}

// Indices are clamped to the text, and start at or past end gives an empty string.
std::string Join(const std::vector<std::string>& text, int start, int end) {
    std::string joined;
    for (int i = std::max(0, start); i < end && i < int(text.size()); ++i) joined += text[size_t(i)];
    return joined;
}

// A character as a Unicode number.
int32_t CodePoint(const std::string& character) {
    // Decodes only the first character; an empty string gives 0.
    size_t length = 0;
    return character.empty() ? 0 : int32_t(Utf8::Decode(character, 0, &length));
}

}  // namespace

// Offsets are indices into the bus text's characters, converted to and from edit positions through
// BusText. A failed argument parse sets ok, and the finished reply is then swapped for InvalidArgs
// at the end.
DBusMessage* AtspiServer::Text(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    const AccessibleView::Info info = AccessibleView::Of(node);
    const std::vector<std::string> text = BusText::Characters(BusText::ToBus(info.text));
    const int length = int(text.size());
    const int caret = BusText::OffsetOfPosition(info.text, info.caret);
    const int selectionStart = BusText::OffsetOfPosition(info.text, info.selectionStart);
    const int selectionEnd = BusText::OffsetOfPosition(info.text, info.selectionEnd);
    auto select = [&](int anchor, int end) {
        return node.wnd->SelectAccessibleText(BusText::PositionOfOffset(info.text, anchor),
                                              BusText::PositionOfOffset(info.text, end));
    };
    DBusMessage* reply = dbus_message_new_method_return(call);
    AtspiWriter writer(reply);
    dbus_int32_t a = 0, b = 0, c = 0;
    dbus_uint32_t kind = 0;
    bool ok = true;
    if (member == "GetText") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b);
        // An end of -1, or one past the text, means up to the end; GetText(2, -1) on five
        // characters returns characters 2 to 5.
        if (b < 0 || b > length) b = length;
        writer.String(Join(text, a, b));
    } else if (member == "GetCharacterAtOffset") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a);
        writer.Int(a >= 0 && a < length ? CodePoint(text[size_t(a)]) : 0);
    } else if (member == "GetTextAtOffset" || member == "GetTextBeforeOffset" || member == "GetTextAfterOffset") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_UINT32, &kind);
        Range range = RangeAt(text, a, int(kind));
        // The neighbouring piece is the one holding the character before the start, or the one
        // starting at the end. In "ab cd" by word start at offset 4: the piece is {3, 5}, before
        // is {0, 3}, after is {5, 5}.
        if (member == "GetTextBeforeOffset")
            range = range.start > 0 ? RangeAt(text, range.start - 1, int(kind)) : Range{0, 0};
        else if (member == "GetTextAfterOffset")
            range = range.end < length ? RangeAt(text, range.end, int(kind)) : Range{length, length};
        writer.String(Join(text, range.start, range.end)).Int(range.start).Int(range.end);
    } else if (member == "GetStringAtOffset") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_UINT32, &kind);
        // Word granularity trims trailing blanks: in "ab cd", offset 1 goes from {0, 3} to {0, 2},
        // giving "ab".
        Range range = kind == kGranularityChar ? RangeAt(text, a, kChar) : Range{0, length};
        if (kind == kGranularityWord) {
            // The word itself, without the blanks around it.
            range = RangeAt(text, a, kWordStart);
            while (range.end > range.start && IsSpace(text[size_t(range.end - 1)])) --range.end;
        }
        writer.String(Join(text, range.start, range.end)).Int(range.start).Int(range.end);
    } else if (member == "SetCaretOffset") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a);
        // Placing the caret is an empty selection at that offset.
        writer.Bool(ok && select(a, a));
    } else if (member == "GetNSelections") {
        writer.Int(selectionStart != selectionEnd ? 1 : 0);
    } else if (member == "GetSelection") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a);
        // Only selection 0 exists, and only while the selection is not empty.
        const bool has = a == 0 && selectionStart != selectionEnd;
        writer.Int(has ? selectionStart : 0).Int(has ? selectionEnd : 0);
    } else if (member == "AddSelection") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b);
        // An edit holds one selection.
        writer.Bool(ok && selectionStart == selectionEnd && select(a, b));
    } else if (member == "SetSelection") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &c, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b);
        writer.Bool(ok && c == 0 && select(a, b));
    } else if (member == "RemoveSelection") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a);
        // Removing the selection collapses it at the caret.
        writer.Bool(ok && a == 0 && selectionStart != selectionEnd && select(caret, caret));
    } else if (member == "GetAttributes" || member == "GetAttributeRun") {
        // Plain text: one run without attributes.
        writer.Container(DBUS_TYPE_ARRAY, "{ss}", [](AtspiWriter&) {}).Int(0).Int(length);
    } else if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
        writer.Container(DBUS_TYPE_ARRAY, "{ss}", [](AtspiWriter&) {});
    } else if (member == "GetAttributeValue") {
        writer.String("");
    } else {
        // Character boxes need the glyph layout, which edits do not tell.
        dbus_message_unref(reply);
        // Every other member, such as the character extents calls, gets NotSupported.
        return dbus_message_new_error(call, DBUS_ERROR_NOT_SUPPORTED, "character geometry is not offered");
    }
    if (ok) return reply;
    dbus_message_unref(reply);
    return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "unexpected arguments");
}

DBusMessage* AtspiServer::EditableText(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    const AccessibleView::Info info = AccessibleView::Of(node);
    const int length = BusText::CharacterCount(info.text);
    // Clamps start to [0, length] and end to [start, length]. DeleteText(3, 1) therefore deletes
    // nothing, and the clamped offsets are then converted to edit positions.
    auto edit = [&](int start, int end, const std::string& utf8) {
        start = std::max(0, std::min(start, length));
        end = std::max(start, std::min(end, length));
        return node.wnd->EditAccessibleText(BusText::PositionOfOffset(info.text, start),
                                            BusText::PositionOfOffset(info.text, end), BusText::FromBus(utf8));
    };
    const char* inserted = nullptr;
    dbus_int32_t a = 0, b = 0;
    bool ok = true, done = false;
    if (member == "SetTextContents") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_STRING, &inserted);
        done = ok && edit(0, length, inserted);
    } else if (member == "InsertText") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_STRING, &inserted, DBUS_TYPE_INT32, &b);
        if (ok) {
            // The length counts bytes, as the toolkits' own edits take it;
            // a character it cuts through is left out whole.
            std::string text;
            // With b = 4 and two 3-byte characters, the first fits, the second would reach 6
            // bytes, so only one is inserted. A negative b inserts the whole string.
            for (const std::string& character : BusText::Characters(inserted)) {
                if (b >= 0 && text.size() + character.size() > size_t(b)) break;
                text += character;
            }
            done = edit(a, a, text);
        }
    } else if (member == "DeleteText") {
        ok = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b);
        done = ok && edit(a, b, "");
    } else if (member == "CutText" || member == "CopyText" || member == "PasteText") {
        // The clipboard is the user's: readers change text by the calls above.
        done = false;
    } else {
        // No reply exists yet at this point, so there is nothing to release.
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not offered by this object");
    }
    if (!ok) return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "unexpected arguments");
    DBusMessage* reply = dbus_message_new_method_return(call);
    // CopyText gets an empty reply; every other member returns whether the edit was made.
    if (member != "CopyText") AtspiWriter(reply).Bool(done);
    return reply;
}
