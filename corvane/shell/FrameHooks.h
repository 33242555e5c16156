#pragma once
// Windows of the workspace views that the main frame opens: the keyboard wizard over its code
// box, the tab drag window, the close prompt and the small dialogs. The views library fills the
// hooks once at start, before the frame is created (the shell never includes views headers); a
// null member leaves the frame without that window (the close prompt then falls back to the
// shell's question box).
#include <windows.h>

#include "quorguibase.h"

class CMainFrame;

struct FrameWindowHooks {
    // The code box's text changed: open the keyboard wizard over it, or search again.
    void (*searchChanged)(CMainFrame* frame, SkinPlugin* box);
    // A key pressed in the code box: true when the wizard took it (Enter, Up, Down).
    bool (*searchKey)(CMainFrame* frame, UINT key);
    // A click off the code box, the frame minimised or no longer active: the wizard closes.
    void (*searchClosed)(CMainFrame* frame);
    // The close button: IDOK when the frame should go on closing (as bTray now says).
    int (*closePrompt)(CMainFrame* frame);
    void (*about)(CMainFrame* frame);
    void (*hotKeys)(CMainFrame* frame);
    void (*feedback)(CMainFrame* frame);
    // A page tab dragged away from where it was pressed (`cursor` on the screen, `grab` the
    // press point inside the tab).
    void (*beginTabDrag)(CMainFrame* frame, SkinPlugin* tab, POINT cursor, POINT grab);
    // The frame is being destroyed: windows kept for it go.
    void (*frameGone)(CMainFrame* frame);
    // The frame's window was created: windows made with it (the tab drag window) are made.
    void (*frameMade)(CMainFrame* frame);
    // True while the keyboard wizard's popup is up (a notice waits for it to go).
    bool (*wizardOpen)(CMainFrame* frame);
    // A mouse press at a screen point outside the frame's client windows (another window of the
    // program, or any window's border or caption): the wizard closes unless it was hit.
    void (*searchPressAt)(CMainFrame* frame, POINT screen);
};

void SetFrameWindowHooks(const FrameWindowHooks& hooks);
const FrameWindowHooks& GetFrameWindowHooks();
