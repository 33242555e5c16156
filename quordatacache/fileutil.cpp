// Folder and file housekeeping, the CSV reader, the process terminator, the processor clock and
// the command run-time statistics.
#include <windows.h>
#include <tlhelp32.h>
#include <x86intrin.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "unique_handle.h"

namespace {

bool IsEmpty(const wchar_t* s) { return !s || !s[0]; }

// Null, empty, or a root ("\\", "C:", "C:\\"): never the subject of a tree deletion.
bool IsEmptyOrRoot(const wchar_t* s) {
    if (IsEmpty(s)) return true;
    std::wstring p(s);
    while (!p.empty() && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
    // "C:\\" has lost its separator by now and is caught as two characters ending in a colon; "\\"
    // has become empty.
    return p.empty() || (p.size() == 2 && p[1] == L':');
}

// Without this test a recursive walk would enter the folder itself again, or climb to its parent.
bool IsDots(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

std::wstring Child(const std::wstring& folder, const wchar_t* name) { return folder + L"\\" + name; }

// An empty path gives the same value as a missing one, so callers need a single test for both.
DWORD Attributes(const wchar_t* path) { return IsEmpty(path) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path); }

// Calls visit(child path, find data) for every entry of the folder but "." and "..".
template <class Visit>
void ForEachChild(const std::wstring& folder, const wchar_t* pattern, Visit visit) {
    WIN32_FIND_DATAW fd;
    quor::unique_find find(FindFirstFileW((folder + L"\\" + pattern).c_str(), &fd));
    // A folder that cannot be searched, or has no match, simply gets no visits; the caller is not
    // told which it was.
    if (!find) return;
    do {
        // The find data is overwritten by the next entry, so visit has to use it before it
        // returns. A nested walk has its own.
        if (!IsDots(fd.cFileName)) visit(Child(folder, fd.cFileName), fd);
    } while (FindNextFileW(find.get(), &fd));
}

bool IsDirectory(const WIN32_FIND_DATAW& fd) { return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsLink(const WIN32_FIND_DATAW& fd) { return (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Removes one entry of a tree. A junction or link is removed itself and never entered, so a
// walk cannot reach outside its tree.
void RemoveEntry(const std::wstring& path, const WIN32_FIND_DATAW& fd) {
    // Works in recursion with quorDeleteDirectory, one level of folders per call. Results are not
    // passed on: an entry that stays behind shows up when removing its parent folder fails.
    if (IsDirectory(fd)) {
        if (IsLink(fd)) RemoveDirectoryW(path.c_str());
        else quorDeleteDirectory(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

// The folder without trailing separators; "C:\" keeps its backslash.
std::wstring Trimmed(const wchar_t* path) {
    // The size test keeps a lone "\\", and the drive test stops at "C:\\", because "C:" alone
    // would mean the current folder of that drive.
    std::wstring s(path);
    while (s.size() > 1 && (s.back() == L'\\' || s.back() == L'/') && !(s.size() == 3 && s[1] == L':')) s.pop_back();
    return s;
}

// Gives different spellings of a path one form for comparison: absolute, with backslashes, without
// a trailing separator and in lower case. A path too long for the buffer is used as it was given.
// The result serves comparisons only; files are reached through the caller's spelling.
std::wstring FullLowerPath(const std::wstring& path) {
    wchar_t full[4 * MAX_PATH];
    DWORD n = GetFullPathNameW(path.c_str(), 4 * MAX_PATH, full, nullptr);
    std::wstring s = (n > 0 && n < 4 * MAX_PATH) ? std::wstring(full, n) : path;
    for (auto& c : s) if (c == L'/') c = L'\\';
    while (s.size() > 3 && s.back() == L'\\') s.pop_back();
    if (!s.empty()) CharLowerBuffW(&s[0], (DWORD)s.size());
    return s;
}

// The folder to must already exist, since only the subfolders are created here. An entry that
// cannot be copied is passed over and the walk goes on.
void CopyTree(const std::wstring& from, const std::wstring& to) {
    ForEachChild(from, L"*", [&](const std::wstring& path, const WIN32_FIND_DATAW& fd) {
        if (IsLink(fd)) return;   // links are not followed
        std::wstring target = Child(to, fd.cFileName);
        if (IsDirectory(fd)) {
            CreateDirectoryW(target.c_str(), nullptr);
            CopyTree(path, target);
        } else {
            // FALSE lets the copy replace a file of the same name.
            CopyFileW(path.c_str(), target.c_str(), FALSE);
        }
    });
}

}  // namespace

int quorCreateFolder(const wchar_t* path) {
    if (IsEmpty(path)) return 0;
    std::wstring p(path);
    // Starts behind the drive root, which cannot be created. For "C:\\a\\b" the loop meets the
    // separator at index 4 and creates "C:\\a"; the whole path follows after the loop.
    size_t start = (p.size() >= 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) ? 3 : 0;
    size_t last = 0;
    for (size_t i = start; i < p.size(); ++i) {
        if (p[i] != L'\\' && p[i] != L'/') continue;
        last = i;
        // A leading separator has no folder name before it, so its prefix would be empty.
        if (i == 0) continue;
        std::wstring prefix = p.substr(0, i);
        // Another thread or process may create the folder between the attribute test and the call,
        // so ERROR_ALREADY_EXISTS does not count as a failure.
        if (Attributes(prefix.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(prefix.c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return 0;
    }
    // Skipped when the path ends in a separator, as the loop has then created the last folder
    // already.
    if (p.size() > last + 1 && Attributes(path) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(path, nullptr);
    // The answer comes from the disk: a folder that was there before gives 1, a file of that name
    // gives 0.
    return FolderExist(path);
}

int FolderExist(const wchar_t* path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

// Tests only that the name exists, so a folder gives 1 as well.
int quorFileExist(const wchar_t* path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0; }

unsigned long GetFileSize(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A missing file gives 0, the same as an empty one.
    if (IsEmpty(path) || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

unsigned long quorGetDirSize(const wchar_t* folder) {
    if (IsEmpty(folder)) return 0;
    unsigned long total = 0;
    ForEachChild(Trimmed(folder), L"*.*", [&](const std::wstring& path, const WIN32_FIND_DATAW& fd) {
        if (IsDirectory(fd)) {
            // A link is not entered: it could lead outside the folder, or back into it and make
            // the recursion endless.
            if (!IsLink(fd)) total += quorGetDirSize(path.c_str());
        } else {
            total += fd.nFileSizeLow;
        }
    });
    return total;
}

int quorGetFileName(const wchar_t* path, CString& name) {
    if (!path) { name.Empty(); return 1; }
    // The slash is tried only when there is no backslash. A path without either is taken whole,
    // and one that ends in the separator gives an empty name.
    const wchar_t* cut = wcsrchr(path, L'\\');
    if (!cut) cut = wcsrchr(path, L'/');
    name = cut ? cut + 1 : path;
    return 1;
}

// An empty or root path is refused with 1 and nothing is touched; a missing folder or a plain file
// gives 0.
int quorDeleteDirectory(const wchar_t* folder) {
    if (IsEmptyOrRoot(folder)) return 1;
    std::wstring root = Trimmed(folder);
    DWORD a = Attributes(root.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    // When the folder itself is a link, its entries belong to the target, so they are left alone
    // and only the link is removed below.
    if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ForEachChild(root, L"*", [](const std::wstring& path, const WIN32_FIND_DATAW& fd) { RemoveEntry(path, fd); });
    }
    // Windows removes only an empty folder, so one file that could not be deleted, for instance
    // because it is open, makes this 0.
    return RemoveDirectoryW(root.c_str()) ? 1 : 0;
}

int quorDeleteFiles(const wchar_t* folder, const wchar_t* pattern) {
    if (IsEmpty(folder) || IsEmpty(pattern)) return 1;
    // A pattern names files of this folder only.
    if (wcspbrk(pattern, L"\\/:") || wcsstr(pattern, L"..")) return 1;
    ForEachChild(Trimmed(folder), pattern, [](const std::wstring& path, const WIN32_FIND_DATAW& fd) {
        // Subfolders stay even when the pattern matches their names.
        if (!IsDirectory(fd)) DeleteFileW(path.c_str());
    });
    return 1;
}

// Empties a folder but keeps the folder itself, unlike quorDeleteDirectory. Every path returns 1,
// so the result does not tell whether anything was deleted.
int quorClearFiles(const wchar_t* folder) {
    if (IsEmpty(folder)) return 1;
    // The shell passes its data folder as "%sdata\\*": the walk's own pattern, not part of the name.
    std::wstring named(folder);
    if (named.size() >= 2 && named.back() == L'*' && (named[named.size() - 2] == L'\\' || named[named.size() - 2] == L'/'))
        named.resize(named.size() - 2);
    // Tested after the "\\*" is cut, so that "C:\\*" is seen as "C:" and refused.
    if (IsEmptyOrRoot(named.c_str())) return 1;
    std::wstring root = Trimmed(named.c_str());
    DWORD a = Attributes(root.c_str());
    // Walking a linked folder would delete the entries of its target.
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT)) return 1;
    ForEachChild(root, L"*", [](const std::wstring& path, const WIN32_FIND_DATAW& fd) { RemoveEntry(path, fd); });
    return 1;
}

int quorCopyFolder(const wchar_t* from, const wchar_t* to) {
    if (IsEmpty(from) || IsEmpty(to)) return 0;
    // An existing target is refused, so a copy is not merged into a folder already in use.
    if (FolderExist(to)) return 0;
    std::wstring source = FullLowerPath(Trimmed(from));
    // With the source "c:\\data", the target "c:\\data\\x" is refused, while "c:\\data2" passes
    // because the character after the common part is no backslash. A root source such as "c:\\"
    // already ends in one, hence the second test.
    std::wstring target = FullLowerPath(Trimmed(to));
    // A target inside the source would be copied into itself without end.
    if (target == source || (target.size() > source.size() && target.compare(0, source.size(), source) == 0 &&
                             (target[source.size()] == L'\\' || source.back() == L'\\')))
        return 0;
    if (!quorCreateFolder(to)) return 0;
    CopyTree(Trimmed(from), Trimmed(to));
    // Means that the target was created and the walk has run; single files that failed are not
    // reported.
    return 1;
}

void quorForceKillProcess(const wchar_t* exeName) {
    if (IsEmpty(exeName)) return;
    // The caller's text is compared through a lowered copy; it is never changed.
    wchar_t wanted[MAX_PATH];
    lstrcpynW(wanted, exeName, MAX_PATH);
    CharLowerW(wanted);
    quor::unique_file snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32W pe;
    // Process32FirstW fails unless the structure's size is set beforehand.
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32FirstW(snapshot.get(), &pe); more; more = Process32NextW(snapshot.get(), &pe)) {
        pe.szExeFile[MAX_PATH - 1] = L'\0';
        CharLowerW(pe.szExeFile);
        if (wcscmp(pe.szExeFile, wanted) != 0) continue;
        quor::unique_kernel process(OpenProcess(PROCESS_TERMINATE, FALSE, pe.th32ProcessID));
        if (process) TerminateProcess(process.get(), 0);
        // Ends at the first process with this name, whether or not it could be opened; further
        // ones keep running.
        return;
    }
}

// ---- CSV ---------------------------------------------------------------------------------------

namespace {

// Keeps the sizes below within DWORD and int; whatever lies beyond 64 MiB is not read.
constexpr DWORD kCsvMaxFileBytes = 64u << 20;

// Copies field text into a 100-byte field: at most 99 bytes, never half a double-byte character.
void PutField(char (&field)[100], const char* text, size_t length) {
    size_t n = 0;
    while (n < length) {
        // The test against length keeps a lead byte that ends the text from pulling in the byte
        // after it, which belongs to the separator or lies outside the field.
        size_t step = (IsDBCSLeadByte((BYTE)text[n]) && n + 1 < length) ? 2 : 1;
        // At most 99 bytes fit: at n = 98 a single byte is still taken, but a double-byte
        // character is left out whole.
        if (n + step > sizeof field - 1) break;
        n += step;
    }
    memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

int quorReadCSVFile(const wchar_t* file, tagCSVCommonData* out, int maxRows) {
    if (IsEmpty(file) || !out || maxRows <= 0) return 0;
    quor::unique_file f(CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f.get(), &size) || size.QuadPart <= 0) return 0;
    DWORD bytes = size.QuadPart > kCsvMaxFileBytes ? kCsvMaxFileBytes : (DWORD)size.QuadPart;
    std::string raw(bytes, '\0');
    DWORD done = 0;
    // One call may return fewer bytes than requested; the loop collects the pieces and settles for
    // what it has on an error or an early end.
    while (done < bytes) {
        DWORD got = 0;
        if (!ReadFile(f.get(), &raw[done], bytes - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    raw.resize(done);

    // Runs of line breaks followed by more text become one row separator.
    std::string text;
    // Joining never lengthens the text, so this one reservation is enough.
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] == '\r' || raw[i] == '\n') {
            while (i < raw.size() && (raw[i] == '\r' || raw[i] == '\n')) ++i;
            // "a\r\n\r\nb" becomes "a;b", and a break at the end of the file adds nothing.
            if (i < raw.size()) text += ';';
        } else {
            text += raw[i++];
        }
    }
    if (text.empty()) return 0;

    // UTF-8 to the ANSI code page.
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    if (wideLength <= 0) return 0;
    std::wstring wide(wideLength, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &wide[0], wideLength);
    int ansiLength = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (ansiLength <= 0) return 0;
    std::string ansi(ansiLength, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, &ansi[0], ansiLength, nullptr, nullptr);

    int rows = 0;
    size_t pos = 0;
    while (pos < ansi.size() && rows < maxRows) {
        size_t rowEnd = ansi.find(';', pos);
        if (rowEnd == std::string::npos) rowEnd = ansi.size();
        int fields = 0;
        tagCSVCommonData& row = out[rows];
        for (size_t f0 = pos; f0 < rowEnd;) {
            size_t fEnd = ansi.find(',', f0);
            // A comma found beyond the row's end belongs to a later row, so the field stops at
            // rowEnd.
            if (fEnd == std::string::npos || fEnd > rowEnd) fEnd = rowEnd;
            // An empty field takes no slot: "a,,b" fills fields 0 and 1.
            if (fEnd > f0 && fields < 20) {
                if (fields == 0) memset(&row, 0, sizeof row);
                PutField(row.field[fields++], ansi.data() + f0, fEnd - f0);
            }
            f0 = fEnd + 1;
        }
        // The slot is used up only by a row with at least one field, so the rows in out have no
        // gaps.
        if (fields > 0) ++rows;
        pos = rowEnd + 1;
    }
    return rows;
}

unsigned long ReadRegeditCentralProcessor() {
    quor::unique_hkey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS)
        return 0;
    // The size passed in limits the value to four bytes; a longer one makes the query fail, and a
    // value of another type is turned down, both giving 0.
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExW(key.get(), L"~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

// The processor's time-stamp counter: only the difference of two readings means anything, and it
// is in ticks, not in units of time.
uint64_t GetCPUCycleCount() { return __rdtsc(); }

// ---- command run-time statistics ------------------------------------------------------------

extern "C" {
QUORDATA_API bool __b_statistic_command__ = false;
}
// Holds the runs that have begun but not ended; ending one moves its record to the vector below.
QUORDATA_API std::map<std::string, tagCommandRuntime> __command_runtime_map__;
QUORDATA_API std::vector<tagCommandRuntime> __v_statistic_command_runtime__;

namespace {

std::string RuntimeKey(HWND window, unsigned long command) {
    char key[48];   // each caller formats its own key; nothing is shared between calls
    // Window 0x1a2b with command 0x20036 gives "0x1a2b0x20036"; the second "0x" keeps the two
    // numbers apart. The longest key has 28 characters, well within the buffer.
    snprintf(key, sizeof key, "0x%llx0x%lx", (unsigned long long)(uintptr_t)window, command);
    return key;
}

}  // namespace

void beginStatisticCommandRuntime(HWND window, unsigned long command) {
    if (!__b_statistic_command__) return;
    std::string key = RuntimeKey(window, command);
    // A second begin for the same window and command is logged and dropped, so the first start
    // time stands.
    if (__command_runtime_map__.count(key)) {
        write_log(L"beginStatisticCommandRuntime error:more one time-%d-%d", (int)(uintptr_t)window, (int)command);
        return;
    }
    __command_runtime_map__[key] = tagCommandRuntime{(uint32_t)command, GetCPUCycleCount(), 0};
}

void endStatisticCommandRuntime(HWND window, unsigned long command) {
    if (!__b_statistic_command__) return;
    auto it = __command_runtime_map__.find(RuntimeKey(window, command));
    // An end without a begin is ignored, as when the statistics were switched on in between.
    if (it == __command_runtime_map__.end()) return;
    // Copied, since erasing the entry below destroys the original.
    tagCommandRuntime record = it->second;
    record.end = GetCPUCycleCount();
    if (record.end == 0) record.end = 1;   // 0 means open
    __v_statistic_command_runtime__.push_back(record);
    __command_runtime_map__.erase(it);
}
