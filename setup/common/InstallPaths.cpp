/*
 * Works out the folders the installation programs use and deletes folder trees. The path functions
 * work on text and on the shell's known folders, while DeleteTree and RemoveEmptyFolder change the
 * disk. DeleteTree does not consult IsProtectedFolder, so a caller about to delete a whole folder
 * has to ask that first. Paths are compared only after Normalised has given both sides the same
 * case and separators.
 */
#include "InstallPaths.h"

#include <shlobj.h>

#include <cwctype>
#include <vector>

#include "unique_handle.h"

const wchar_t kKitFolderName[] = L"corvane";
const wchar_t kProgramFile[] = L"corvane.exe";

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Gives a form for comparison, not for display. Trailing separators go only down to three
// characters, so "C:/" becomes "c:\" and not "c:", which would mean the drive's current folder.
std::wstring Normalised(std::wstring path) {
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
        c = (wchar_t)std::towlower(c);
    }
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// Whether `upper` is `lower` or one of its parents.
bool IsSameOrAbove(const std::wstring& upper, const std::wstring& lower) {
    if (upper.empty()) return false;
    if (lower == upper) return true;
    if (lower.size() <= upper.size() || lower.compare(0, upper.size(), upper) != 0) return false;
    return upper.back() == L'\\' || lower[upper.size()] == L'\\';
}

}  // namespace

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // Callers have to test for the empty string, as DefaultKitFolder does, or they would build a
    // path with no folder in front.
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return L"";
    std::wstring result(path);
    while (result.size() > 3 && IsSeparator(result.back())) result.pop_back();
    return result;
}

std::wstring DefaultKitFolder() {
    std::wstring appData = ShellFolder(CSIDL_APPDATA);
    return appData.empty() ? std::wstring() : JoinPath(appData, kKitFolderName);
}

std::wstring InstallFolderFromChoice(const std::wstring& chosen) {
    std::wstring path = chosen;
    while (!path.empty() && IsSeparator(path.back())) path.pop_back();
    // An empty choice, or one made of separators alone, stays empty instead of turning into a
    // folder on the current drive.
    if (path.empty()) return path;
    size_t slash = path.find_last_of(L"\\/");
    std::wstring last = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // The comparison ignores case, so "D:\Corvane\" gives "D:\Corvane", while "D:\Apps\" gives
    // "D:\Apps\corvane" and "D:\" gives "D:\corvane".
    if (_wcsicmp(last.c_str(), kKitFolderName) == 0) return path;
    return path + L"\\" + kKitFolderName;
}

bool IsProtectedFolder(const std::wstring& path) {
    std::wstring target = Normalised(path);
    // Only absolute paths on a drive are considered at all; a share root or anything relative
    // is never deleted whole.
    if (target.size() < 3 || target[1] != L':' || target[2] != L'\\') return true;
    if (target.size() <= 3) return true;   // "c:\"
    static const int kFolders[] = {
        CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86,
        CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROFILE, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA,
        CSIDL_COMMON_APPDATA, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,
        CSIDL_COMMON_DOCUMENTS, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_STARTMENU,
        CSIDL_MYMUSIC, CSIDL_MYPICTURES, CSIDL_MYVIDEO, CSIDL_FONTS, CSIDL_TEMPLATES};
    for (int csidl : kFolders) {
        std::wstring known = Normalised(ShellFolder(csidl));
        if (!known.empty() && IsSameOrAbove(target, known)) return true;
    }
    wchar_t temp[MAX_PATH];
    DWORD n = ::GetTempPathW(MAX_PATH, temp);
    // The temp path arrives with a trailing separator, which Normalised removes so that the folder
    // itself compares equal.
    if (n > 0 && n < MAX_PATH && IsSameOrAbove(target, Normalised(temp))) return true;
    return false;
}

bool RemoveEmptyFolder(const std::wstring& path) {
    return ::RemoveDirectoryW(path.c_str()) != FALSE;
}

bool DeleteTree(const std::wstring& folder) {
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    // A path whose attributes cannot be read counts as already gone, so deleting a missing folder
    // succeeds.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A file, or a link: remove the entry itself, never what it points at.
        if (attributes & FILE_ATTRIBUTE_READONLY)
            ::SetFileAttributesW(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ::RemoveDirectoryW(folder.c_str()) != FALSE;
        return ::DeleteFileW(folder.c_str()) != FALSE;
    }
    bool ok = true;
    WIN32_FIND_DATAW found;
    quor::unique_find find(::FindFirstFileW(JoinPath(folder, L"*").c_str(), &found));
    if (find) {
        do {
            // These two entries are the folder itself and its parent; following them would recurse
            // without end or climb out of the tree.
            if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
            // One failure is remembered but does not stop the loop, so as much as possible is
            // removed.
            if (!DeleteTree(JoinPath(folder, found.cFileName))) ok = false;
        } while (::FindNextFileW(find.get(), &found));
    }
    // An open search handle can keep the folder from being removed, so it is closed before the
    // call below.
    find.reset();
    if (!::RemoveDirectoryW(folder.c_str())) ok = false;
    return ok;
}
