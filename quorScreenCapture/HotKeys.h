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

// The modifier keys as the hook has seen them go down and up. The system's own key state can
// lag behind the events a low-level hook sees, so the hook asks both (Held).
class ModifierKeys {
public:
    void Note(DWORD vk, bool down);
    // Held when either the hook saw it go down last or the system reports it down.
    Modifiers Held(Modifiers system) const;
private:
    Modifiers seen_{false, false, false};
};

}  // namespace capture
