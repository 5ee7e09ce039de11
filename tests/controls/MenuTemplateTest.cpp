// Menu templates as resources: reading hostile bytes, writing them back, and
// the ANSI code page the menu texts pass through.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/menu/CMenu.h"
#include "platform/menu/MenuTemplate.h"
#include "platform/system/SystemInfo.h"

namespace {

// Packs each value as a little-endian 16-bit word, low byte first. For example, 0xD83D becomes
// 0x3D, 0xD8. Bits above 15 are dropped by the casts.
std::vector<unsigned char> Words(std::initializer_list<unsigned> words) {
    std::vector<unsigned char> bytes;
    for (unsigned w : words) {
        bytes.push_back(static_cast<unsigned char>(w & 0xFF));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
    }
    return bytes;
}

TEST(MenuTemplateTest, NestedLevelsRoundTrip) {
    // Each item holds flags, an identifier, a text and its child items. A popup has identifier 0
    // and its items as children.
    MenuTemplateItem open{MF_CHECKED, 10, L"&Open\tCtrl+O", {}};
    MenuTemplateItem separator{0, 0, L"", {}};
    MenuTemplateItem deep{MF_GRAYED, 30, L"Deep \u20AC", {}};
    MenuTemplateItem inner{MF_POPUP, 0, L"Inner", {deep}};
    MenuTemplateItem more{MF_POPUP, 0, L"&More", {inner, MenuTemplateItem{0, 20, L"Last", {}}}};
    // The nesting is two levels deep, under More and then Inner, and includes a separator with
    // identifier 0 and empty text.
    const std::vector<unsigned char> bytes = MenuTemplate::Build({open, separator, more});

    std::vector<MenuTemplateItem> items;
    ASSERT_TRUE(MenuTemplate::Parse(bytes.data(), bytes.size(), &items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].flags, UINT(MF_CHECKED));
    EXPECT_EQ(items[0].id, 10u);
    EXPECT_EQ(items[0].text, L"&Open\tCtrl+O");
    EXPECT_EQ(items[1].id, 0u);
    EXPECT_EQ(items[2].flags, UINT(MF_POPUP));  // the end flag is not kept
    ASSERT_EQ(items[2].children.size(), 2u);
    ASSERT_EQ(items[2].children[0].children.size(), 1u);
    EXPECT_EQ(items[2].children[0].children[0].text, L"Deep \u20AC");
    EXPECT_EQ(items[2].children[0].children[0].flags, UINT(MF_GRAYED));
    EXPECT_EQ(items[2].children[1].id, 20u);
}

TEST(MenuTemplateTest, TextOutsideTheBasicPlaneJoinsItsSurrogates) {
    // One item: flags MF_END, id 1, U+1F600 then a lone low surrogate.
    const std::vector<unsigned char> bytes = Words({0, 0, MF_END, 1, 0xD83D, 0xDE00, 0xDC00, 0});
    std::vector<MenuTemplateItem> items;
    ASSERT_TRUE(MenuTemplate::Parse(bytes.data(), bytes.size(), &items));
    ASSERT_EQ(items.size(), 1u);
    // The surrogate pair D83D DE00 joins into one 32-bit wchar_t, 0x1F600. The unpaired DC00
    // becomes U+FFFD.
    EXPECT_EQ(items[0].text, std::wstring({wchar_t(0x1F600), wchar_t(0xFFFD)}));
}

TEST(MenuTemplateTest, MalformedTemplatesAreRefused) {
    // A header of two zero words, followed by kMaxDepth + 1 nested popups, each the last item of
    // its level, and then a leaf. That is one level more than Parse allows.
    std::vector<unsigned char> tooDeep = Words({0, 0});
    for (int level = 0; level <= MenuTemplate::kMaxDepth; ++level) {
        const std::vector<unsigned char> popup = Words({MF_POPUP | MF_END, 'P', 0});
        tooDeep.insert(tooDeep.end(), popup.begin(), popup.end());
    }
    const std::vector<unsigned char> leaf = Words({MF_END, 1, 'x', 0});
    tooDeep.insert(tooDeep.end(), leaf.begin(), leaf.end());
    std::vector<unsigned char> oddLength = Words({0, 0, MF_END, 1, 'a', 0});
    // Dropping the final byte leaves half a word at the end.
    oddLength.pop_back();

    // In "offset past the end", the second header word skips 40 bytes, more than follow. In "level
    // without an end flag", neither item carries MF_END, so the level never closes.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", Words({0, 0})},
        {"other version", Words({1, 0, MF_END, 1, 'a', 0})},
        {"offset past the end", Words({0, 40, MF_END, 1, 'a', 0})},
        {"identifier cut off", Words({0, 0, MF_END})},
        {"text without its end", Words({0, 0, MF_END, 1, 'a', 'b'})},
        {"odd length", oddLength},
        {"level without an end flag", Words({0, 0, 0, 1, 'a', 0, 0, 2, 'b', 0})},
        {"popup without items", Words({0, 0, MF_POPUP | MF_END, 'P', 0})},
        {"too deep", tooDeep},
    };
    for (const auto& c : cases) {
        // The output starts with one item, so the empty check shows a refused parse clears it
        // rather than leaving it as it was.
        std::vector<MenuTemplateItem> items{MenuTemplateItem{}};
        EXPECT_FALSE(MenuTemplate::Parse(c.bytes.data(), c.bytes.size(), &items)) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
    }
}

TEST(MenuTemplateTest, DamagedTemplatesNeverReadPastTheirEnd) {
    // Every prefix and random byte changes of a real template: each parses
    // or is refused, reading only its own bytes (checked by the sanitizers).
    MenuTemplateItem leaf{0, 5, L"Leaf", {}};
    MenuTemplateItem popup{MF_POPUP, 0, L"Popup", {leaf, MenuTemplateItem{MF_POPUP, 0, L"P2", {leaf}}}};
    const std::vector<unsigned char> good = MenuTemplate::Build({leaf, popup, leaf});
    std::vector<MenuTemplateItem> items;
    for (size_t n = 0; n < good.size(); ++n) {
        // Every strict prefix, including the empty one, must be refused. None of them holds a
        // complete template.
        std::vector<unsigned char> prefix(good.begin(), good.begin() + long(n));
        EXPECT_FALSE(MenuTemplate::Parse(prefix.data(), prefix.size(), &items)) << n;
    }
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed changes the same bytes on every run, so
    // failures repeat.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char> bytes = good;
        // Three random positions are each set to bits 16 to 23 of the next value.
        for (int k = 0; k < 3; ++k) bytes[next() % bytes.size()] = static_cast<unsigned char>(next() >> 16);
        if (MenuTemplate::Parse(bytes.data(), bytes.size(), &items)) {
            // When a damaged template is accepted, it must still produce at least one item.
            EXPECT_FALSE(items.empty());
        }
    }
}

TEST(MenuTemplateTest, HeaderOffsetSkipsToTheItems) {
    // Version 0 and offset 4. The offset counts bytes after the header, so the two 0xFFFF words
    // are skipped and the item with identifier 7 is read.
    const std::vector<unsigned char> bytes = Words({0, 4, 0xFFFF, 0xFFFF, MF_END, 7, 'a', 0});
    std::vector<MenuTemplateItem> items;
    ASSERT_TRUE(MenuTemplate::Parse(bytes.data(), bytes.size(), &items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, 7u);
}

TEST(SystemInfoTest, AnsiCodePageIsUtf8BothWays) {
    const struct {
        std::string ansi;
        std::wstring wide;
    } cases[] = {
        {"Plain &Text\t1", L"Plain &Text\t1"},
        {"\xE2\x82\xAC \xE2\x80\xA6", L"\u20AC \u2026"},
        {"\xC3\xA9t\xC3\xA9 \xD0\x9F\xD0\xBB", L"\u00E9t\u00E9 \u041F\u043B"},
        {"\xE4\xB8\xAD \xF0\x9F\x98\x80", L"\u4E2D \U0001F600"},
        // Bytes that are no UTF-8 keep their value through the wide form.
        {"a\xFF\xE9", L"a\xDCFF\xDCE9"},
    };
    for (const auto& c : cases) {
        // The texts are checked in both directions. This covers two-, three- and four-byte UTF-8,
        // where F0 9F 98 80 becomes U+1F600. A byte that is not UTF-8, such as 0xFF, maps to
        // 0xDC00 plus its value and back.
        EXPECT_EQ(SystemInfo::AnsiToWide(c.ansi), c.wide) << c.ansi;
        EXPECT_EQ(SystemInfo::WideToAnsi(c.wide), c.ansi) << c.ansi;
    }
}

}  // namespace
