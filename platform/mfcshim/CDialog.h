#pragma once
// CDialog: a dialog from a dialog template resource (found through the resource chain).
//
// DoModal creates the dialog modeless, disables its owner and runs its own message loop (so
// PreTranslateMessage of the application and of the dialog see every message, and IsDialogMessage
// gives Tab, Enter and Esc their dialog meaning) until EndDialog; it returns the EndDialog
// value, or -1 when the template is missing, the dialog could not be created, or WM_QUIT
// arrived (which is posted again for the outer loop). Create makes a modeless dialog.
//
// IDOK runs OnOK (UpdateData(TRUE), then EndDialog(IDOK) only when the data is valid), IDCANCEL
// runs OnCancel (EndDialog(IDCANCEL)); WM_INITDIALOG runs OnInitDialog (UpdateData(FALSE)).
//
// DoModal on a worker thread (the login worker's prompts): the dialog belongs to the thread that
// runs DoModal, and its loop runs there; the owner may be a window of the UI thread. The owner is
// disabled and enabled again across threads, which sends it messages: the owner's thread must
// keep pumping while the prompt runs (never wait for the worker without pumping). The worker's
// loop never calls the owner's objects (pre-translation stops at the first window of another
// thread). EndDialog may come from any thread.
#include <atomic>

#include "CWnd.h"

class MFCSHIM_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() noexcept;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) noexcept;
    explicit CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr) noexcept;
    ~CDialog() override;

    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LPCWSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    HWND CreateFromTemplate(LPCWSTR name, HWND owner);
    bool modal_ = false;
    std::atomic<bool> modalDone_{false};
    std::atomic<INT_PTR> modalResult_{-1};
};

// The dialog procedure of every CDialog: WM_INITDIALOG -> OnInitDialog.
MFCSHIM_API INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
