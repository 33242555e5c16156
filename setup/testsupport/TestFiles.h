#pragma once
// File helpers of the installation tests.
#include <string>

bool Exists(const std::wstring& path);
// Writes (replacing) a file with the bytes of `text`; false when it cannot.
bool WriteTextFile(const std::wstring& path, const std::string& text);
