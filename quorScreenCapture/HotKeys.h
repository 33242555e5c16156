#pragma once
// What a released key means to the capture program, whatever window has the keyboard: the
// program watches every key through a low-level hook for its whole life.
#include <windows.h>

namespace capture {

enum class KeyAction {
    None,
    StartCapture,   // Ctrl+Shift+D while no capture is up
    EndCapture,     // Esc or Ctrl+Alt+Q while a capture is up
};

struct Modifiers {
    bool ctrl;
    bool shift;
    bool alt;
};

KeyAction KeyUpAction(DWORD vk, Modifiers held, bool capturing);

}  // namespace capture
