/*
 * Runs one installation on a worker thread: kit files out of the resources, unpacking, shortcuts,
 * uninstall entry. Prepare fills the folders and Start launches Work, which reads them without a
 * lock, so they must not change while it runs. The two sides share the running_ flag, polled
 * between steps, and the stop_ event, which cuts a retry wait short. Results go back as posted
 * messages, so the window's thread can wait in Stop without blocking the worker.
 */
#include "CInstaller.h"

#include <shlobj.h>

#include "InstallPaths.h"
#include "KitUnpack.h"
#include "SystemTasks.h"

namespace {
const wchar_t kDefaultInstallPath[] = L"C:\\Program Files\\corvane";
// The index is also the offset from the first resource id: 130 + 0 is the archive, 130 + 1 the
// uninstaller, so the order must match the ids.
const wchar_t* const kKitFileNames[2] = {L"corvane_install.zip", L"uninstall.exe"};
const wchar_t kUninstallShortcutPrefix[] = L"卸载";
// Ctrl+Shift+R starts the program from its shortcuts.
const WORD kProgramHotKey = 0x0352;
// A kit file another program holds open gets a few more chances before the run fails.
const int kCreateTries = 10;
const DWORD kRetryWaitMs = 300;

void CopyPath(wchar_t* out, const std::wstring& in) {
    lstrcpynW(out, in.c_str(), MAX_PATH);
}
}  // namespace

// A manual-reset event stays set once Stop signals it, so later waits return at once until Start
// resets it.
CInstaller::CInstaller() : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    lstrcpynW(installPath_, kDefaultInstallPath, MAX_PATH);
    registry_ = MachinePlace();
}

CInstaller::~CInstaller() { Stop(); }

void CInstaller::SetFolders(const std::wstring& desktop, const std::wstring& programs, const std::wstring& kit) {
    CopyPath(desktopFolder_, desktop);
    CopyPath(programsFolder_, programs);
    CopyPath(kitFolder_, kit);
    foldersGiven_ = true;
}

void CInstaller::Prepare(HWND notify, const wchar_t* installPath) {
    notify_ = notify;
    firstResource_ = IDR_PRODUCT_ARCHIVE;
    // An empty path, or one of MAX_PATH characters or more, leaves the current path in place
    // instead of a cut one.
    if (installPath && *installPath && wcslen(installPath) < MAX_PATH) lstrcpynW(installPath_, installPath, MAX_PATH);
    if (!foldersGiven_) {
        CopyPath(desktopFolder_, ShellFolder(CSIDL_DESKTOPDIRECTORY));
        CopyPath(programsFolder_, ShellFolder(CSIDL_PROGRAMS));
        CopyPath(kitFolder_, DefaultKitFolder());
    }
    CreateFolderChain(kitFolder_);
}

bool CInstaller::Start() {
    // The handle outlives the thread's end, so a finished run also needs Stop before the next
    // Start.
    if (worker_) return false;
    running_ = 1;
    ::ResetEvent(stop_.get());
    worker_.reset(::CreateThread(nullptr, 0, WorkerProc, this, 0, nullptr));
    return worker_.valid();
}

void CInstaller::Stop() {
    // The flag falls before the event is set, so a worker woken from its wait already sees that it
    // must end.
    running_ = 0;
    if (stop_) ::SetEvent(stop_.get());
    if (worker_) {
        ::WaitForSingleObject(worker_.get(), INFINITE);
        worker_.reset();
    }
}

DWORD WINAPI CInstaller::WorkerProc(void* self) {
    return (DWORD)static_cast<CInstaller*>(self)->Work();
}

void CInstaller::Post(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (notify_) ::PostMessageW(notify_, msg, wParam, lParam);
}

bool CInstaller::WriteKitFiles(LPARAM* failure) {
    HMODULE module = resources_ ? resources_ : ::GetModuleHandleW(nullptr);
    for (int i = 0; i < 2 && Running(); ++i) {
        std::wstring path = JoinPath(kitFolder_, kKitFileNames[i]);
        ResourceWrite result = ResourceWrite::CannotCreate;
        // Only CannotCreate is tried again; ten rounds with a wait of 300 ms make about 3 seconds
        // for a file.
        for (int attempt = 0; attempt < kCreateTries && Running(); ++attempt) {
            result = WriteResourceToFile(module, firstResource_ + i, path);
            if (result != ResourceWrite::CannotCreate) break;
            ::WaitForSingleObject(stop_.get(), kRetryWaitMs);
        }
        // A stop leaves *failure at INSTALL_OK, which tells Work to end without a message.
        if (!Running()) return false;
        if (result == ResourceWrite::Missing) {
            *failure = INSTALL_E_RESOURCE;
            return false;
        }
        if (result != ResourceWrite::Ok) {
            *failure = INSTALL_E_KIT_WRITE;
            return false;
        }
    }
    return Running();
}

void CInstaller::CreateShortcuts() {
    std::wstring program = JoinPath(installPath_, kProgramFile);
    std::wstring name = kProductName;
    if (desktopShortcut_ && desktopFolder_[0]) {
        CreateFolderChain(desktopFolder_);
        CreateShortcut({JoinPath(desktopFolder_, name + L".lnk"), program, L"", name, installPath_, kProgramHotKey});
    }
    if (!programsFolder_[0]) return;
    std::wstring menu = JoinPath(programsFolder_, name);
    CreateFolderChain(menu);
    CreateShortcut({JoinPath(menu, name + L".lnk"), program, L"", name, installPath_, kProgramHotKey});
    // The uninstaller lives in the kit folder, which stays when the install folder goes. It
    // gets no hot key: a key press must never start a removal.
    std::wstring uninstallName = kUninstallShortcutPrefix + name;
    CreateShortcut({JoinPath(menu, uninstallName + L".lnk"), JoinPath(kitFolder_, L"uninstall.exe"),
                    L"--uninstall", uninstallName, kitFolder_, 0});
}

// The order of the tests ranks the causes: with one refused entry and one failed file the answer
// is INSTALL_E_ARCHIVE_ENTRIES.
LPARAM installFailureOf(const UnpackReport& report) {
    if (!report.opened) return INSTALL_E_ARCHIVE;
    if (!report.refused.empty()) return INSTALL_E_ARCHIVE_ENTRIES;
    if (!report.failed.empty()) return INSTALL_E_FILES;
    return INSTALL_OK;
}

int CInstaller::Work() {
    Post(WM_INSTALL_PROGRESS, 0);
    LPARAM failure = INSTALL_OK;
    if (!WriteKitFiles(&failure)) {
        if (failure != INSTALL_OK) Post(WM_INSTALL_FINISHED, 0, failure);
        return 0;
    }
    Post(WM_INSTALL_PROGRESS, 30);

    if (!CreateFolderChain(installPath_)) {
        Post(WM_INSTALL_FINISHED, 0, INSTALL_E_FILES);
        return 0;
    }
    UnpackReport report = UnpackArchive(JoinPath(kitFolder_, kKitFileNames[0]), installPath_, &running_);
    // After a stop there are no shortcuts, no uninstall entry and no final message.
    if (!Running()) return 0;
    failure = installFailureOf(report);
    Post(WM_INSTALL_PROGRESS, 80);

    Post(WM_INSTALL_PROGRESS, 90);
    // Shortcuts and the uninstall entry are written even after a partial unpacking, so what
    // did land can be removed again from the list of programs.
    CreateShortcuts();
    WriteUninstallEntry(registry_, kitFolder_, installPath_);
    // 100 is sent after a partial unpacking too; the message after it tells success from failure.
    Post(WM_INSTALL_PROGRESS, 100);
    Post(WM_INSTALL_FINISHED, failure == INSTALL_OK ? 1 : 0, failure);
    return failure == INSTALL_OK ? 1 : 0;
}
