// Folder and file housekeeping: creating folder paths, sizes, deleting and emptying folders,
// copying a tree. Walks never follow a junction or link out of their tree.
#include <windows.h>

#include <cwchar>
#include <string>

#include "quordatacache.h"
#include "unique_handle.h"

namespace {

// Creates, measures, empties, deletes and copies folder trees through the Win32 file calls. The
// walks share ForEachChild, which lists one folder and hands each entry to a callback; the
// callback decides whether to descend. Deletion recurses between RemoveEntry and
// quorDeleteDirectory, children before parent, while quorGetDirSize and CopyTree call themselves.
// The public functions first turn away empty paths, and those that delete whole trees also turn
// away roots.
bool IsEmpty(const wchar_t* s) { return !s || !s[0]; }

// Null, empty, or a root ("\\", "C:", "C:\\"): never the subject of a tree deletion.
bool IsEmptyOrRoot(const wchar_t* s) {
    if (IsEmpty(s)) return true;
    std::wstring p(s);
    while (!p.empty() && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
    // Trailing separators are already off, so "C:\" arrives here as "C:" and a lone backslash as
    // an empty string.
    return p.empty() || (p.size() == 2 && p[1] == L':');
}

bool IsDots(const wchar_t* name) {
    // The third character is tested so that a real name such as "..a" is not taken for the parent
    // entry.
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

std::wstring Child(const std::wstring& folder, const wchar_t* name) { return folder + L"\\" + name; }

// An empty path gives the same answer as a missing one, so callers need a single test.
DWORD Attributes(const wchar_t* path) { return IsEmpty(path) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path); }

// Calls visit(child path, find data) for every entry of the folder but "." and "..".
template <class Visit>
void ForEachChild(const std::wstring& folder, const wchar_t* pattern, Visit visit) {
    WIN32_FIND_DATAW fd;
    quor::unique_find find(FindFirstFileW((folder + L"\\" + pattern).c_str(), &fd));
    // A folder that cannot be listed is treated like one without entries: visit is not called and
    // no error is reported.
    if (!find) return;
    do {
        if (!IsDots(fd.cFileName)) visit(Child(folder, fd.cFileName), fd);
    } while (FindNextFileW(find.get(), &fd));
}

bool IsDirectory(const WIN32_FIND_DATAW& fd) { return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsLink(const WIN32_FIND_DATAW& fd) { return (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Removes one entry of a tree. A junction or link is removed itself and never entered, so a
// walk cannot reach outside its tree.
void RemoveEntry(const std::wstring& path, const WIN32_FIND_DATAW& fd) {
    if (IsDirectory(fd)) {
        if (IsLink(fd)) RemoveDirectoryW(path.c_str());
        else quorDeleteDirectory(path.c_str());
    } else {
        // The result is not checked here; a file that stays makes the RemoveDirectoryW of its
        // parent fail, which is how quorDeleteDirectory comes to return 0.
        DeleteFileW(path.c_str());
    }
}

// The folder without trailing separators; "C:\" keeps its backslash.
std::wstring Trimmed(const wchar_t* path) {
    // The drive root is spared because "C:" without its backslash means the current directory of
    // that drive, not the root.
    std::wstring s(path);
    while (s.size() > 1 && (s.back() == L'\\' || s.back() == L'/') && !(s.size() == 3 && s[1] == L':')) s.pop_back();
    return s;
}

// Gives paths a common form for comparison only: absolute, backslashes, lower case, no trailing
// separator except on a drive root.
std::wstring FullLowerPath(const std::wstring& path) {
    wchar_t full[4 * MAX_PATH];
    DWORD n = GetFullPathNameW(path.c_str(), 4 * MAX_PATH, full, nullptr);
    // When the buffer is too small the call returns the size it needs, so n must be below the
    // limit before full is used; otherwise the path is compared as given.
    std::wstring s = (n > 0 && n < 4 * MAX_PATH) ? std::wstring(full, n) : path;
    for (auto& c : s) if (c == L'/') c = L'\\';
    while (s.size() > 3 && s.back() == L'\\') s.pop_back();
    if (!s.empty()) CharLowerBuffW(&s[0], (DWORD)s.size());
    return s;
}

// The folder named by to must exist already, since only the subfolders are created here. Files of
// the same name are overwritten.
void CopyTree(const std::wstring& from, const std::wstring& to) {
    ForEachChild(from, L"*", [&](const std::wstring& path, const WIN32_FIND_DATAW& fd) {
        if (IsLink(fd)) return;   // links are not followed
        std::wstring target = Child(to, fd.cFileName);
        if (IsDirectory(fd)) {
            CreateDirectoryW(target.c_str(), nullptr);
            CopyTree(path, target);
        } else {
            CopyFileW(path.c_str(), target.c_str(), FALSE);
        }
    });
}

}  // namespace

int quorCreateFolder(const wchar_t* path) {
    if (IsEmpty(path)) return 0;
    std::wstring p(path);
    // Starts after "C:\" so that the drive itself is never created. For "C:\a\b" the loop makes
    // "C:\a" at index 4, and the step after it makes the last part.
    size_t start = (p.size() >= 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) ? 3 : 0;
    size_t last = 0;
    for (size_t i = start; i < p.size(); ++i) {
        if (p[i] != L'\\' && p[i] != L'/') continue;
        last = i;
        if (i == 0) continue;
        std::wstring prefix = p.substr(0, i);
        // The folder may appear between the check and the creation, made by another thread or
        // process, so ERROR_ALREADY_EXISTS is no failure.
        if (Attributes(prefix.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(prefix.c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return 0;
    }
    if (p.size() > last + 1 && Attributes(path) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(path, nullptr);
    // Asking again settles the result: a plain file of that name gives 0.
    return FolderExist(path);
}

int FolderExist(const wchar_t* path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

// Only presence is tested, so a directory gives 1 as well.
int quorFileExist(const wchar_t* path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0; }

unsigned long GetFileSize(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // 0 stands for an empty path, a failed query and an empty file alike.
    if (IsEmpty(path) || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

unsigned long quorGetDirSize(const wchar_t* folder) {
    if (IsEmpty(folder)) return 0;
    unsigned long total = 0;
    // In Windows "*.*" also matches names without a dot. Linked directories add nothing, so a
    // junction pointing back up cannot make the recursion endless.
    ForEachChild(Trimmed(folder), L"*.*", [&](const std::wstring& path, const WIN32_FIND_DATAW& fd) {
        if (IsDirectory(fd)) {
            if (!IsLink(fd)) total += quorGetDirSize(path.c_str());
        } else {
            total += fd.nFileSizeLow;
        }
    });
    return total;
}

int quorGetFileName(const wchar_t* path, CString& name) {
    if (!path) { name.Empty(); return 1; }
    const wchar_t* cut = wcsrchr(path, L'\\');
    // The forward slash is looked for only when the path has no backslash; a path ending in the
    // separator found gives an empty name.
    if (!cut) cut = wcsrchr(path, L'/');
    name = cut ? cut + 1 : path;
    return 1;
}

int quorDeleteDirectory(const wchar_t* folder) {
    // Null, empty and root paths return 1 with nothing deleted, while a missing folder or a plain
    // file returns 0.
    if (IsEmptyOrRoot(folder)) return 1;
    std::wstring root = Trimmed(folder);
    DWORD a = Attributes(root.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ForEachChild(root, L"*", [](const std::wstring& path, const WIN32_FIND_DATAW& fd) { RemoveEntry(path, fd); });
    }
    // RemoveDirectoryW takes only an empty directory, so the children must go first. For a link it
    // removes the link and leaves the target's contents.
    return RemoveDirectoryW(root.c_str()) ? 1 : 0;
}

int quorDeleteFiles(const wchar_t* folder, const wchar_t* pattern) {
    if (IsEmpty(folder) || IsEmpty(pattern)) return 1;
    // A pattern names files of this folder only.
    if (wcspbrk(pattern, L"\\/:") || wcsstr(pattern, L"..")) return 1;
    ForEachChild(Trimmed(folder), pattern, [](const std::wstring& path, const WIN32_FIND_DATAW& fd) {
        if (!IsDirectory(fd)) DeleteFileW(path.c_str());
    });
    return 1;
}

int quorClearFiles(const wchar_t* folder) {
    if (IsEmpty(folder)) return 1;
    // The shell passes its data folder as "%sdata\\*": the walk's own pattern, not part of the name.
    std::wstring named(folder);
    if (named.size() >= 2 && named.back() == L'*' && (named[named.size() - 2] == L'\\' || named[named.size() - 2] == L'/'))
        named.resize(named.size() - 2);
    // Must follow the stripping of the pattern: "C:\*" becomes "C:" only then, and is recognised
    // as a root.
    if (IsEmptyOrRoot(named.c_str())) return 1;
    std::wstring root = Trimmed(named.c_str());
    DWORD a = Attributes(root.c_str());
    // A linked folder is left alone, since listing it would empty its target.
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT)) return 1;
    ForEachChild(root, L"*", [](const std::wstring& path, const WIN32_FIND_DATAW& fd) { RemoveEntry(path, fd); });
    return 1;
}

int quorCopyFolder(const wchar_t* from, const wchar_t* to) {
    if (IsEmpty(from) || IsEmpty(to)) return 0;
    if (FolderExist(to)) return 0;
    std::wstring source = FullLowerPath(Trimmed(from));
    std::wstring target = FullLowerPath(Trimmed(to));
    // A target inside the source would be copied into itself without end.
    if (target == source || (target.size() > source.size() && target.compare(0, source.size(), source) == 0 &&
                             (target[source.size()] == L'\\' || source.back() == L'\\')))
        return 0;
    if (!quorCreateFolder(to)) return 0;
    // Single copy failures are not collected; the 1 below says that the target folder was made.
    CopyTree(Trimmed(from), Trimmed(to));
    return 1;
}
