#include "VersionCache.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "CodePageText.h"
#include "ShellConfig.h"
#include "VersionText.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"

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
    struct {
        const wchar_t* key;
        long* value;
        long builtIn;
    } values[] = {{L"system", &_systemVersion, kBuiltSystemVersion},
                  {L"update", &_updateVersion, kBuiltUpdateVersion},
                  {L"cache", &_cacheVersion, kBuiltCacheVersion}};
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        for (auto& v : values) *v.value = 0;
        return;
    }
    // A file that exists always holds all three values: one that is missing or does not parse
    // is damage (a version 0 from it would ask for an upgrade at every start), so it takes this
    // build's own version and the file is written again whole.
    bool damaged = false;
    for (auto& v : values) {
        const std::wstring text = ReadConfigString(kVersion, v.key, L"", 32, path.c_str());
        if (!ParseVersionText(text.data(), text.size(), *v.value)) {
            *v.value = v.builtIn;
            damaged = true;
        }
    }
    if (!damaged) return;
    write_log(L"%s is damaged and is written again", path.c_str());
    std::map<std::string, std::string> parts;
    loadFileVersions(parts);
    DeleteFileW(path.c_str());
    for (const auto& v : values) WriteConfigString(kVersion, v.key, std::to_wstring(*v.value), path.c_str());
    saveFileVersions(parts);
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
