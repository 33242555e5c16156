#pragma once
// The main frame's side of the keyboard wizard, the tab drag and the small dialogs: installed
// as the frame's window hooks (ViewsWiring.h) by wireWizardViews. One set of windows per
// frame, made on first use and gone with the frame.
#include "DragWnd.h"

class WorkspaceFrame;

// The drag windows' view of a main frame: its tab bar, page host and detached pages.
class MainFrameDragHost : public TabDragHost {
public:
    explicit MainFrameDragHost(WorkspaceFrame* frame) : m_frame(frame) {}
    void SetDraggedPage(int pageId) { m_pageId = pageId; }
    int DraggedPage() const { return m_pageId; }

    void DropDraggedTab(POINT screen) override;
    HWND GetDraggedPageWindow() override;
    void AddIndependentWindow(int pageId, HWND window) override;
    void RemoveIndependentWindow(int pageId) override;
    void DetachDraggedTab() override;
    int ClosePage(int pageId) override;
    void RestorePage(int pageId, HWND pageWindow, const std::wstring& caption) override;
    HWND PageHostWindow() override;

private:
    WorkspaceFrame* m_frame;
    int m_pageId = 0;
};

struct FrameWindowHooks;
FrameWindowHooks FrameWindowHooksOfViews();

// The frame's keyboard wizard and drag window (made on first use).
class CDlgKeynav;
CDlgKeynav& FrameKeyboardWizard(WorkspaceFrame* frame);
CDragWnd& FrameDragWindow(WorkspaceFrame* frame);
