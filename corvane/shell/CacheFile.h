#pragma once
// Whole-file access for the cache files under the home folder. A cache is read whole, and
// written whole to a temporary file that replaces it, so a failure never leaves half a file.
#include <cstdint>
#include <cstring>
#include <string>

#include "quorbytes.h"

// The home folder (__main_home__) joined with a relative path.
std::wstring homePath(const std::wstring& relative);

// Opens the file, creating it empty when missing, and reads it whole into `contents`. False
// when it cannot be opened or read; a file larger than maxBytes reads as empty.
bool readCacheFile(const std::wstring& path, std::string& contents, size_t maxBytes = 256u << 20);
// Replaces the file with `contents`. False when the new file could not be put in place.
bool writeCacheFile(const std::wstring& path, const std::string& contents);

// Replies and files hold little-endian fields; the shell reads and writes them unqualified.
using quor::AppendU32;
using quor::PutU32;
using quor::ReadU32;
