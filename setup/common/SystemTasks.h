#pragma once
// Small system tasks of the installation programs: running-program check, starting a program,
// shell shortcuts.
#include <windows.h>

#include <string>
#include <vector>

// Programs that must not run while the product is installed or removed.
extern const wchar_t* const kProductPrograms[];   // "corvane.exe", "quorDataDownload.exe", null

// Whether a process runs whose executable name equals one of `names` (null-terminated list),
// compared without regard to case.
bool IsAnyProgramRunning(const wchar_t* const* names);

// Starts `folder\file` with `arguments`, the program's path quoted on the command line (a
// folder with spaces must not let Windows pick "C:\Program.exe"), in `folder`. No wait.
bool StartProgram(const std::wstring& folder, const std::wstring& file, const std::wstring& arguments = L"");

struct ShortcutSpec {
    std::wstring linkPath;       // ...\name.lnk
    std::wstring target;
    std::wstring arguments;
    std::wstring description;
    std::wstring workingFolder;
    WORD hotKey = 0;
};
// Creates or replaces a shell shortcut (IShellLinkW, IPersistFile::Save). COM is initialised
// around the call on this thread.
bool CreateShortcut(const ShortcutSpec& spec);
