/*
 * Decides what a key event means for capturing: ModifierKeys remembers modifier presses and merges
 * them with the system's view, and KeyUpAction judges a released key against a set of held
 * modifiers.
 */
#include "HotKeys.h"

namespace capture {

KeyAction KeyUpAction(DWORD vk, Modifiers held, bool capturing) {
    if (!capturing) {
        if (vk == 'D' && held.ctrl && held.shift) return KeyAction::StartCapture;
        return KeyAction::None;
    }
    if (vk == VK_ESCAPE) return KeyAction::EndCapture;
    if (vk == 'Q' && held.ctrl && held.alt) return KeyAction::EndCapture;
    return KeyAction::None;
}

void ModifierKeys::Note(DWORD vk, bool down) {
    switch (vk) {
    // Left and right share one flag, so releasing either clears it; Held can still report the
    // other from the system state.
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: seen_.ctrl = down; break;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: seen_.shift = down; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: seen_.alt = down; break;
    default: break;
    }
}

Modifiers ModifierKeys::Held(Modifiers system) const {
    return Modifiers{seen_.ctrl || system.ctrl, seen_.shift || system.shift, seen_.alt || system.alt};
}

}  // namespace capture
