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
#include <vector>

#include "CDialog.h"
#include "CMainHtmlView.h"
#include "CWnd.h"
#include "ViewsWiring.h"
#include "quorguibase.h"
#include "wizard_resource.h"

constexpr UINT_PTR kPanelViewTimer = 1;
constexpr UINT kPanelViewDelayMs = 1000;

// CMainHtmlView as the view of the main frame's web-page tabs, and the frame's windows
// (FrameWindows.h).
void wireWizardViews(ViewsWiring& wiring);

// A panel of web panes: attaches its layout, and at its first timer tick makes one view per pane
// in the pane's placeholder; the views follow the panel's size.
class CHtmlPanel : public CWnd {
public:
    struct Pane {
        int page;              // urllist.conf page number
        UINT id;               // the view's control id
        const wchar_t* slot;   // placeholder control
        int tabKind;           // 0 page view; 1 or 2 panel view whose links open that tab
    };
    // A visible child of `parent`.
    BOOL CreatePanel(CWnd* parent, UINT id);
    CMainHtmlView* ViewAt(size_t i) const { return i < m_views.size() ? m_views[i] : nullptr; }

protected:
    CHtmlPanel(const wchar_t* layout, std::vector<Pane> panes)
        : m_layout(layout), m_panes(std::move(panes)), m_views(m_panes.size(), nullptr) {}
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    const wchar_t* m_layout;
    std::vector<Pane> m_panes;
    std::vector<CMainHtmlView*> m_views;
};

class CDlgInformation : public CHtmlPanel {
public:
    CDlgInformation()
        : CHtmlPanel(L"bottom_information_wnd", {{1, 1, L"hwndobj_consult_special_page_1", 1},
                                                 {2, 2, L"hwndobj_consult_special_page_2", 2}}) {}
    CMainHtmlView* FirstView() const { return ViewAt(0); }
    CMainHtmlView* SecondView() const { return ViewAt(1); }

private:
    int m_spare = 0;
};

class CDlgLiveNews : public CHtmlPanel {
public:
    CDlgLiveNews() : CHtmlPanel(L"right_live_news_wnd", {{3, 3, L"hwndobj_consult_right_part", 0}}) {}
    CMainHtmlView* View() const { return ViewAt(0); }

private:
    int m_spare = 0;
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
