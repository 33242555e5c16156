#pragma once
// The proxy settings dialog, opened from the login dialog: edits the [proxy] section of the
// system configuration, which every later login reads to reach the quote server through an HTTP
// CONNECT, SOCKS4 or SOCKS5 proxy.
#include "CDialog.h"
#include "quorguibase.h"

class CDlgLoginSet : public CDialog {
public:
    enum { IDD = 328 };
    explicit CDlgLoginSet(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Saves the fields into [proxy]; false, with a prompt and nothing written, when a value does
    // not fit what the connection can carry (host, user, password up to 63 bytes; port 1-65535).
    bool Save();

protected:
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelButton(SkinPlugin* control, int, int);
    LRESULT OnUseProxy(SkinPlugin* control, int state, int);
    LRESULT OnOkButton(SkinPlugin* control, int, int);
    void EnableFields(bool enable);
    static const SkinEventRow<CDlgLoginSet> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};
