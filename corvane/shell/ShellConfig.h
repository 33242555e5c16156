#pragma once
// INI values of the system configuration (__iniSysConfig__, config\corvane.conf) and of other
// INI files, through the Windows profile functions. A null file means the system configuration.
#include <string>

// The value, cut to at most maxChars characters; `fallback` when the key is missing.
std::wstring ReadConfigString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback,
                              size_t maxChars = 260, const wchar_t* file = nullptr);
// The leading decimal number of the value; `fallback` when the key is missing.
int ReadConfigInt(const wchar_t* section, const wchar_t* key, int fallback, const wchar_t* file = nullptr);
bool WriteConfigString(const wchar_t* section, const wchar_t* key, const std::wstring& value,
                       const wchar_t* file = nullptr);
bool WriteConfigInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* file = nullptr);

// Passwords are kept enciphered (BlowfishCipher.h). The deciphered text of the value, read as at
// most 128 characters; meaningless text for a value the cipher did not write.
std::wstring readCipheredConfigString(const wchar_t* section, const wchar_t* key);
// False, and nothing written, when the text takes more than 63 bytes in the system code page.
bool writeCipheredConfigString(const wchar_t* section, const wchar_t* key, const std::wstring& text);
// Whether a text can be stored enciphered.
bool fitsCipheredConfig(const std::wstring& text);
