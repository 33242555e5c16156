#include "quorIni.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "quorcommondata.h"
#include "quordatacache.h"
#include "unique_handle.h"

namespace {

const wchar_t* SystemOr(const wchar_t* file) { return file ? file : __iniSysConfig__; }
bool Usable(const wchar_t* path) { return path && path[0]; }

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

COLORREF SwapRedBlue(unsigned long v) { return (v & 0x00FF00) | ((v >> 16) & 0xFF) | ((v << 16) & 0xFF0000); }

}  // namespace

wchar_t* quorGetApart(wchar_t* text, unsigned long* position, wchar_t separator) {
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
        CopyBounded(buffer, size, defaultText);
        return;
    }
    if (!buffer || size <= 0) return;
    ::GetPrivateProfileStringW(section, key, defaultText ? defaultText : L"", buffer, static_cast<DWORD>(size), path);
}

void quorWriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* file) {
    const wchar_t* path = SystemOr(file);
    if (Usable(path)) ::WritePrivateProfileStringW(section, key, value, path);
}

long quorReadInt(const wchar_t* section, const wchar_t* key, long defaultValue, const wchar_t* file) {
    const wchar_t* path = SystemOr(file);
    if (!Usable(path)) return defaultValue;
    return static_cast<long>(::GetPrivateProfileIntW(section, key, defaultValue, path));
}

long quorReadInt(const wchar_t* section, const wchar_t* key, long defaultValue, long minimum, long maximum,
                 const wchar_t* file) {
    long value = quorReadInt(section, key, defaultValue, file);
    return value < minimum || value > maximum ? defaultValue : value;
}

void quorWriteInt(const wchar_t* section, const wchar_t* key, long value, const wchar_t* file) {
    wchar_t text[16];
    swprintf(text, 16, L"%ld", value);
    quorWriteString(section, key, text, file);
}

int64_t quorReadBigInt(const wchar_t* section, const wchar_t* key, int64_t defaultValue, const wchar_t* file) {
    wchar_t text[65];
    ReadValue(section, key, text, 65, SystemOr(file));
    if (!text[0]) return defaultValue;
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
    ReadValue(section, key, text, kQuorIniValueChars, file);
    unsigned long position = 0;
    va_list args;
    va_start(args, count);
    for (unsigned long i = 0; i < count; ++i) {
        COLORREF* out = va_arg(args, COLORREF*);
        const wchar_t* field = quorGetApart(text, &position, L'|');
        if (out) *out = SwapRedBlue(wcstoul(field, nullptr, 16));
    }
    va_end(args);
}

void quorLoadRect(const wchar_t* section, const wchar_t* key, wchar_t* buffer, const wchar_t* file, RECT* rect) {
    wchar_t own[kQuorIniValueChars];
    wchar_t* text = buffer ? buffer : own;
    ReadValue(section, key, text, kQuorIniValueChars, file);
    if (!rect) return;
    unsigned long position = 0;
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

// ---- quorDeleteKeyNode ----------------------------------------------------------------------

namespace {

// Settings files are small; a larger file is not one of ours and stays as it is.
const DWORD kMaxIniBytes = 16 * 1024 * 1024;

bool ReadWholeFile(const wchar_t* path, std::string* bytes) {
    quor::unique_file f(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > kMaxIniBytes) return false;
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD done = 0;
    while (done < bytes->size()) {
        DWORD got = 0;
        if (!::ReadFile(f.get(), &(*bytes)[done], static_cast<DWORD>(bytes->size()) - done, &got, nullptr) || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

std::wstring Widen(const char* begin, const char* end) {
    int n = static_cast<int>(end - begin);
    if (n <= 0) return std::wstring();
    int wide = ::MultiByteToWideChar(CP_ACP, 0, begin, n, nullptr, 0);
    std::wstring out(static_cast<size_t>(wide), L'\0');
    if (wide > 0) ::MultiByteToWideChar(CP_ACP, 0, begin, n, &out[0], wide);
    return out;
}

std::wstring Trim(const std::wstring& s) {
    size_t b = s.find_first_not_of(L" \t");
    if (b == std::wstring::npos) return std::wstring();
    size_t e = s.find_last_not_of(L" \t");
    return s.substr(b, e - b + 1);
}

bool SameName(const std::wstring& a, const wchar_t* b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// The byte span [begin, end) of the key's line, line ending included; false when absent.
bool FindKeyLine(const std::string& text, const wchar_t* section, const wchar_t* key, size_t* begin, size_t* end) {
    const std::wstring wantedSection = Trim(section), wantedKey = Trim(key);
    bool inSection = false;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t newline = text.find('\n', lineStart);
        size_t lineEnd = newline == std::string::npos ? text.size() : newline + 1;
        size_t contentEnd = newline == std::string::npos ? text.size() : newline;
        if (contentEnd > lineStart && text[contentEnd - 1] == '\r') --contentEnd;
        std::wstring line = Trim(Widen(text.data() + lineStart, text.data() + contentEnd));
        if (!line.empty() && line[0] == L'[') {
            size_t close = line.find(L']');
            if (close != std::wstring::npos) {
                if (inSection) return false;   // the section ended without the key
                inSection = SameName(Trim(line.substr(1, close - 1)), wantedSection.c_str());
            }
        } else if (inSection) {
            size_t equals = line.find(L'=');
            if (equals != std::wstring::npos && SameName(Trim(line.substr(0, equals)), wantedKey.c_str())) {
                *begin = lineStart;
                *end = lineEnd;
                return true;
            }
        }
        lineStart = lineEnd;
    }
    return false;
}

}  // namespace

void quorDeleteKeyNode(const wchar_t* section, const wchar_t* key, const wchar_t* file) {
    const wchar_t* path = SystemOr(file);
    if (!Usable(path) || !section || !key || !key[0]) return;
    try {
        std::string text;
        if (!ReadWholeFile(path, &text)) return;
        // A UTF-16 settings file is not text of the ANSI code page: leave it to the profile functions.
        if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
            static_cast<unsigned char>(text[1]) == 0xFE) {
            return;
        }
        size_t begin = 0, end = 0;
        if (!FindKeyLine(text, section, key, &begin, &end)) return;
        text.erase(begin, end - begin);
        quorWriteFileReplacing(path, text);
    } catch (...) {
        // Out of memory: the file stays as it was.
    }
}
