/*
 * Settings are read and written in two ways. Single values go through the profile functions of
 * Windows: numbers are formatted and handed to quorWriteString, and colour and rectangle lists are
 * read as one text that quorGetApart cuts into fields. quorWriteIniChanges instead reads the whole
 * file, applies a list of changes to a quorIniText in memory and replaces the file only if
 * something changed; quorDeleteKeyNode is a list of one removal. The quorini functions here do the
 * conversions and name comparison quorIniText relies on.
 */
#include "quorIni.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "quorcommondata.h"
#include "quordatacache.h"
#include "unique_handle.h"

namespace {

// Only null selects the system file; an empty path stays empty and is then refused by Usable.
const wchar_t* SystemOr(const wchar_t* file) { return file ? file : __iniSysConfig__; }
// Checked before each profile call, because those functions turn to WIN.INI when the file name is
// null.
bool Usable(const wchar_t* path) { return path && path[0]; }

// `size` counts the terminator: size 4 and "abcde" give "abc". A null text gives "".
void CopyBounded(wchar_t* buffer, long size, const wchar_t* text) {
    if (!buffer || size <= 0) return;
    const size_t n = text ? wcsnlen(text, static_cast<size_t>(size) - 1) : 0;
    if (n) wmemcpy(buffer, text, n);
    buffer[n] = 0;
}

// Reads a value into `buffer`; an unusable path leaves it empty.
void ReadValue(const wchar_t* section, const wchar_t* key, wchar_t* buffer, long size, const wchar_t* path) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    if (Usable(path)) ::GetPrivateProfileStringW(section, key, L"", buffer, static_cast<DWORD>(size), path);
}

// 0x123456 becomes 0x563412. The top byte is dropped, and a second swap restores the lower three.
COLORREF SwapRedBlue(unsigned long v) { return (v & 0x00FF00) | ((v >> 16) & 0xFF) | ((v << 16) & 0xFF0000); }

}  // namespace

// With "10|20" and a bar, the calls return "10" (position 3), "20" (position 5), then "" from
// there on. The text must be writable and *position must not lie beyond its end.
wchar_t* quorGetApart(wchar_t* text, unsigned long* position, wchar_t separator) {
    // One buffer shared by every call with a null argument, so callers must leave its zero in
    // place.
    static wchar_t empty[1] = {0};
    if (!text || !position) return empty;
    wchar_t* start = text + *position;
    wchar_t* p = start;
    while (*p && *p != separator) ++p;
    if (*p) {
        *p = 0;
        *position = static_cast<unsigned long>(p + 1 - text);
    } else {
        *position = static_cast<unsigned long>(p - text);
    }
    return start;
}

void quorReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer, long size,
                    const wchar_t* file) {
    const wchar_t* path = SystemOr(file);
    if (!Usable(path)) {
        // No profile call is made without a path, so the default is copied here.
        CopyBounded(buffer, size, defaultText);
        return;
    }
    if (!buffer || size <= 0) return;
    ::GetPrivateProfileStringW(section, key, defaultText ? defaultText : L"", buffer, static_cast<DWORD>(size), path);
}

void quorWriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* file) {
    const wchar_t* path = SystemOr(file);
    // A null value makes the profile function delete the key, and a null key deletes the whole
    // section.
    if (Usable(path) && quorWriteStepAllowed()) ::WritePrivateProfileStringW(section, key, value, path);
}

long quorReadInt(const wchar_t* section, const wchar_t* key, long defaultValue, const wchar_t* file) {
    const wchar_t* path = SystemOr(file);
    if (!Usable(path)) return defaultValue;
    // The call returns an unsigned number; the cast makes a default of -1, which comes back as
    // 0xFFFFFFFF, -1 again.
    return static_cast<long>(::GetPrivateProfileIntW(section, key, defaultValue, path));
}

long quorReadInt(const wchar_t* section, const wchar_t* key, long defaultValue, long minimum, long maximum,
                 const wchar_t* file) {
    long value = quorReadInt(section, key, defaultValue, file);
    // Both limits are accepted. The default is not checked against them, so one outside the range
    // can tell the caller that no valid value was stored.
    return value < minimum || value > maximum ? defaultValue : value;
}

void quorWriteInt(const wchar_t* section, const wchar_t* key, long value, const wchar_t* file) {
    // The longest value, "-2147483648", needs 11 characters and the terminator.
    wchar_t text[16];
    swprintf(text, 16, L"%ld", value);
    quorWriteString(section, key, text, file);
}

int64_t quorReadBigInt(const wchar_t* section, const wchar_t* key, int64_t defaultValue, const wchar_t* file) {
    wchar_t text[65];
    ReadValue(section, key, text, 65, SystemOr(file));
    if (!text[0]) return defaultValue;
    // Reading stops at the first character that is no digit: "12abc" gives 12, and a text without
    // a number gives 0, not the default.
    return _wcstoi64(text, nullptr, 10);
}

void quorWriteBigInt(const wchar_t* section, const wchar_t* key, int64_t value, const wchar_t* file) {
    wchar_t text[24];
    swprintf(text, 24, L"%lld", static_cast<long long>(value));
    quorWriteString(section, key, text, file);
}

void quorLoadColor(const wchar_t* section, const wchar_t* key, wchar_t* buffer, const wchar_t* file,
                   unsigned long count, ...) {
    wchar_t own[kQuorIniValueChars];
    wchar_t* text = buffer ? buffer : own;
    // The text is cut in place below, so afterwards the caller's buffer reads as the first field
    // only. An unusable path leaves "", and every colour becomes 0.
    ReadValue(section, key, text, kQuorIniValueChars, file);
    unsigned long position = 0;
    va_list args;
    va_start(args, count);
    for (unsigned long i = 0; i < count; ++i) {
        // Taken from the list even when null, and its field is still consumed, so the colours
        // after it keep their places.
        COLORREF* out = va_arg(args, COLORREF*);
        const wchar_t* field = quorGetApart(text, &position, L'|');
        if (out) *out = SwapRedBlue(wcstoul(field, nullptr, 16));
    }
    va_end(args);
}

void quorLoadRect(const wchar_t* section, const wchar_t* key, wchar_t* buffer, const wchar_t* file, RECT* rect) {
    wchar_t own[kQuorIniValueChars];
    wchar_t* text = buffer ? buffer : own;
    // Read before `rect` is tested: a caller that passes no rectangle still gets the text.
    ReadValue(section, key, text, kQuorIniValueChars, file);
    if (!rect) return;
    unsigned long position = 0;
    // The order of the fields in the text: "10|20|110" sets left 10, top 20, right 110 and bottom
    // 0.
    LONG* fields[4] = {&rect->left, &rect->top, &rect->right, &rect->bottom};
    for (LONG* field : fields) *field = wcstol(quorGetApart(text, &position, L'|'), nullptr, 10);
}

void quorSaveRect(const wchar_t* section, const wchar_t* key, wchar_t* buffer, const wchar_t* file, const RECT* rect) {
    if (!rect) return;
    wchar_t own[kQuorIniValueChars];
    wchar_t* text = buffer ? buffer : own;
    swprintf(text, kQuorIniValueChars, L"%ld|%ld|%ld|%ld", rect->left, rect->top, rect->right, rect->bottom);
    if (Usable(file)) ::WritePrivateProfileStringW(section, key, text, file);
}

// ---- whole-file changes --------------------------------------------------------------------

namespace {

// Settings files are small; a larger file is not one of ours and stays as it is.
const DWORD kMaxIniBytes = 16 * 1024 * 1024;

// Missing and failed are kept apart because a missing file may be created, while one that could
// not be read must not be replaced.
enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const wchar_t* path, std::string* bytes) {
    quor::unique_file f(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing
                                                                               : ReadResult::kFailed;
    }
    LARGE_INTEGER size;
    // Tested before the memory is taken; the limit also keeps the sizes below within a DWORD.
    if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > kMaxIniBytes) return ReadResult::kFailed;
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD done = 0;
    while (done < bytes->size()) {
        DWORD got = 0;
        // Zero bytes before the expected end means the file got shorter meanwhile. That is a
        // failure, so a partial text is never taken for the whole.
        if (!::ReadFile(f.get(), &(*bytes)[done], static_cast<DWORD>(bytes->size()) - done, &got, nullptr) || got == 0) {
            return ReadResult::kFailed;
        }
        done += got;
    }
    return ReadResult::kRead;
}

}  // namespace

namespace quorini {

std::wstring WidenAnsi(const char* begin, const char* end) {
    const int n = static_cast<int>(end - begin);
    if (n <= 0) return std::wstring();
    // The first call only measures, the second converts. A conversion that fails gives an empty
    // text.
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, begin, n, nullptr, 0);
    std::wstring out(static_cast<size_t>(wide > 0 ? wide : 0), L'\0');
    if (wide > 0) ::MultiByteToWideChar(CP_ACP, 0, begin, n, &out[0], wide);
    return out;
}

std::string NarrowAnsi(const std::wstring& text) {
    if (text.empty()) return std::string();
    // Characters the code page lacks are replaced without an error, so such text does not come
    // back the same.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

bool SameNameNoCase(const std::wstring& a, const std::wstring& b) {
    // An ordinal comparison does not depend on the user's locale, so a name matches the same way
    // for every user.
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace quorini

bool quorWriteIniChanges(const std::vector<quorIniChange>& changes, const wchar_t* file) {
    const wchar_t* path = SystemOr(file);
    if (!Usable(path)) return false;
    try {
        std::string text;
        const ReadResult read = ReadWholeFile(path, &text);
        if (read == ReadResult::kFailed) return false;   // held or not ours: never write over what was not read
        if (quorIniIsUtf16(text)) {
            // Text of another encoding: the profile functions keep it; removals leave it as it is.
            for (const quorIniChange& change : changes) {
                if (!change.remove) quorWriteString(change.section.c_str(), change.key.c_str(), change.value.c_str(), path);
            }
            return true;
        }
        // For a missing file the text is empty: a set key then creates the file, while removals
        // alone change nothing and create none.
        quorIniText ini(text);
        bool changed = false;
        // Apply stands left of the || so that it runs for every change, also after `changed` has
        // become true.
        for (const quorIniChange& change : changes) changed = ini.Apply(change) || changed;
        if (!changed) return true;
        return quorWriteFileReplacing(path, ini.Text());
    } catch (...) {
        return false;   // out of memory: the file stays as it was
    }
}

void quorDeleteKeyNode(const wchar_t* section, const wchar_t* key, const wchar_t* file) {
    if (!section || !key || !key[0]) return;
    quorWriteIniChanges({quorIniChange{section, key, L"", true}}, file);
}
