// The CSV reader: a UTF-8 file of comma-separated rows into fixed ANSI fields.
#include <windows.h>

#include <cstring>
#include <string>

#include "quordatacache.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kCsvMaxFileBytes = 64u << 20;

// Copies field text into a 100-byte field: at most 99 bytes, never half a double-byte character.
void PutField(char (&field)[100], const char* text, size_t length) {
    size_t n = 0;
    while (n < length) {
        size_t step = (IsDBCSLeadByte((BYTE)text[n]) && n + 1 < length) ? 2 : 1;
        if (n + step > sizeof field - 1) break;
        n += step;
    }
    memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

int quorReadCSVFile(const wchar_t* file, tagCSVCommonData* out, int maxRows) {
    if (!file || !file[0] || !out || maxRows <= 0) return 0;
    quor::unique_file f(CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f.get(), &size) || size.QuadPart <= 0) return 0;
    DWORD bytes = size.QuadPart > kCsvMaxFileBytes ? kCsvMaxFileBytes : (DWORD)size.QuadPart;
    std::string raw(bytes, '\0');
    DWORD done = 0;
    while (done < bytes) {
        DWORD got = 0;
        if (!ReadFile(f.get(), &raw[done], bytes - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    raw.resize(done);

    // Runs of line breaks followed by more text become one row separator.
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] == '\r' || raw[i] == '\n') {
            while (i < raw.size() && (raw[i] == '\r' || raw[i] == '\n')) ++i;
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
            if (fEnd == std::string::npos || fEnd > rowEnd) fEnd = rowEnd;
            if (fEnd > f0 && fields < 20) {
                if (fields == 0) memset(&row, 0, sizeof row);
                PutField(row.field[fields++], ansi.data() + f0, fEnd - f0);
            }
            f0 = fEnd + 1;
        }
        if (fields > 0) ++rows;
        pos = rowEnd + 1;
    }
    return rows;
}
