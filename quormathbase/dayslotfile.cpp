// The folder listing and the yearly day-slot file.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "dayslots.h"
#include "quormathbase.h"
#include "unique_handle.h"

using quor::unique_file;
using quor::unique_find;

namespace {

constexpr int kPathChars = 260;

// ANSI to wide and back, whole strings only; false when the result would not fit.
bool ToWide(const char* text, wchar_t* out, int capacity) {
    // Length -1 converts the terminator too, so a successful result is at least 1, even for empty
    // text.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity);
    return n > 0;
}

// Appends bare file names, without their folder. False means only that this folder's path did not
// fit or convert; finding nothing is still true, with `matched` left alone. The pattern also
// filters folders, so "*.dat" does not descend into a folder named "2024".
bool FindFiles(const char* folder, const char* pattern, std::vector<std::string>& names, bool* matched) {
    char path[kPathChars + 1];
    const int n = std::snprintf(path, sizeof path, "%s\\%s", folder, pattern);
    if (n < 0 || n >= kPathChars) return false;   // never search a cut-off path
    wchar_t widePath[kPathChars + 1];
    if (!ToWide(path, widePath, kPathChars + 1)) return false;

    WIN32_FIND_DATAW entry;
    unique_find search(::FindFirstFileW(widePath, &entry));
    if (!search) return true;
    // Set by the first entry of either kind, so a folder that matches counts even if no file name
    // is added.
    if (matched) *matched = true;
    do {
        const wchar_t* name = entry.cFileName;
        char ansiName[kPathChars * 2];
        // Two bytes per character leave room for names in a double-byte code page; a name that
        // still fails to convert is skipped.
        const int bytes = ::WideCharToMultiByte(CP_ACP, 0, name, -1, ansiName, sizeof ansiName, nullptr, nullptr);
        if (bytes <= 0) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!std::strcmp(ansiName, ".") || !std::strcmp(ansiName, "..")) continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;   // no loops through links
            char sub[kPathChars + 1];
            const int m = std::snprintf(sub, sizeof sub, "%s\\%s", folder, ansiName);
            // The nested result is ignored, so one subfolder with too long a path does not end the
            // listing.
            if (m > 0 && m < kPathChars) FindFiles(sub, pattern, names, nullptr);
            continue;
        }
        names.emplace_back(ansiName);
    } while (::FindNextFileW(search.get(), &entry));
    return true;
}

// The OVERLAPPED carries the offset, so the file pointer need not be set first. The handles here
// are opened for synchronous use, so the count is final on return; a read that runs past the end
// comes up short and fails.
bool ReadAt(HANDLE file, uint32_t offset, void* data, DWORD bytes) {
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD done = 0;
    return ::ReadFile(file, data, bytes, &done, &at) && done == bytes;
}

bool WriteAt(HANDLE file, uint32_t offset, const void* data, DWORD bytes) {
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD done = 0;
    return ::WriteFile(file, data, bytes, &done, &at) && done == bytes;
}

// Failure is -1 because 0 means a new file, to which DaySlotStore would write a header.
int64_t FileSize(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// A DaySlotIo over an open file.
bool ReadAtIo(void* file, uint32_t offset, void* data, uint32_t bytes) { return ReadAt(file, offset, data, bytes); }
bool WriteAtIo(void* file, uint32_t offset, const void* data, uint32_t bytes) {
    return WriteAt(file, offset, data, bytes);
}
DaySlotIo FileIo(HANDLE file) {
    DaySlotIo io;
    io.context = file;
    io.size = FileSize(file);
    io.read = &ReadAtIo;
    io.write = &WriteAtIo;
    return io;
}

}  // namespace

int get_dir_files(const char* folder, const char* pattern, std::vector<std::string>& names) {
    if (!folder || !pattern) return 0;
    bool matched = false;
    if (!FindFiles(folder, pattern, names, &matched)) return 0;
    return matched ? 1 : 0;
}

// Returns -1 for a missing name or a file that cannot be opened, 0 for a refused or failed store,
// 1 when stored.
int quorCacheDataForPersistent(const wchar_t* fileName, int date, const void* headerTemplate, const void* data,
                               int length) {
    if (!fileName) return -1;
    // Checked before the file is touched, so that a refused call creates nothing.
    if (DaySlotOf(date) == 0 || length < 0 || (length > 0 && !data)) return 0;
    // OPEN_ALWAYS creates a missing file with size 0, which makes DaySlotStore write the header
    // first.
    unique_file file(::CreateFileW(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return -1;
    DaySlotIo io = FileIo(file.get());
    if (io.size < 0) return 0;
    return DaySlotStore(io, date, headerTemplate, data, length);
}

// `*length` is the buffer's room on entry and the bytes read on return, so it is saved before
// being cleared.
int quorReadDataFromPersistent(const wchar_t* fileName, int date, void* buffer, int* length) {
    int capacity = 0;
    if (length) {
        capacity = *length;
        *length = 0;
    }
    if (!fileName || !length) return 0;
    // Reading never creates a file: a missing one gives 0, while an existing one with nothing
    // stored for the day gives 1.
    unique_file file(::CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    return DaySlotLoad(FileIo(file.get()), date, buffer, capacity, length);
}
