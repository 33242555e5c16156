#include "VersionCache.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "AnsiText.h"
#include "ShellConfig.h"
#include "quordatacache.h"

long _systemVersion = 0;
long _updateVersion = 0;
long _cacheVersion = 0;

namespace {
const wchar_t kVersion[] = L"version";
const wchar_t kFile[] = L"file";
// Room for whole names and versions: a value cut short would never equal what the server
// announces, and its part would be downloaded again at every start.
constexpr size_t kValueChars = 259;
// A damaged count must not make the start-up read keys for ever.
constexpr int kMaxParts = 1024;

const wchar_t* KeyOf(int which) {
    switch (which) {
    case kVersionSystem: return L"system";
    case kVersionUpdate: return L"update";
    case kVersionCache: return L"cache";
    default: return nullptr;
    }
}
}  // namespace

std::wstring versionCachePath() { return std::wstring(__main_home__) + L"update\\version.cache"; }

void readVersionCache() {
    const std::wstring path = versionCachePath();
    _systemVersion = ReadConfigInt(kVersion, L"system", 0, path.c_str());
    _updateVersion = ReadConfigInt(kVersion, L"update", 0, path.c_str());
    _cacheVersion = ReadConfigInt(kVersion, L"cache", 0, path.c_str());
}

void writeVersionValue(int which, long value) {
    const wchar_t* key = KeyOf(which);
    if (!key) return;
    const std::wstring path = versionCachePath();
    WriteConfigString(kVersion, key, std::to_wstring(value), path.c_str());
}

void loadFileVersions(std::map<std::string, std::string>& versions) {
    const std::wstring path = versionCachePath();
    const int count = std::min(ReadConfigInt(kFile, L"number", 0, path.c_str()), kMaxParts);
    for (int i = 0; i < count; ++i) {
        const std::wstring name = ReadConfigString(kFile, (L"name" + std::to_wstring(i)).c_str(), L"", kValueChars, path.c_str());
        const std::wstring version =
            ReadConfigString(kFile, (L"version" + std::to_wstring(i)).c_str(), L"", kValueChars, path.c_str());
        versions[AnsiFromWide(name)] = AnsiFromWide(version);
    }
}

void saveFileVersions(const std::map<std::string, std::string>& versions) {
    const std::wstring path = versionCachePath();
    WriteConfigInt(kFile, L"number", (int)versions.size(), path.c_str());
    int i = 0;
    for (const auto& entry : versions) {
        WriteConfigString(kFile, (L"name" + std::to_wstring(i)).c_str(), WideFromAnsi(entry.first), path.c_str());
        WriteConfigString(kFile, (L"version" + std::to_wstring(i)).c_str(), WideFromAnsi(entry.second), path.c_str());
        ++i;
    }
}
