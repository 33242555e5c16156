#pragma once
// CInstaller: the work of one installation, on a thread of its own, while the wizard shows the
// progress. It writes the product archive and the uninstaller from the installer's resources
// into the kit folder, unpacks the archive into the install folder, creates the shortcuts,
// registers the product in the system's list of programs and tells the wizard how it went.
//
// Messages to the notify window (numbers in quormessages.h):
//   WM_INSTALL_PROGRESS: wParam the percent reached (0, 30, 80, 90, 100).
//   WM_INSTALL_FINISHED: wParam 1 when everything is in place, 0 when the installation failed
//     or is incomplete; lParam then an InstallFailure.
// Exactly one WM_INSTALL_FINISHED ends every started run, unless the run was stopped.
#include <windows.h>

#include <atomic>
#include <string>

#include "ProductRegistry.h"
#include "quormessages.h"
#include "unique_handle.h"

enum InstallFailure : LPARAM {
    INSTALL_OK = 0,
    INSTALL_E_RESOURCE = 1,      // the program carries no product archive or uninstaller
    INSTALL_E_KIT_WRITE = 2,     // the kit folder cannot be written
    INSTALL_E_ARCHIVE = 3,       // the product archive cannot be opened
    INSTALL_E_FILES = 4,         // some files could not be written (in use, no rights)
    INSTALL_E_ARCHIVE_ENTRIES = 5,   // the archive holds entries it cannot give: unsafe names, damage
};

struct UnpackReport;
// How an unpacking ended for the user: the archive not opened, entries the archive itself
// spoils, files the folder would not take, or INSTALL_OK.
LPARAM installFailureOf(const UnpackReport& report);

// Resource ids (type "CUSTOM") in the installer program.
enum : int { IDR_PRODUCT_ARCHIVE = 130, IDR_UNINSTALLER = 131 };

class CInstaller {
public:
    CInstaller();
    // Stops the worker and waits for it.
    ~CInstaller();
    CInstaller(const CInstaller&) = delete;
    CInstaller& operator=(const CInstaller&) = delete;

    // Stores the window and the install path (an empty text keeps the default), fills the
    // shell folders and the kit folder (unless set before) and creates the kit folder.
    void Prepare(HWND notify, const wchar_t* installPath);
    // Starts the worker thread; false when one runs already or the thread cannot start.
    bool Start();
    // Asks the worker to stop and waits for it.
    void Stop();

    void SetDesktopShortcut(int wanted) { desktopShortcut_ = wanted ? 1 : 0; }
    int DesktopShortcut() const { return desktopShortcut_; }
    const wchar_t* InstallPath() const { return installPath_; }
    const wchar_t* KitFolder() const { return kitFolder_; }

    // Where resources, shell folders and registry entries come from and go to; the program
    // uses the defaults, tests point them at private places.
    void SetResourceModule(HMODULE module) { resources_ = module; }
    void SetFolders(const std::wstring& desktop, const std::wstring& programs, const std::wstring& kit);
    void SetRegistryPlace(const RegistryPlace& place) { registry_ = place; }
    const RegistryPlace& Registry() const { return registry_; }

private:
    static DWORD WINAPI WorkerProc(void* self);
    // The worker procedure: 1 when everything was done, 0 otherwise.
    int Work();
    bool WriteKitFiles(LPARAM* failure);
    void CreateShortcuts();
    void Post(UINT msg, WPARAM wParam, LPARAM lParam = 0);
    bool Running() const { return running_.load() != 0; }

    int desktopShortcut_ = 1;
    wchar_t installPath_[MAX_PATH];
    wchar_t desktopFolder_[MAX_PATH] = {};
    wchar_t programsFolder_[MAX_PATH] = {};
    wchar_t kitFolder_[MAX_PATH] = {};
    int firstResource_ = 0;
    std::atomic<int> running_{1};
    quor::unique_thread worker_;
    quor::unique_event stop_;
    HWND notify_ = nullptr;
    HMODULE resources_ = nullptr;
    bool foldersGiven_ = false;
    RegistryPlace registry_;
};
