#pragma once
// Folders of the installation programs: where things go and deleting them without ever reaching
// outside what was installed (creating them: Folders.h).
#include <windows.h>

#include <string>

#include "Folders.h"

// Name of the kit folder under the user's application-data folder, and of the dedicated
// sub-folder every installation lives in.
extern const wchar_t kKitFolderName[];        // "corvane"
extern const wchar_t kProgramFile[];          // "corvane.exe"

// A shell folder (CSIDL_*) without a trailing separator; "" when the system has none.
std::wstring ShellFolder(int csidl);
// <application data>\corvane
std::wstring DefaultKitFolder();

// The install folder for a folder the user chose: trailing separators removed, and "\corvane"
// appended unless the chosen folder is itself named "corvane", so the product always lives in
// a folder of its own and never mixes with (or takes with it at uninstall) the user's files.
std::wstring InstallFolderFromChoice(const std::wstring& chosen);

// A folder that must never be deleted whole: a drive root, a share root, the Windows and
// system folders, the program-files folders, the user's profile and its well-known folders,
// and every folder above one of them. Relative paths count as protected.
bool IsProtectedFolder(const std::wstring& path);

// Deletes a folder and everything in it. Reparse points are removed as links, never walked
// through. Read-only files are made writable first. Returns false when anything stayed.
bool DeleteTree(const std::wstring& folder);

// Removes `path` when it is an empty folder; false otherwise.
bool RemoveEmptyFolder(const std::wstring& path);
