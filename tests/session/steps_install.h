// The steps of the user's session around the installation: the installer and the uninstaller
// started while the terminal runs, and, once it has ended, the product removed keeping the
// user's data, installed again over it, and removed with it.
#pragma once
#include <string>

#include "session_kit.h"

// The capture tool's save dialog cancelled: the tool ends and writes no file.
void CaptureSaveCancelled(Session& s);

// corvane_setup.exe (`setupProgram`) and then the uninstaller of the system's list of programs,
// each started while the terminal runs: each says the terminal has to end first and ends
// itself, having installed or removed nothing.
void InstallerAndUninstallerWaitForTheTerminal(Session& s, const std::wstring& setupProgram);

// The terminal has ended: the uninstaller without "clear user data" takes the program's files
// and leaves every file the user and the terminal made in the install folder.
void UninstallKeepsTheUsersData(Session& s);

// Installed again over the kept data, which the installation leaves as it was; then the
// uninstaller with "clear user data" takes the whole install folder.
void InstallAgainThenUninstallWithTheUsersData(Session& s, const std::wstring& setupProgram);
