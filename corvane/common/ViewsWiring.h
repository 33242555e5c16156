#pragma once
// Everything of the workspace views the main frame makes or calls, in one object: the page views,
// the view classes' modules, the frame's windows (keyboard wizard, tab drag, close prompt, small
// dialogs) and the drawing palette. The program builds it once at start (app/WorkspaceViews.cpp)
// and installs it before the frame is created, so the shell never includes views headers; the
// shell's tests install stand-ins the same way. A null member leaves the frame without that
// piece (a page kind without a maker is not made, without a main view the frame is not made,
// without a close prompt the frame asks with the shell's question box).
#include <windows.h>

#include <functional>

#include "PageViews.h"
#include "quorguibase.h"

class WorkspaceFrame;
class quorModuleWnd;

// The views' windows the main frame opens.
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

// The drawing-tool palette: the frame only makes it at start-up, moves its mark back to the
// pointer every 500 ms and destroys it with itself.
struct DrawPaletteHooks {
    std::function<HWND(HWND frame)> create;   // the palette, hidden, telling `frame`; null when it cannot be made
    std::function<void()> checkTool;          // the 500 ms tick: the mark back to the pointer when unarmed
};

// The objects behind the views' module window classes (ModuleFactory.h).
struct ModuleMakers {
    quorModuleWnd* (*historyChart)();   // "@HistoryChart_corvane"
    quorModuleWnd* (*basicList)();      // "@QUORBASICLIST"
    quorModuleWnd* (*multiList)();      // "@QUORBASICMUTILLIST"
};

struct ViewsWiring {
    PageViewMakers pages = {};
    ModuleMakers modules = {};
    FrameWindowHooks windows = {};
    DrawPaletteHooks palette;
};

// Replaces the installed wiring as a whole (the module makers too).
void InstallViews(const ViewsWiring& wiring);
// What the frame uses; all null until InstallViews.
const ViewsWiring& InstalledViews();
