#pragma once
// uninstall's frame: the same skinned window design as the installer, opening on the removal
// page. The removal runs on the UI thread and always ends on the finish page once started.
#include <functional>

#include "InstallFrame.h"
#include "ProductRemoval.h"

class CMainFrame : public CInstallFrame {
public:
    CMainFrame();
    // Where the removal plan comes from (the registry and the user's folders unless replaced).
    static void SetPlanSource(std::function<UninstallPlan()> source);
    int ClearUserData() const { return m_nClearUserData; }

protected:
    const wchar_t* ProcessHeading() const override { return L"正在卸载..."; }
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnQuit(SkinPlugin*, int, int);
    LRESULT OnClearUserData(SkinPlugin*, int, int);
    LRESULT OnUninstall(SkinPlugin*, int, int);
    static const SkinEventRow<CMainFrame> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    int m_nClearUserData = 0;
    bool m_removing = false;
    wchar_t m_installPath[MAX_PATH] = {};
    wchar_t m_kitFolder[MAX_PATH] = {};
    wchar_t m_appName[MAX_PATH] = {};
};
