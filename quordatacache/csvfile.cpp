// The CSV reader: a UTF-8 file of comma-separated rows into fixed ANSI fields.
#include <windows.h>

#include <cstring>
#include <string>

#include "quordatacache.h"
#include "unique_handle.h"

namespace {

// Caps one read, so that the byte count fits a DWORD and the text lengths cast to int below cannot
// overflow. A larger file gives just its first 67108864 bytes.
constexpr DWORD kCsvMaxFileBytes = 64u << 20;

// Gives the Windows test the plain function type that SplitCsvRows takes, so the splitter itself
// needs no Windows header.
bool AnsiLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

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
    // ReadFile may deliver less than asked, so each pass goes on at done. A failure or an early
    // end stops the loop, and the resize keeps the bytes that did arrive.
    while (done < bytes) {
        DWORD got = 0;
        if (!ReadFile(f.get(), &raw[done], bytes - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    raw.resize(done);

    // Runs of line breaks followed by more text become one row separator.
    const std::string text = JoinCsvLines(raw.data(), raw.size());
    // Text is empty when nothing could be read or the file held nothing but line breaks.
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

    // The split comes after the conversion because the 99-byte limit of a field counts ANSI bytes,
    // not UTF-8 ones.
    return SplitCsvRows(ansi, &AnsiLeadByte, out, maxRows);
}
