#include "CMainHtmlView.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "WorkspaceFrame.h"
#include "quorIni.h"
#include "quordatacache.h"

IMPLEMENT_DYNCREATE(CMainHtmlView, CHtmlView)

BEGIN_MESSAGE_MAP(CMainHtmlView, CHtmlView)
    ON_WM_MOUSEACTIVATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_CTLCOLORSTATIC, &CMainHtmlView::OnCtlColorStatic)
END_MESSAGE_MAP()

namespace {
void OpenInMainFrame(const std::wstring& title, int kind, const std::wstring& address) {
    if (WorkspaceFrame* frame = MainWorkspaceFrame())
        frame->OpenHtmlPage(title, kind, address);
}

bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (towlower(*text) != *prefix) return false;
    return true;
}
}  // namespace

CMainHtmlView::TabOpener CMainHtmlView::s_openTab = &OpenInMainFrame;

bool IsWebAddress(const wchar_t* address) {
    if (!address) return false;
    const wchar_t* rest = nullptr;
    if (StartsWithNoCase(address, L"http://")) rest = address + 7;
    else if (StartsWithNoCase(address, L"https://")) rest = address + 8;
    return rest && *rest && !iswspace(*rest);
}

std::wstring UrlListAddress(int page) {
    wchar_t key[32];
    swprintf(key, 32, L"title_%d", page);
    wchar_t address[257] = {};
    quorReadString(L"url", key, L"", address, 257, __iniHtmlConfig__);
    address[256] = 0;
    return address;
}

CMainHtmlView* CreateHtmlView(CWnd* parent, UINT id, const std::wstring& address, int openInTab, int tabKind) {
    auto* view = static_cast<CMainHtmlView*>(RUNTIME_CLASS(CMainHtmlView)->CreateObject());
    if (!view) return nullptr;
    view->m_openInTab = openInTab;
    view->m_tabKind = tabKind;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id)) {
        if (!view->m_hWnd) delete view;   // a window that was made deleted its object with it
        return nullptr;
    }
    view->m_owner = parent ? parent->m_hWnd : nullptr;
    view->SetSilent(TRUE);
    view->NavigateTo(address);
    return view;
}

CMainHtmlView::CMainHtmlView() : m_link(new wchar_t[kInitialCapacity]()), m_capacity(kInitialCapacity) {}

CMainHtmlView::~CMainHtmlView() {
    delete[] m_link;
    if (m_fallbackBrush) ::DeleteObject(m_fallbackBrush);
    if (m_fallbackFont) ::DeleteObject(m_fallbackFont);
}

void CMainHtmlView::PlaceFallback() {
    HWND fallback = GetFallbackWnd();
    if (!fallback) return;
    // The text in the interface's font, kept off the view's edges: the static's own system
    // font, flush with the border, read as a fault of the panel.
    if (!m_fallbackFont)
        m_fallbackFont = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    if (m_fallbackFont && (HFONT)::SendMessageW(fallback, WM_GETFONT, 0, 0) != m_fallbackFont)
        ::SendMessageW(fallback, WM_SETFONT, (WPARAM)m_fallbackFont, FALSE);
    RECT r = {};
    GetClientRect(&r);
    ::MoveWindow(fallback, kFallbackInset, kFallbackInset, std::max(0, (int)r.right - 2 * kFallbackInset),
                 std::max(0, (int)r.bottom - 2 * kFallbackInset), TRUE);
}

void CMainHtmlView::NavigateTo(const std::wstring& address) {
    Navigate2(address.c_str());
    if (HWND fallback = GetFallbackWnd()) {
        const std::wstring text = L"本机没有可用的网页浏览组件，无法在此显示网页。\r\n\r\n" +
                                  (address.empty() ? std::wstring(L"（未设置网页地址）") : address);
        ::SetWindowTextW(fallback, text.c_str());
        PlaceFallback();
    }
}

void CMainHtmlView::OnBeforeNavigate2(LPCWSTR url, DWORD flags, LPCWSTR target, CByteArray& post, LPCWSTR headers,
                                      BOOL* cancel) {
    CHtmlView::OnBeforeNavigate2(url, flags, target, post, headers, cancel);
}

void CMainHtmlView::OnStatusTextChange(LPCWSTR text) {
    const wchar_t* shown = text ? text : L"";
    const size_t length = wcslen(shown);
    // Room for the text and its terminator: a text as long as the buffer grows it too.
    if (length >= (size_t)m_capacity) {
        const int capacity = (int)length + 10;
        wchar_t* grown = new wchar_t[(size_t)capacity]();
        delete[] m_link;
        m_link = grown;
        m_capacity = capacity;
    }
    wmemcpy(m_link, shown, length);
    m_link[length] = 0;
    CHtmlView::OnStatusTextChange(text);
}

void CMainHtmlView::OnNewWindow2(LPDISPATCH* dispatch, BOOL* cancel) {
    CHtmlView::OnNewWindow2(dispatch, cancel);
    if (cancel) *cancel = TRUE;   // never a browser window of its own
    // The status text is whatever the page last showed there: only a web address is opened.
    if (!IsWebAddress(m_link)) return;
    const std::wstring address = m_link;
    if (m_openInTab) {
        if (m_tabKind == 1) s_openTab(L"专题资讯", 1, address);
        else if (m_tabKind == 2) s_openTab(L"精彩活动", 2, address);
    } else {
        NavigateTo(address);
    }
}

BOOL CMainHtmlView::PreTranslateMessage(MSG* pMsg) {
    if (!m_openInTab && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR)) {
        // Typing in a page is the page's: the frame must not start the keyboard wizard on it.
        g_keyboardWizardArmed = 0;
        return FALSE;
    }
    return CHtmlView::PreTranslateMessage(pMsg);
}

int CMainHtmlView::OnMouseActivate(CWnd*, UINT, UINT) {
    // Plain window processing: a click does not make this the frame's active view.
    return (int)Default();
}

void CMainHtmlView::OnSize(UINT type, int cx, int cy) {
    CHtmlView::OnSize(type, cx, cy);
    // The fallback fills the view (within its inset) whatever way the view was sized.
    PlaceFallback();
}

BOOL CMainHtmlView::OnEraseBkgnd(CDC* dc) {
    RECT r = {};
    GetClientRect(&r);
    if (!m_fallbackBrush) m_fallbackBrush = ::CreateSolidBrush(RGB(0x0a, 0x0a, 0x0a));
    ::FillRect(dc->GetSafeHdc(), &r, m_fallbackBrush);
    return TRUE;
}

LRESULT CMainHtmlView::OnCtlColorStatic(WPARAM wParam, LPARAM lParam) {
    if ((HWND)lParam != GetFallbackWnd()) return Default();
    if (!m_fallbackBrush) m_fallbackBrush = ::CreateSolidBrush(RGB(0x0a, 0x0a, 0x0a));
    HDC dc = (HDC)wParam;
    ::SetTextColor(dc, RGB(0x8c, 0x8c, 0x8c));
    ::SetBkColor(dc, RGB(0x0a, 0x0a, 0x0a));
    return (LRESULT)m_fallbackBrush;
}
