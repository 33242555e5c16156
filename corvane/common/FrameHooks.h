#pragma once
// Windows of the workspace views that the main frame opens: the keyboard wizard over its code
// box, the tab drag window, the close prompt and the small dialogs. The views library fills the
// hooks once at start, before the frame is created (the shell never includes views headers); a
// null member leaves the frame without that window (the close prompt then falls back to the
// shell's question box).
#include <windows.h>

#include "quorguibase.h"

class WorkspaceFrame;

struct FrameWindowHooks {
    // The code box's text changed: open the keyboard wizard over it, or search again.
    void (*searchChanged)(WorkspaceFrame* frame, SkinPlugin* box);
    // A key pressed in the code box: true when the wizard took it (Enter, Up, Down).
    bool (*searchKey)(WorkspaceFrame* frame, UINT key);
    // A click off the code box, the frame minimised or no longer active: the wizard closes.
    void (*searchClosed)(WorkspaceFrame* frame);
    // The close button: IDOK when the frame should go on closing (as bTray now says).
    int (*closePrompt)(WorkspaceFrame* frame);
    void (*about)(WorkspaceFrame* frame);
    void (*hotKeys)(WorkspaceFrame* frame);
    void (*feedback)(WorkspaceFrame* frame);
    // A page tab dragged away from where it was pressed (`cursor` on the screen, `grab` the
    // press point inside the tab).
    void (*beginTabDrag)(WorkspaceFrame* frame, SkinPlugin* tab, POINT cursor, POINT grab);
    // The frame is being destroyed: windows kept for it go.
    void (*frameGone)(WorkspaceFrame* frame);
    // The frame's window was created: windows made with it (the tab drag window) are made.
    void (*frameMade)(WorkspaceFrame* frame);
    // True while the keyboard wizard's popup is up (a notice waits for it to go).
    bool (*wizardOpen)(WorkspaceFrame* frame);
    // A mouse press at a screen point outside the frame's client windows (another window of the
    // program, or any window's border or caption): the wizard closes unless it was hit.
    void (*searchPressAt)(WorkspaceFrame* frame, POINT screen);
};

void SetFrameWindowHooks(const FrameWindowHooks& hooks);
const FrameWindowHooks& GetFrameWindowHooks();
