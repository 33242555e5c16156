/*
 * Reads and writes INI values through the Windows profile functions, with the system configuration
 * used for a null file. Integers are written as text by the string writer. Enciphered values take
 * the same string path, with a code-page conversion on each side because the cipher works on
 * bytes.
 */
#include "ShellConfig.h"

#include <windows.h>

#include <vector>

#include "BlowfishCipher.h"
#include "CodePageText.h"
#include "quordatacache.h"

namespace {
const wchar_t* FileOrSystem(const wchar_t* file) { return file ? file : __iniSysConfig__; }
constexpr size_t kCipheredValueChars = 128;
}  // namespace

std::wstring ReadConfigString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, size_t maxChars,
                              const wchar_t* file) {
    // The extra element is for the terminator, so a value of exactly maxChars characters comes
    // back whole.
    std::vector<wchar_t> buffer(maxChars + 1, L'\0');
    GetPrivateProfileStringW(section, key, fallback ? fallback : L"", buffer.data(), (DWORD)buffer.size(),
                             FileOrSystem(file));
    return std::wstring(buffer.data());
}

int ReadConfigInt(const wchar_t* section, const wchar_t* key, int fallback, const wchar_t* file) {
    return (int)GetPrivateProfileIntW(section, key, fallback, FileOrSystem(file));
}

bool WriteConfigString(const wchar_t* section, const wchar_t* key, const std::wstring& value, const wchar_t* file) {
    return WritePrivateProfileStringW(section, key, value.c_str(), FileOrSystem(file)) != FALSE;
}

bool WriteConfigInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* file) {
    return WriteConfigString(section, key, std::to_wstring(value), file);
}

std::wstring readCipheredConfigString(const wchar_t* section, const wchar_t* key) {
    const std::string stored = AnsiFromWide(ReadConfigString(section, key, L"", kCipheredValueChars));
    return WideFromAnsi(decipherText(stored.c_str()));
}

// Measured in code-page bytes, not characters: a double-byte character takes two of them.
bool fitsCipheredConfig(const std::wstring& text) { return AnsiFromWide(text).size() <= kCipherTextMaxBytes; }

bool writeCipheredConfigString(const wchar_t* section, const wchar_t* key, const std::wstring& text) {
    std::string stored;
    // Returning before the write leaves the value already in the file as it was.
    if (!encipherText(stored, AnsiFromWide(text))) return false;
    return WriteConfigString(section, key, WideFromAnsi(stored));
}
