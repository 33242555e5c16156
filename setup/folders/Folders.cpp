/*
 * Joins paths and creates missing folders one level at a time, from the top down.
 * CreateFolderChain passes through links, while CreateFoldersBelow uses it only for a missing base
 * and refuses a link at the levels below. Both take either slash as a separator and skip empty
 * parts.
 */
#include "Folders.h"

namespace {
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
}  // namespace

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    std::wstring joined = folder;
    while (!joined.empty() && IsSeparator(joined.back())) joined.pop_back();
    // `C:\` and `\a` become `C:` and `a`, joined as `C:\a`; an empty name leaves a trailing
    // backslash.
    joined += L'\\';
    size_t start = 0;
    while (start < name.size() && IsSeparator(name[start])) ++start;
    return joined + name.substr(start);
}

bool IsReparsePoint(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool CreateFolderChain(const std::wstring& path) {
    if (path.size() < 3 || path[1] != L':' || !IsSeparator(path[2]) || path.size() >= MAX_PATH) return false;
    size_t at = 3;
    while (at <= path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end > at) {
            std::wstring prefix = path.substr(0, end);
            DWORD attributes = ::GetFileAttributesW(prefix.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                // Another process may create the folder after the query above, which is accepted
                // here.
                if (!::CreateDirectoryW(prefix.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
                    return false;
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return false;
            }
        }
        at = end + 1;
    }
    return true;
}

bool CreateFoldersBelow(const std::wstring& base, const std::wstring& relative) {
    std::wstring root = base;
    while (root.size() > 3 && IsSeparator(root.back())) root.pop_back();
    // Trimming stops at three characters because `C:` without its backslash means the current
    // folder of that drive.
    DWORD rootAttributes = ::GetFileAttributesW(root.c_str());
    if (rootAttributes == INVALID_FILE_ATTRIBUTES) {
        if (!CreateFolderChain(root)) return false;
    } else if (!(rootAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    std::wstring path = root;
    size_t at = 0;
    while (at < relative.size()) {
        size_t end = at;
        while (end < relative.size() && !IsSeparator(relative[end])) ++end;
        if (end > at) {
            path = JoinPath(path, relative.substr(at, end - at));
            DWORD attributes = ::GetFileAttributesW(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                // Here a folder that appears after the query is a failure, since it was never
                // checked for being a link.
                if (!::CreateDirectoryW(path.c_str(), nullptr)) return false;
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                return false;
            }
        }
        at = end + 1;
    }
    return true;
}
