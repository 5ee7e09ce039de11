/*
 * Tracks Shift and Control as MK_SHIFT and MK_CONTROL bits in one file-level variable.
 * SetModifiers sets it whole and KeyMessage changes it a bit at a time; any other key has no bit
 * and reads as up.
 */
#include "platform/window/KeyboardState.h"

#include "platform/WinUser.h"

namespace {

unsigned g_modifiers = 0;

unsigned MaskOf(unsigned virtualKey) {
    switch (virtualKey) {
        case VK_SHIFT: return MK_SHIFT;
        case VK_CONTROL: return MK_CONTROL;
        default: return 0;
    }
}

}  // namespace

void KeyboardState::SetModifiers(unsigned mk) { g_modifiers = mk & (MK_SHIFT | MK_CONTROL); }

void KeyboardState::KeyMessage(unsigned virtualKey, bool down) {
    unsigned mask = MaskOf(virtualKey);
    if (down)
        g_modifiers |= mask;
    else
        g_modifiers &= ~mask;
}

bool KeyboardState::IsDown(unsigned virtualKey) {
    unsigned mask = MaskOf(virtualKey);
    return mask != 0 && (g_modifiers & mask) != 0;
}

// Returned as a short, 0x8000 sets the sign bit.
short GetKeyState(int virtualKey) { return KeyboardState::IsDown(unsigned(virtualKey)) ? short(0x8000) : short(0); }
