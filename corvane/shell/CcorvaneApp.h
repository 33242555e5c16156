#pragma once
// The application object of corvane.exe: keeps one running instance, prepares the home folder
// and the configuration paths, loads the skin, runs the login dialog and only after a successful
// login opens the main frame (CMainFrame.h). Its exit releases the skin.
#include <functional>
#include <string>

#include "CWinApp.h"
#include "quorguibase.h"
#include "unique_handle.h"

class CcorvaneApp : public CWinApp {
public:
    CcorvaneApp();
    BOOL InitInstance() override;
    int ExitInstance() override;
    // The skin every skinned window attaches to (null when fskin\config.xml did not load).
    HSKINSTYLE GetSkinStyle() const;

private:
    quor::unique_kernel m_instance;   // the single-instance semaphore, held until the process ends
    HSKINSTYLE m_skinStyle = nullptr;
};

// The executable's name: the single-instance semaphore and the main frame's window property
// carry it.
extern const wchar_t kProgramName[];

// Start-up steps, one function each so that tests can run them.

enum class InstanceCheck { kFirst, kEndQuietly, kGoOn };
// Creates the named semaphore. When it existed already: with no main frame of the other
// instance up (it is still at its login dialog) kEndQuietly; otherwise asks whether to close it
// and start anew: OK terminates it (exit code 4; a failure is reported) and goes on, cancel
// brings it to the front and ends this one. `semaphore` keeps the handle when going on.
InstanceCheck checkSingleInstance(const wchar_t* name, quor::unique_kernel& semaphore);
// The top-level window that carries the property `name` with value 1 (another instance's main
// frame), or null.
HWND findRunningMainFrame(const wchar_t* name);
// __main_home__ := `home` (ending in a backslash); makes it the current folder; creates config,
// cache, update, data, cache\market and cache\minute; sets the log folder and the paths of the
// system configuration and of urllist.conf.
void prepareHome(const std::wstring& home);
// The skin of <home>fskin\config.xml. When it cannot be loaded the reason (the file at fault and
// its line) is logged and handed to `tell` for a plain message box, and null is returned.
HSKINSTYLE loadProgramSkin(const std::wstring& home, const std::function<void(const std::wstring&)>& tell);
// The folder of the running program, with a trailing backslash.
std::wstring programFolder();
// Registers the window class "corvaneWnd".
bool registerCorvaneWindowClass(HINSTANCE instance);
