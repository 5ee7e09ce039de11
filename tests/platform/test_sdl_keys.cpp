// The display driver's translation of keys and text, without a display.

#include <gtest/gtest.h>

#include "platform/WinUser.h"
#include "platform/drivers/sdl/SdlKeyMap.h"

// Each SDL keycode must map to the virtual key in its row. Letters and digits become their
// uppercase character code, F12 counts up from VK_F1 to VK_F1 + 11, both Enter keys share
// VK_RETURN, and an unmapped key gives 0.
TEST(SdlKeyMap, KeysBecomeTheVirtualKeysThePagesFilter) {
    const struct {
        SDL_Keycode key;
        unsigned virtualKey;
    } cases[] = {
        {SDLK_DOWN, VK_DOWN},
        {SDLK_UP, VK_UP},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_TAB, VK_TAB},
        {SDLK_BACKSPACE, VK_BACK},
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, VK_F1},
        {SDLK_F12, VK_F1 + 11},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_KP_0, 0x60},
        {SDLK_KP_9, 0x69},
        {SDLK_MUTE, 0},
    };
    // The streamed keycode names the failing row, since the loop otherwise reports only the two
    // values.
    for (const auto& c : cases) EXPECT_EQ(SdlKeyMap::VirtualKey(c.key), c.virtualKey) << "SDL key " << c.key;
}

// With Ctrl a letter gives its code minus 0x40, so 'C' (0x43) gives 0x03. Tab with Ctrl and arrow
// keys give 0.
TEST(SdlKeyMap, ControlCharactersAsTheClassicTranslationTypesThem) {
    const struct {
        unsigned virtualKey;
        bool control;
        unsigned character;
    } cases[] = {
        {'C', true, 0x03},        {'V', true, 0x16},        {'X', true, 0x18},
        {'A', true, 0x01},        {'C', false, 0},  // the desktop's text carries plain letters
        {VK_RETURN, false, '\r'}, {VK_ESCAPE, false, 0x1B}, {VK_BACK, false, '\b'},
        {VK_TAB, false, '\t'},    {VK_TAB, true, 0},        {VK_DOWN, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlKeyMap::ControlCharacter(c.virtualKey, c.control), c.character)
            << c.virtualKey << (c.control ? " with Ctrl" : "");
    // Num Lock is dropped, and left and right variants fold into one MK_ flag each.
    EXPECT_EQ(SdlKeyMap::Modifiers(KMOD_LSHIFT | KMOD_RCTRL | KMOD_NUM), MK_SHIFT | MK_CONTROL);
}
