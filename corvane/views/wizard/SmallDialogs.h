#pragma once
// The main frame's small skinned windows: the close prompt (tray or exit, remembered), the
// desktop tip, the about dialog and the hot-key help. Their content and look are the skin's.
//   CDlgClose          template 321, modal: asks what closing the main window does;
//   CDlgAboutUs        template 319, modal;
//   CDlgSensitiveHelp  template 325, modal;
//   CDlgDeskTip        a popup window the frame creates (CreateTip) and that closes itself.
#include "CDialog.h"
#include "CWnd.h"
#include "WorkspaceFrame.h"   // the close settings bremind and bTray
#include "quorguibase.h"
#include "wizard_resource.h"


class CDlgClose : public CDialog {
public:
    enum { IDD = IDD_CLOSE_PROMPT };
    explicit CDlgClose(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;

protected:
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnConfirm(SkinPlugin*, int, int);
    LRESULT OnCancelButton(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgClose> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};

// The about and hot-key help dialogs: a layout, a close button, Escape closes.
class CSkinnedInfoDlg : public CDialog {
public:
    CSkinnedInfoDlg(UINT templateId, const wchar_t* layout, CWnd* parent) : CDialog(templateId, parent), m_layout(layout) {}
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseButton(SkinPlugin*, int, int);
    static const SkinEventRow<CSkinnedInfoDlg> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    const wchar_t* m_layout;
};

class CDlgAboutUs : public CSkinnedInfoDlg {
public:
    enum { IDD = IDD_ABOUT_US };
    explicit CDlgAboutUs(CWnd* parent = nullptr) : CSkinnedInfoDlg(IDD, L"dlg_about_us_wnd", parent) {}
};

class CDlgSensitiveHelp : public CSkinnedInfoDlg {
public:
    enum { IDD = IDD_SENSITIVE_HELP };
    explicit CDlgSensitiveHelp(CWnd* parent = nullptr) : CSkinnedInfoDlg(IDD, L"dlg_sensitive_help", parent) {}
};

class CDlgDeskTip : public CWnd {
public:
    // A tool popup owned by `owner`, placed at the bottom right of the work area and shown
    // without taking the activation. False when it cannot be made.
    BOOL CreateTip(HWND owner);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseButton(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgDeskTip> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};
