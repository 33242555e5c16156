#pragma once
// Paths and folder creation for the installation programs, below both the archive reader and the
// install core: joining paths, and creating folders without following a link out of the base.
#include <windows.h>

#include <string>

// "folder\name" with exactly one separator between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// Creates the folder and every missing parent. The path must be absolute with a drive
// ("X:\..."); false when a folder cannot be created or the path has no drive part.
bool CreateFolderChain(const std::wstring& path);

// Creates `relative` ("a\b", may be empty) below `base` (which must exist or be creatable).
// A folder on the way that exists as a file or as a reparse point (junction, symbolic link)
// is refused, so nothing is written through a link out of the base folder.
bool CreateFoldersBelow(const std::wstring& base, const std::wstring& relative);

bool IsReparsePoint(const std::wstring& path);
