#pragma once
// CHtmlView: a view that hosts the system's WebBrowser control in place and turns its
// DWebBrowserEvents2 into virtual calls.
//
// Fallback: where the control (or the HTML engine behind it) cannot be created, the view shows
// a plain child window with the address instead. Navigate2 then only records the address:
// GetLocationURL returns the last one, nothing is loaded, no event fires, and no other window
// or program is ever started.
//
// New windows: the base OnNewWindow2 cancels the request, so the view never opens a browser
// window of its own; derived views decide what to open instead.
#include "CArray.h"
#include "CFormView.h"

#include <exdisp.h>

#include "unique_com.h"

class MFCSHIM_API CHtmlView : public CFormView {
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView() noexcept;
    ~CHtmlView() override;

    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;

    void Navigate2(LPCWSTR lpszURL, DWORD dwFlags = 0, LPCWSTR lpszTargetFrameName = nullptr,
                   LPCWSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
    CString GetLocationURL() const;
    // FALSE while the view shows the fallback window.
    BOOL HasBrowser() const { return m_pBrowserApp ? TRUE : FALSE; }
    // Silent: the browser shows no dialog boxes of its own (script errors, certificate prompts).
    // On by default; the setting is kept for a browser created later and reported as set while
    // the fallback window is shown.
    void SetSilent(BOOL bSilent);
    BOOL GetSilent() const;
    HWND GetFallbackWnd() const { return fallback_; }

    // Events of the browser control. The base handlers do nothing, except OnNewWindow2, which
    // cancels.
    virtual void OnBeforeNavigate2(LPCWSTR lpszURL, DWORD nFlags, LPCWSTR lpszTargetFrameName,
                                   CByteArray& baPostedData, LPCWSTR lpszHeaders, BOOL* pbCancel);
    virtual void OnNavigateComplete2(LPCWSTR strURL);
    virtual void OnStatusTextChange(LPCWSTR lpszText);
    virtual void OnNewWindow2(LPDISPATCH* ppDisp, BOOL* Cancel);
    virtual void OnDocumentComplete(LPCWSTR lpszURL);
    virtual void OnTitleChange(LPCWSTR lpszText);

    quor::unique_com<IWebBrowser2> m_pBrowserApp;   // empty where the browser could not be created

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    class Site;
    friend class Site;
    bool CreateBrowser();
    void ReleaseBrowser();
    void ShowFallback();

    quor::unique_com<Site> site_;
    quor::unique_com<IOleObject> oleObject_;
    DWORD adviseCookie_ = 0;
    quor::unique_com<IConnectionPoint> eventPoint_;
    HWND fallback_ = nullptr;
    CString lastUrl_;
    bool oleInitialized_ = false;
    bool silent_ = true;
};
