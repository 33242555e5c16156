#pragma once
// The program's skinned message box: a title, a message, and either one closing button or OK
// and cancel. Callers set the message (and, for a question, the confirm flag), run it modally
// and read IDOK or IDCANCEL.
#include <string>

#include "CDialog.h"
#include "quorguibase.h"

class CPromptDlg : public CDialog {
public:
    enum { IDD = 322 };
    // Messages longer than this go into the control for long messages.
    static constexpr size_t kShortMessageChars = 17;

    explicit CPromptDlg(CWnd* pParent = nullptr);
    ~CPromptDlg() override;

    std::wstring m_message;
    wchar_t m_title[64] = L"系统提示";
    int m_confirm = 0;   // 1: OK and cancel

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseButton(SkinPlugin* control, int, int);
    LRESULT OnOkButton(SkinPlugin* control, int, int);
    static const SkinEventRow<CPromptDlg> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};

// Runs a prompt owned by `owner` on the thread of `owner`, from any thread: IDOK or IDCANCEL
// (IDCANCEL also when it cannot be shown). A caller on another thread waits while the owner's
// thread shows it, which must be pumping messages.
int showPrompt(HWND owner, const std::wstring& message, bool confirm);
