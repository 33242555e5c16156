#pragma once
// Web pages of the service inside the terminal, all through CMainHtmlView with addresses from
// urllist.conf ([url] title_<page>):
//   CDlgInformation  the main view's bottom information panel: pages 1 and 2 side by side, whose
//                    links open as the frame's web-page tabs 1 ("专题资讯") and 2 ("精彩活动");
//   CDlgLiveNews     the main view's right live-news panel: page 3;
//   CDlgHtmlMessage  the feedback dialog (template 320), page 61 by default, or an address of
//                    its own with page -1.
// The two panels make their views one second after they are created (the first timer tick), so
// that the main view is up before any page is asked for.
#include <string>

#include "CDialog.h"
#include "CMainHtmlView.h"
#include "CWnd.h"
#include "quorguibase.h"
#include "wizard_resource.h"

constexpr UINT_PTR kPanelViewTimer = 1;
constexpr UINT kPanelViewDelayMs = 1000;

// Installs CMainHtmlView as the view of the main frame's web-page tabs; runs once at start,
// before the frame is created, after any other views library has installed its makers.
void registerWizardViews();

class CDlgInformation : public CWnd {
public:
    // A visible child of `parent` with the layout "bottom_information_wnd".
    BOOL CreatePanel(CWnd* parent, UINT id);
    CMainHtmlView* FirstView() const { return m_view1; }
    CMainHtmlView* SecondView() const { return m_view2; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    int m_spare = 0;
    CMainHtmlView* m_view1 = nullptr;
    CMainHtmlView* m_view2 = nullptr;
};

class CDlgLiveNews : public CWnd {
public:
    BOOL CreatePanel(CWnd* parent, UINT id);
    CMainHtmlView* View() const { return m_view; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    int m_spare = 0;
    CMainHtmlView* m_view = nullptr;
};

class CDlgHtmlMessage : public CDialog {
public:
    enum { IDD = IDD_HTML_MESSAGE };
    explicit CDlgHtmlMessage(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    CMainHtmlView* m_view = nullptr;
    std::wstring m_title = L"反馈留言";
    int m_page = 61;            // -1: the address below
    char m_address[100] = {};   // ANSI, used with page -1

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseButton(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgHtmlMessage> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};
