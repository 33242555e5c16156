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

}  // namespace capture
