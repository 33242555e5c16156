// The folder listing and the yearly day-slot file.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "quormathbase.h"
#include "unique_handle.h"

using quor::unique_file;
using quor::unique_find;

namespace {

constexpr int kPathChars = 260;

// ANSI to wide and back, whole strings only; false when the result would not fit.
bool ToWide(const char* text, wchar_t* out, int capacity) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity);
    return n > 0;
}

bool FindFiles(const char* folder, const char* pattern, std::vector<std::string>& names, bool* matched) {
    char path[kPathChars + 1];
    const int n = std::snprintf(path, sizeof path, "%s\\%s", folder, pattern);
    if (n < 0 || n >= kPathChars) return false;   // never search a cut-off path
    wchar_t widePath[kPathChars + 1];
    if (!ToWide(path, widePath, kPathChars + 1)) return false;

    WIN32_FIND_DATAW entry;
    unique_find search(::FindFirstFileW(widePath, &entry));
    if (!search) return true;
    if (matched) *matched = true;
    do {
        const wchar_t* name = entry.cFileName;
        char ansiName[kPathChars * 2];
        const int bytes = ::WideCharToMultiByte(CP_ACP, 0, name, -1, ansiName, sizeof ansiName, nullptr, nullptr);
        if (bytes <= 0) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!std::strcmp(ansiName, ".") || !std::strcmp(ansiName, "..")) continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;   // no loops through links
            char sub[kPathChars + 1];
            const int m = std::snprintf(sub, sizeof sub, "%s\\%s", folder, ansiName);
            if (m > 0 && m < kPathChars) FindFiles(sub, pattern, names, nullptr);
            continue;
        }
        names.emplace_back(ansiName);
    } while (::FindNextFileW(search.get(), &entry));
    return true;
}

// Slot of a date YYYYMMDD, or 0 for an impossible month or day.
int SlotOf(int date) {
    const int month = date / 100 % 100, day = date % 100;
    if (date < 10000 || month < 1 || month > 12 || day < 1 || day > 31) return 0;   // year 1 at least
    return (month - 1) * 31 + day;
}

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

int64_t FileSize(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

}  // namespace

int get_dir_files(const char* folder, const char* pattern, std::vector<std::string>& names) {
    if (!folder || !pattern) return 0;
    bool matched = false;
    if (!FindFiles(folder, pattern, names, &matched)) return 0;
    return matched ? 1 : 0;
}

int quorCacheDataForPersistent(const wchar_t* fileName, int date, const void* headerTemplate, const void* data,
                               int length) {
    if (!fileName) return -1;
    // Checked before the file is touched, so that a refused call creates nothing.
    const int slot = SlotOf(date);
    if (slot == 0 || length < 0 || (length > 0 && !data)) return 0;
    const int32_t year = date / 10000;
    unique_file file(::CreateFileW(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return -1;

    int64_t size = FileSize(file.get());
    if (size == 0) {
        uint8_t header[kDaySlotHeaderBytes] = {};
        std::memcpy(header, &year, 4);
        std::memcpy(header + 4, &year, 4);
        if (headerTemplate) std::memcpy(header + 8, headerTemplate, kDaySlotTemplateBytes);
        if (!WriteAt(file.get(), 0, header, sizeof header)) return 0;
        size = kDaySlotHeaderBytes;
    } else {
        int32_t stored = 0;
        if (size < kDaySlotHeaderBytes || !ReadAt(file.get(), 0, &stored, 4) || stored != year) return 0;
    }

    uint32_t pair[2] = {};
    if (!ReadAt(file.get(), (uint32_t)slot * 8, pair, sizeof pair)) return 0;
    if ((pair[0] == 0) != (pair[1] == 0)) return 0;   // a damaged slot is left as it is
    if (size + length > 0xFFFFFFFFLL) return 0;        // offsets are 32-bit
    const uint32_t start = (uint32_t)size, end = start + (uint32_t)length;
    // The data first, then the slot: a failed write never points a slot at missing bytes.
    if (length > 0 && !WriteAt(file.get(), start, data, (DWORD)length)) return 0;
    const uint32_t fresh[2] = {start, end};
    if (!WriteAt(file.get(), (uint32_t)slot * 8, fresh, sizeof fresh)) return 0;
    return 1;
}

int quorReadDataFromPersistent(const wchar_t* fileName, int date, void* buffer, int* length) {
    int capacity = 0;
    if (length) {
        capacity = *length;
        *length = 0;
    }
    if (!fileName || !length) return 0;
    unique_file file(::CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    const int slot = SlotOf(date);
    const int64_t size = FileSize(file.get());
    int32_t stored = 0;
    if (slot == 0 || size < kDaySlotHeaderBytes || !ReadAt(file.get(), 0, &stored, 4) || stored != date / 10000)
        return 0;
    uint32_t pair[2] = {};
    if (!ReadAt(file.get(), (uint32_t)slot * 8, pair, sizeof pair)) return 0;
    if (pair[0] == 0 && pair[1] == 0) return 1;
    if (pair[0] == 0 || pair[1] == 0 || pair[1] < pair[0] || pair[0] < kDaySlotHeaderBytes) return 0;
    const uint32_t bytes = pair[1] - pair[0];
    if (bytes > (uint32_t)(capacity > 0 ? capacity : 0) || (bytes > 0 && !buffer)) return 0;
    if (bytes > 0 && !ReadAt(file.get(), pair[0], buffer, bytes)) return 0;
    *length = (int)bytes;
    return 1;
}
