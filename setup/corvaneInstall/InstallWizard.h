#pragma once
// corvaneInstall's frame: the skinned install wizard. It opens on the first page (or, after an
// earlier installation, on the reinstall page with the stored folder), lets the user accept
// the agreement and install at once or into a chosen folder, then runs the install worker and
// shows its progress. A failed installation is reported and the window can be closed again.
#include <memory>

#include "CInstaller.h"
#include "InstallFrame.h"

class CMainFrame : public CInstallFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    const wchar_t* InstallPath() const { return m_installPath; }
    int ShownProgress() const { return m_nShownProgress; }
    CInstaller& Installer() { return *m_installer; }
    bool Installing() const { return m_installing; }

    // Where the registry entries go: the machine's when this process may write them, else the
    // current user's. Tests point it at a private key before creating the window.
    static void SetRegistryPlaces(const std::vector<RegistryPlace>& places);

protected:
    const wchar_t* ProcessHeading() const override { return L"正在安装..."; }
    // Called when the installation has finished well: starts the program and ends this one.
    virtual void OnInstalled();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnInstallProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnInstallFinished(WPARAM wParam, LPARAM lParam);

    LRESULT OnCloseClicked(SkinPlugin*, int, int);
    LRESULT OnAgreementChecked(SkinPlugin*, int, int);
    LRESULT OnShowAgreement(SkinPlugin*, int, int);
    LRESULT OnOneKeyInstall(SkinPlugin*, int, int);
    LRESULT OnCustom(SkinPlugin*, int, int);
    LRESULT OnBrowse(SkinPlugin*, int, int);
    LRESULT OnCustomInstall(SkinPlugin*, int, int);
    LRESULT OnReturn(SkinPlugin*, int, int);
    LRESULT OnReinstall(SkinPlugin*, int, int);
    LRESULT OnShortcutChecked(SkinPlugin*, int, int);
    static const SkinEventRow<CMainFrame> kSkinEvents[];

    DECLARE_MESSAGE_MAP()

private:
    bool ProgramsAreRunning();
    // Creates the folder and starts the worker; false (with a message) when it cannot.
    bool BeginInstall(const std::wstring& folder);
    void ShowInstallPath();

    wchar_t m_installPath[MAX_PATH];
    int m_nShownProgress = 0;
    bool m_installing = false;
    std::unique_ptr<CInstaller> m_installer;
    RegistryPlace m_registry;
};
