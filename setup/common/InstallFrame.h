#pragma once
// The window design the installer and the uninstaller share: one skinned frame of class
// "installWnd" showing the skin window "install_mainframe", whose page layouts are switched by
// hiding one and showing the next, with a progress bar and its percentage text.
#include "mfcshim.h"
#include "quorguibase.h"

#include <functional>

enum InstallPage {
    PAGE_FIRST = 0,        // agreement, one-key or custom installation
    PAGE_CHOOSE = 1,       // folder and desktop shortcut
    PAGE_COVERAGE = 2,     // installed before: reinstall
    PAGE_UNINSTALL = 3,    // confirm removal, optionally with the user's data
    PAGE_PROCESS = 4,      // progress
    PAGE_FINISH = 5,       // removal finished
    PAGE_COUNT = 6,
};

extern const wchar_t kInstallWindowClass[];   // "installWnd"
extern const wchar_t kInstallSkinWindow[];    // "install_mainframe"
extern const wchar_t kInstallSkinFile[];      // "corvane_install_skin\config.xml"
extern const wchar_t kPageLayouts[PAGE_COUNT][40];

// Registers the window class "installWnd" (redraw on size, double clicks, arrow cursor).
bool RegisterInstallWindowClass(HINSTANCE instance);
// Loads the install skin from the folder of the running program.
HSKINSTYLE LoadInstallSkin();

class CInstallFrame : public CFrameWnd {
public:
    CInstallFrame();

    // The skin every install frame attaches (set once by the application).
    static void SetSkin(HSKINSTYLE skin);
    static HSKINSTYLE Skin();
    // Where messages for the user go; a message box owned by the frame unless replaced
    // (tests record them instead of blocking on a modal box).
    static void SetMessageSink(std::function<void(HWND, const wchar_t*)> sink);

    int CurrentPage() const { return m_nPage; }
    void ShowPage(int page);
    // Progress bar position and "完成：N%" text, both redrawn at once.
    void SetProgress(int percent);

    SkinPlugin* Control(const wchar_t* name) const;
    void SetControlText(const wchar_t* name, const wchar_t* text);
    void SetControlDisabled(const wchar_t* name, bool disabled);
    bool IsChecked(const wchar_t* name) const;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

protected:
    void Tell(const wchar_t* text);
    // The text of the process page's heading for the installer or the uninstaller.
    virtual const wchar_t* ProcessHeading() const = 0;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    int m_nPage = -1;
    DECLARE_MESSAGE_MAP()
};

// The application object of both programs: registers the window class, loads the install skin
// from the program's folder, creates the frame from resource 128 and releases the skin at exit.
class CInstallApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
protected:
    virtual CInstallFrame* CreateFrame() = 0;
    // Shown when the skin cannot be loaded (the program then ends).
    virtual const wchar_t* MissingSkinText() const = 0;
private:
    HSKINSTYLE m_skin = nullptr;
};
