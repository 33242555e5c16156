#pragma once
// The list of what an unpacking put into a folder, kept in that folder as "installed_files.txt"
// (UTF-8, one relative path a line, folders ending in "\"). The uninstaller removes exactly what
// it lists, so files the user made beside them (settings, caches, logs) stay unless the user
// asks for them to go; its presence also marks a folder as one this product installed.
#include <string>
#include <vector>

extern const wchar_t kManifestName[];   // "installed_files.txt"

std::vector<std::wstring> ReadManifest(const std::wstring& folder);
// Writes the union of what the folder's list held and `entries`, through a temporary file
// renamed over the old list, so an interrupted write never loses the earlier list.
bool MergeManifest(const std::wstring& folder, const std::vector<std::wstring>& entries);
bool HasManifest(const std::wstring& folder);
