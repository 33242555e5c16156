#pragma once
// The terminal's web-page view. As a page view it is the content of a web-page tab of the main
// frame; as a panel view (the information panel's two panes) the links it would open in a new
// window open in a web-page tab of the main frame instead. Without a browser engine it shows
// the base view's fallback, darkened to the terminal's look, with the address it would show.
//
// Addresses opened for a new window come from the last status text the browser reported (the
// link under the mouse): only a non-empty http or https address is ever opened.
#include <string>

#include "CHtmlView.h"

class CMainHtmlView : public CHtmlView {
    DECLARE_DYNCREATE(CMainHtmlView)
public:
    static constexpr int kInitialCapacity = 1000;

    CMainHtmlView();
    ~CMainHtmlView() override;

    int m_openInTab = 0;     // 1: panel view (set before the window is created)
    int m_tabKind = 0;       // 1 "专题资讯", 2 "精彩活动": the tab a panel's link opens
    HWND m_owner = nullptr;  // the panel that made it

    // Navigates, and keeps the fallback's text saying what cannot be shown.
    void NavigateTo(const std::wstring& address);

    const wchar_t* LinkAddress() const { return m_link; }
    int LinkCapacity() const { return m_capacity; }

    void OnBeforeNavigate2(LPCWSTR url, DWORD flags, LPCWSTR target, CByteArray& post, LPCWSTR headers,
                           BOOL* cancel) override;
    void OnStatusTextChange(LPCWSTR text) override;
    void OnNewWindow2(LPDISPATCH* dispatch, BOOL* cancel) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Opens a web-page tab of the main frame (title, tab kind 1 or 2, address). The default asks
    // the main frame; tests put their own here.
    using TabOpener = void (*)(const std::wstring& title, int kind, const std::wstring& address);
    static TabOpener s_openTab;

protected:
    afx_msg int OnMouseActivate(CWnd* top, UINT hitTest, UINT message);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    wchar_t* m_link;
    int m_capacity;
    HBRUSH m_fallbackBrush = nullptr;
    HFONT m_fallbackFont = nullptr;
    void PlaceFallback();
};

// Space kept between a view's edge and its fallback text, in pixels.
constexpr int kFallbackInset = 10;

// True for a non-empty address that starts with http:// or https:// (any case).
bool IsWebAddress(const wchar_t* address);

// The address of page `page` in urllist.conf ([url] title_<page>), at most 256 characters; empty
// when there is none.
std::wstring UrlListAddress(int page);

// Makes a view as the panels and dialogs do: through its run-time class, a visible child of
// `parent` with the control id, silent, navigated to `address`. Null when it cannot be made.
CMainHtmlView* CreateHtmlView(CWnd* parent, UINT id, const std::wstring& address, int openInTab = 0, int tabKind = 0);
