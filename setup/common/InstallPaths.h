#pragma once
// Folders of the installation programs: where things go, creating them, and deleting them
// without ever reaching outside what was installed.
#include <windows.h>

#include <string>

// Name of the kit folder under the user's application-data folder, and of the dedicated
// sub-folder every installation lives in.
extern const wchar_t kKitFolderName[];        // "corvane"
extern const wchar_t kProgramFile[];          // "corvane.exe"

// A shell folder (CSIDL_*) without a trailing separator; "" when the system has none.
std::wstring ShellFolder(int csidl);
// <application data>\corvane
std::wstring DefaultKitFolder();

// Creates the folder and every missing parent. The path must be absolute with a drive
// ("X:\..."); false when a folder cannot be created or the path has no drive part.
bool CreateFolderChain(const std::wstring& path);

// Creates `relative` ("a\b", may be empty) below `base` (which must exist or be creatable).
// A folder on the way that exists as a file or as a reparse point (junction, symbolic link)
// is refused, so nothing is written through a link out of the base folder.
bool CreateFoldersBelow(const std::wstring& base, const std::wstring& relative);

bool IsReparsePoint(const std::wstring& path);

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

// "folder\name" with exactly one separator between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
