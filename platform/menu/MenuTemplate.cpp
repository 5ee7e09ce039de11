/*
 * Reads and writes the RT_MENU binary template laid out in the header. A bounds-checked Reader
 * walks the bytes. ParseLevel consumes one level and recurses into a popup's children straight
 * after that popup's text, matching the depth-first layout. Parse checks the header first and
 * empties the output on any failure; Load fetches the resource bytes and passes them to Parse.
 * Build writes a zero header, then BuildLevel emits the tree in the same depth-first order and
 * sets MF_END on each level's last item.
 */
#include "platform/menu/MenuTemplate.h"

#include "platform/GdiDefs.h"
#include "platform/drawing/ResourceTable.h"
#include "platform/drawing/formats/LittleEndian.h"
#include "platform/menu/CMenu.h"

namespace {

// A forward-only cursor over a byte span, where each read reports false instead of passing the
// end.
class Reader {
public:
    Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    bool Word(UINT* value) {
        // pos_ only advances after a check like this one, so pos_ never exceeds size_ and the
        // subtraction cannot wrap.
        if (size_ - pos_ < 2) return false;
        *value = LittleEndian::U16(data_ + pos_);
        pos_ += 2;
        return true;
    }
    bool Skip(size_t bytes) {
        if (size_ - pos_ < bytes) return false;
        pos_ += bytes;
        return true;
    }
    // Zero-terminated UTF-16; surrogate pairs join, lone halves become U+FFFD.
    bool Text(std::wstring* text) {
        UINT unit = 0;
        // Running out of words before the zero terminator makes the whole text fail.
        while (Word(&unit)) {
            if (unit == 0) return true;
            // A high half takes the next unit when it is a low half; for example 0xD83D then
            // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit < 0xDC00) {
                size_t mark = pos_;
                UINT low = 0;
                if (Word(&low) && low >= 0xDC00 && low < 0xE000) {
                    text->push_back(wchar_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                    continue;
                }
                // Rewinding lets the unit after a lone high half be read again on its own, so a
                // terminator right after it still ends the text.
                pos_ = mark;
                text->push_back(wchar_t(0xFFFD));
            } else if (unit >= 0xDC00 && unit < 0xE000) {
                text->push_back(wchar_t(0xFFFD));
            } else {
                text->push_back(wchar_t(unit));
            }
        }
        return false;
    }

private:
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The top level is depth 1, so hostile nesting stops at kMaxDepth and recursion stays bounded. A
// level succeeds only after an item carrying MF_END.
bool ParseLevel(Reader& reader, int depth, std::vector<MenuTemplateItem>* items) {
    if (depth > MenuTemplate::kMaxDepth) return false;
    for (;;) {
        MenuTemplateItem item;
        UINT flags = 0;
        if (!reader.Word(&flags)) return false;
        // Popup items have no id word, so their id stays 0.
        if (!(flags & MF_POPUP) && !reader.Word(&item.id)) return false;
        if (!reader.Text(&item.text)) return false;
        item.flags = flags & ~MF_END;
        // The children are read before the next sibling, because the submenu's items follow the
        // popup item directly in the data.
        if ((flags & MF_POPUP) && !ParseLevel(reader, depth + 1, &item.children)) return false;
        items->push_back(std::move(item));
        if (flags & MF_END) return true;
    }
}

void PutWord(std::vector<unsigned char>& out, UINT value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// The inverse of Reader::Text. Code points from 0x10000 to 0x10FFFF become surrogate pairs, for
// example 0x1F600 becomes 0xD83D and 0xDE00. Larger values become U+FFFD, and a zero word ends the
// text.
void PutText(std::vector<unsigned char>& out, const std::wstring& text) {
    for (wchar_t w : text) {
        const uint32_t c = uint32_t(w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            PutWord(out, 0xD800 + ((c - 0x10000) >> 10));
            PutWord(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            PutWord(out, c > 0xFFFF ? 0xFFFD : c);
        }
    }
    PutWord(out, 0);
}

void BuildLevel(std::vector<unsigned char>& out, const std::vector<MenuTemplateItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuTemplateItem& item = items[i];
        const bool popup = (item.flags & MF_POPUP) != 0;
        // MF_END is cleared from the caller's flags and set again only on this level's last item.
        // An empty vector writes no item, so it writes no MF_END either.
        PutWord(out, (item.flags & ~MF_END) | (i + 1 == items.size() ? MF_END : 0));
        if (!popup) PutWord(out, item.id);
        PutText(out, item.text);
        if (popup) BuildLevel(out, item.children);
    }
}

}  // namespace

// The version must be 0, and offset bytes are skipped before the first item; Skip fails if they
// pass the end of the data.
bool MenuTemplate::Parse(const unsigned char* data, size_t size, std::vector<MenuTemplateItem>* items) {
    items->clear();
    if (!data) return false;
    Reader reader(data, size);
    UINT version = 0, offset = 0;
    if (!reader.Word(&version) || !reader.Word(&offset) || version != 0 || !reader.Skip(offset)) return false;
    // Clearing here means a caller never sees a partly parsed tree.
    if (!ParseLevel(reader, 1, items)) {
        items->clear();
        return false;
    }
    return true;
}

// Clearing first means a missing resource also leaves no items.
bool MenuTemplate::Load(UINT resourceId, std::vector<MenuTemplateItem>* items) {
    ResourceTable::Data data;
    items->clear();
    if (!ResourceTable::Instance().Find(RT_MENU, resourceId, &data)) return false;
    return Parse(data.data, data.size, items);
}

std::vector<unsigned char> MenuTemplate::Build(const std::vector<MenuTemplateItem>& items) {
    std::vector<unsigned char> out;
    // Version 0 and offset 0, so the first item follows the header at once.
    PutWord(out, 0);
    PutWord(out, 0);
    BuildLevel(out, items);
    return out;
}
