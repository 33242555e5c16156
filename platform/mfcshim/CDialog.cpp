/*
 * Creates a window from a dialog template and runs it modeless or under a message loop of its own.
 * Create and DoModal both go through CreateFromTemplate, which binds the window to the object
 * during creation, so AfxDlgProc can already find the object when WM_INITDIALOG arrives. DoModal
 * then pumps messages until modalDone_ is set, which OnOK and OnCancel reach through EndDialog.
 * modal_ tells EndDialog which kind of dialog it is ending.
 */
#include "CDialog.h"

#include "CDynLinkLibrary.h"
#include "CWinApp.h"
#include "Internal.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() noexcept = default;
// The id travels inside the pointer value, so m_lpszTemplateName may hold a small integer and must
// not be read as text without checking.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) noexcept
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}
// The name is kept as a pointer, not copied: the text has to live until the dialog is created.
CDialog::CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd) noexcept
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}
CDialog::~CDialog() = default;

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    CWnd* p = CWnd::FromHandlePermanent(hWnd);
    // TRUE lets Windows give the focus to the first control; an OnInitDialog that sets the focus
    // itself returns FALSE.
    if (!p || !p->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
    try {
        return static_cast<CDialog*>(p)->OnInitDialog();
    } catch (...) {
        // A C++ exception must not pass through the system code that called this procedure.
        return TRUE;
    }
}

HWND CDialog::CreateFromTemplate(LPCWSTR name, HWND owner) {
    // One object holds one window at a time, so a second creation fails while the first window
    // exists.
    if (m_hWnd || !name) return nullptr;
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC res = module ? ::FindResourceW(module, name, RT_DIALOG) : nullptr;
    HGLOBAL loaded = res ? ::LoadResource(module, res) : nullptr;
    auto* tmpl = loaded ? static_cast<LPCDLGTEMPLATEW>(::LockResource(loaded)) : nullptr;
    if (!tmpl) return nullptr;
    AfxInitCommonControls();
    mfcshim::HookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamW(module, tmpl, owner, AfxDlgProc, 0);
    // The hook comes off before the result is looked at, so a failed creation does not leave it
    // waiting for an unrelated window.
    bool bound = mfcshim::UnhookWindowCreate();
    if (h && !bound) {
        // Not seen at creation (should not happen): bind now, and initialise by hand.
        if (!SubclassWindow(h)) {
            ::DestroyWindow(h);
            return nullptr;
        }
        // WM_INITDIALOG has already passed, at a time when AfxDlgProc could find no object for the
        // window.
        OnInitDialog();
    }
    return h;
}

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    // A null parent keeps the one given to the constructor.
    if (pParentWnd) m_pParentWnd = pParentWnd;
    modal_ = false;
    return CreateFromTemplate(lpszTemplateName, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDHelp = nIDTemplate;
    return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

INT_PTR CDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    // Disabling a child window alone would leave the rest of its frame open to input, so the
    // top-level window is taken.
    if (owner) owner = ::GetAncestor(owner, GA_ROOT);
    // An owner that is already disabled, say by an outer modal dialog, must still be disabled when
    // this one ends.
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);

    // Reset before creation, because OnInitDialog runs inside CreateFromTemplate and may already
    // call EndDialog. In that case modalDone_ is true on return, the window is not shown and the
    // loop is skipped.
    modal_ = true;
    modalDone_ = false;
    modalResult_ = -1;
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    HWND h = CreateFromTemplate(m_lpszTemplateName, owner);
    if (h) {
        if (!modalDone_) ::ShowWindow(h, SW_SHOWNORMAL);
        MSG quit{};
        // The loop ends on EndDialog, when the window goes away under us, or on WM_QUIT.
        while (!modalDone_ && m_hWnd == h) {
            if (!AfxPumpMessage(&quit)) {
                ::PostQuitMessage(static_cast<int>(quit.wParam));
                modalResult_ = -1;
                break;
            }
        }
    }
    // Hidden before the owner comes back, so the owner is activated cleanly.
    if (owner && m_hWnd == h && h) {
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Done before the dialog is destroyed: with the owner still disabled, Windows would activate
    // some other window.
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (owner && ::GetActiveWindow() == h) ::SetActiveWindow(owner);
    if (m_hWnd == h && h) DestroyWindow();
    modal_ = false;
    return modalResult_;
}

void CDialog::EndDialog(int nResult) {
    if (modal_) {
        // The result is stored before the flag, so a loop on another thread that sees modalDone_
        // also reads the new value. The window is left to DoModal, since it can be destroyed only
        // by the thread that created it.
        modalResult_ = nResult;
        modalDone_ = true;
        if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);   // wakes the loop if called from elsewhere
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, nResult);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
    if (!m_hWnd || (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))) return FALSE;
    // TRUE means IsDialogMessageW has already translated and dispatched the key, so the caller
    // must not dispatch it again.
    return ::IsDialogMessageW(m_hWnd, pMsg);
}
