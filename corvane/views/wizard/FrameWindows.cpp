/*
 * Each main frame gets one set of helper windows, kept in a map: the keyboard wizard, the drag
 * window and the host object that serves it. The frame reaches them through a table of plain
 * functions, some of which make the set on first use while others only look for an existing one.
 * During a tab drag the host object turns the drag window's requests into changes of the tab bar
 * and calls on the frame. FrameGone closes the windows and drops the set.
 */
#include "FrameWindows.h"

#include <map>
#include <memory>

#include "CDlgKeynav.h"
#include "ViewsWiring.h"
#include "HtmlPanels.h"
#include "PageTabs.h"
#include "SkinHelpers.h"
#include "SmallDialogs.h"
#include "WorkspaceFrame.h"

namespace {

const wchar_t kPagePlaceholder[] = L"hwndobj_mainframe_html_view_page";

// The drag window keeps a pointer to host, so host is declared first and therefore destroyed after
// it.
struct FrameWindows {
    explicit FrameWindows(WorkspaceFrame* frame) : host(frame) {}
    CDlgKeynav keynav;
    MainFrameDragHost host;
    CDragWnd drag;
};
std::map<WorkspaceFrame*, std::unique_ptr<FrameWindows>> g_windows;

// Makes the set when there is none, so a call after FrameGone would create a new entry for that
// frame.
FrameWindows& WindowsOf(WorkspaceFrame* frame) {
    auto& slot = g_windows[frame];
    if (!slot) {
        slot.reset(new FrameWindows(frame));
        slot->keynav.SetMainFrame(frame->FrameWindow());
    }
    return *slot;
}

void SearchChanged(WorkspaceFrame* frame, SkinPlugin* box) {
    CDlgKeynav& keynav = WindowsOf(frame).keynav;
    // An anchor already set is kept; the box passed in counts only when there is none.
    if (!keynav.Anchor()) keynav.SetAnchor(box, frame->FrameWindow());
    // The popup stays modeless: the box keeps typing and the frame hands it the keys and tells
    // it of the presses and activation changes that close it.
    if (keynav.IsOpen()) keynav.Search();
    else keynav.Open();
}

// Only looks the set up, so a key press never creates one. False leaves the key to the frame.
bool SearchKey(WorkspaceFrame* frame, UINT key) {
    auto it = g_windows.find(frame);
    return it != g_windows.end() && it->second->keynav.IsOpen() && it->second->keynav.OnKey(key);
}

void SearchClosed(WorkspaceFrame* frame) {
    auto it = g_windows.find(frame);
    if (it != g_windows.end()) it->second->keynav.Close();
}

void SearchPressAt(WorkspaceFrame* frame, POINT screen) {
    auto it = g_windows.find(frame);
    if (it != g_windows.end()) it->second->keynav.PressedAt(screen);
}

int ClosePrompt(WorkspaceFrame* frame) { return (int)CDlgClose(CWnd::FromHandle(frame->FrameWindow())).DoModal(); }
void About(WorkspaceFrame* frame) { CDlgAboutUs(CWnd::FromHandle(frame->FrameWindow())).DoModal(); }
void HotKeys(WorkspaceFrame* frame) { CDlgSensitiveHelp(CWnd::FromHandle(frame->FrameWindow())).DoModal(); }
void Feedback(WorkspaceFrame* frame) {
    CDlgHtmlMessage dialog(CWnd::FromHandle(frame->FrameWindow()));
    dialog.m_page = 61;
    dialog.DoModal();
}

void BeginTabDrag(WorkspaceFrame* frame, SkinPlugin* tab, POINT cursor, POINT grab) {
    FrameWindows& w = WindowsOf(frame);
    // Tries again if FrameMade could not create the window; a second failure ends the drag before
    // anything is shown or captured.
    if (!w.drag.m_hWnd && !w.drag.CreateDragWnd(&w.host, frame->FrameWindow())) return;
    const int pageId = PageTabBar::PageOf(tab);
    // The host answers drops and page requests for this id, so it must be set before the mouse is
    // captured.
    w.host.SetDraggedPage(pageId);
    PageTabBar bar(frame->FrameWindow());
    // Without a bar the rectangle stays empty even after mapping, no point lies in it, and the
    // drag window takes its window look on the first move.
    RECT barRect = bar.Bar() ? bar.Bar()->GetRect() : RECT{};
    ::MapWindowPoints(frame->FrameWindow(), nullptr, reinterpret_cast<POINT*>(&barRect), 2);
    w.drag.SetTabBarRect(barRect);
    w.drag.SetGrab(grab.x, grab.y);
    w.drag.SetTab(pageId, tab->GetText() ? tab->GetText() : L"", tab->GetCheck() != 0);
    // The same position that CDragWnd::OnMouseMove computes over the bar, so the first move there
    // causes no jump.
    w.drag.SetWindowPos(&CWnd::wndTopMost, barRect.left + 3, cursor.y - grab.y, 0, 0,
                        SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // With the capture, moves and the button-up reach the drag window wherever the cursor goes.
    w.drag.SetCapture();
}

void FrameMade(WorkspaceFrame* frame) {
    FrameWindows& w = WindowsOf(frame);
    if (!w.drag.m_hWnd) w.drag.CreateDragWnd(&w.host, frame->FrameWindow());
}

void FrameGone(WorkspaceFrame* frame) {
    auto it = g_windows.find(frame);
    if (it == g_windows.end()) return;
    it->second->keynav.Close();
    // The window has to go while its object still exists; erasing the entry deletes both it and
    // the host.
    if (it->second->drag.m_hWnd) it->second->drag.DestroyWindow();
    g_windows.erase(it);
}

bool WizardOpen(WorkspaceFrame* frame) {
    auto it = g_windows.find(frame);
    return it != g_windows.end() && it->second->keynav.IsOpen();
}

}  // namespace

FrameWindowHooks FrameWindowHooksOfViews() {
    // Filled by position, so the order must match the fields of FrameWindowHooks. Several
    // functions share a signature, and swapping two of those would still compile.
    return {&SearchChanged, &SearchKey, &SearchClosed, &ClosePrompt, &About, &HotKeys, &Feedback,
            &BeginTabDrag, &FrameGone, &FrameMade, &WizardOpen, &SearchPressAt};
}

// The reference holds until FrameGone erases the frame's set.
CDlgKeynav& FrameKeyboardWizard(WorkspaceFrame* frame) { return WindowsOf(frame).keynav; }
CDragWnd& FrameDragWindow(WorkspaceFrame* frame) { return WindowsOf(frame).drag; }

// ---- the frame as drag host ------------------------------------------------------------------

void MainFrameDragHost::DropDraggedTab(POINT screen) {
    PageTabBar bar(m_frame->FrameWindow());
    SkinPlugin* dragged = bar.TabOf(m_pageId);
    POINT at = screen;
    ::ScreenToClient(m_frame->FrameWindow(), &at);
    SkinPlugin* target = bar.TabAt(at);
    // A drop outside the tabs or on the dragged tab itself changes nothing.
    if (!dragged || !target || target == dragged) return;
    SkinPlugin* parent = dragged->GetParentPlugin();
    // Dropped on the fixed tab: first after it; otherwise in the place of the tab it fell on.
    SkinPlugin* after = target == bar.FixedTab() ? target : target->GetPrevPlugin();
    // With tabs F, A, B, C and F fixed, C dropped on A goes after F, giving F, C, A, B. A dropped
    // on B finds itself as B's predecessor, so it goes after B instead: F, B, A, C.
    if (after == dragged) after = target;   // dropped on the next tab: after it
    dragged->Unlink();
    dragged->LinkAfter(parent, after);
    bar.ApplyHeightRule();
    bar.Redraw();
}

HWND MainFrameDragHost::GetDraggedPageWindow() {
    HWND page = m_frame->PageWindow(m_pageId);
    // The page leaves the host: the host must not hide it when it shows the next page.
    SkinPlugin* slot = GetPluginByName(m_frame->FrameWindow(), kPagePlaceholder);
    // The dragged tab need not be the current one; when another page fills the placeholder, that
    // page stays.
    if (page && slot && slot->GetPutWindow() == page) slot->PutWindow(nullptr);
    return page;
}

void MainFrameDragHost::AddIndependentWindow(int pageId, HWND window) { m_frame->AddIndependentWindow(pageId, window); }

void MainFrameDragHost::RemoveIndependentWindow(int pageId) { m_frame->RemoveIndependentWindow(pageId); }

void MainFrameDragHost::DetachDraggedTab() {
    PageTabBar bar(m_frame->FrameWindow());
    // Read before the tab is removed, since only a page that was showing needs a successor.
    const bool shown = m_frame->CurrentPageId() == m_pageId;
    const int next = bar.RemoveTab(m_pageId);
    bar.ApplyHeightRule();
    bar.Redraw();
    // A next id of 0 falls back to the main page.
    if (shown) m_frame->SelectPage(next ? next : kMainPageId);
}

int MainFrameDragHost::ClosePage(int pageId) { return m_frame->ClosePage(pageId); }

// Serves two cases: after a failed detach the tab is still in the bar and is not added twice,
// while a returned page gets a new one.
void MainFrameDragHost::RestorePage(int pageId, HWND pageWindow, const std::wstring& caption) {
    PageTabBar bar(m_frame->FrameWindow());
    // The caption is the one-line title; the narrow tab shows it broken into short lines.
    if (!bar.TabOf(pageId))
        if (SkinPlugin* tab = bar.AddTab(pageId, caption)) tab->SetText(BreakTabTitle(caption).c_str());
    bar.Redraw();
    // A returning page arrives visible, so it is hidden before SelectPage makes it current.
    if (pageWindow) ::ShowWindow(pageWindow, SW_HIDE);
    m_frame->SelectPage(pageId);
}

HWND MainFrameDragHost::PageHostWindow() { return m_frame->FrameWindow(); }
