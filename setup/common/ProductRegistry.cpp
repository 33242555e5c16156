/*
 * Stores, reads and removes the product's registry values below either the machine or the user
 * root. A RegistryPlace carries the root and both key paths, so the functions that take one work
 * the same for either. A setup picks its place once with WritablePlace and passes it to
 * WriteProductKey and WriteUninstallEntry, which keeps both keys under one root. The writers
 * return false if any value could not be stored, and values written before that stay.
 */
#include "ProductRegistry.h"

#include "InstallPaths.h"
#include "unique_handle.h"

const wchar_t kProductName[] = L"Corvane贵金属";
const wchar_t kProductKeyPath[] = L"SOFTWARE\\CORVANE";
const wchar_t kUninstallKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane贵金属";

namespace {
const wchar_t kProductVersion[] = L"1.0.0.1";
// Shown in the list of installed programs, separately from kProductVersion, which goes into the
// product key; changing one leaves the other as it is.
const wchar_t kDisplayVersion[] = L"1.5.8601";
const wchar_t kPublisher[] = L"Corvane";
const wchar_t kUrlInfoAbout[] = L"";

bool SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
    // The stored size includes the terminating null.
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            (DWORD)((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Opens the key when it already exists and creates it otherwise. On failure the result is empty,
// which the writers test before storing anything.
quor::unique_hkey CreateKey(HKEY root, const std::wstring& path) {
    quor::unique_hkey key;
    if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        key.reset();
    return key;
}
}  // namespace

RegistryPlace MachinePlace() { return RegistryPlace{HKEY_LOCAL_MACHINE, kProductKeyPath, kUninstallKeyPath}; }
RegistryPlace UserPlace() { return RegistryPlace{HKEY_CURRENT_USER, kProductKeyPath, kUninstallKeyPath}; }

bool CanWrite(const RegistryPlace& place) {
    quor::unique_hkey key;
    // The test really creates the key, and it stays behind when the answer is yes. ReadProductKey
    // then returns true with installedBefore still false, so that flag, not the return value,
    // tells of an earlier installation.
    return ::RegCreateKeyExW(place.root, place.productKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                             key.put(), nullptr) == ERROR_SUCCESS;
}

// Order is preference: with the machine place first, the user place is taken only when the machine
// key cannot be written.
RegistryPlace WritablePlace(const std::vector<RegistryPlace>& candidates) {
    for (const auto& place : candidates)
        if (CanWrite(place)) return place;
    // When no candidate is writable, a place is still returned, and the failure shows up in the
    // later writes.
    return candidates.empty() ? UserPlace() : candidates.back();
}

bool WriteProductKey(const RegistryPlace& place, const std::wstring& installPath) {
    quor::unique_hkey key = CreateKey(place.root, place.productKey);
    if (!key) return false;
    bool ok = SetText(key.get(), L"bFirstRun", L"1");
    // Using &= instead of && means the remaining values are still tried after one fails.
    ok &= SetText(key.get(), L"version", kProductVersion);
    ok &= SetText(key.get(), L"installPath", installPath);
    ok &= SetText(key.get(), L"appName", kProductName);
    return ok;
}

bool ReadPathValue(HKEY key, const wchar_t* name, std::wstring* out) {
    // Cleared first, so each failure below leaves an empty string and not the caller's old value.
    out->clear();
    wchar_t buffer[MAX_PATH + 1] = {};
    // One character is held back, because a stored string need not end in a null and the
    // terminator below needs room.
    DWORD type = 0, size = sizeof(buffer) - sizeof(wchar_t);
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;   // ERROR_MORE_DATA included: a cut path would name another folder
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // size now holds the bytes read. "D:\K" with its null takes 10, so index 5 is set; the largest
    // accepted size, 520, gives index 260, the last element.
    buffer[size / sizeof(wchar_t)] = L'\0';
    std::wstring value(buffer);
    // A string of 260 characters stored without a null fits the buffer but is too long for
    // MAX_PATH, which counts the null.
    if (value.size() >= MAX_PATH) return false;
    *out = value;
    return true;
}

bool ReadProductKey(const RegistryPlace& place, ProductInfo* info) {
    *info = ProductInfo{};
    quor::unique_hkey key;
    if (::RegOpenKeyExW(place.root, place.productKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    std::wstring firstRun;
    info->installedBefore = ReadPathValue(key.get(), L"bFirstRun", &firstRun) && firstRun == L"1";
    // A missing path or name leaves an empty string and does not make the function fail; true says
    // only that the key could be opened.
    ReadPathValue(key.get(), L"installPath", &info->installPath);
    ReadPathValue(key.get(), L"appName", &info->appName);
    return true;
}

bool WriteUninstallEntry(const RegistryPlace& place, const std::wstring& kitFolder, const std::wstring& installPath) {
    quor::unique_hkey key = CreateKey(place.root, place.uninstallKey);
    if (!key) return false;
    bool ok = SetText(key.get(), L"DisplayName", kProductName);
    // The quotes keep a path with spaces in one piece when it is run as a command line. The
    // uninstaller is in the kit folder, while the icon below comes from the program in the install
    // folder.
    ok &= SetText(key.get(), L"UninstallString", L"\"" + JoinPath(kitFolder, L"uninstall.exe") + L"\"");
    ok &= SetText(key.get(), L"Publisher", kPublisher);
    ok &= SetText(key.get(), L"DisplayVersion", kDisplayVersion);
    ok &= SetText(key.get(), L"DisplayIcon", JoinPath(installPath, kProgramFile));
    ok &= SetText(key.get(), L"URLInfoAbout", kUrlInfoAbout);
    ::RegFlushKey(key.get());
    return ok;
}

// Each path is removed with everything below it, so both must name the product's own keys. Results
// are not reported, and keys that are already gone do no harm.
void DeleteProductKeys(const RegistryPlace& place) {
    // The keys hold values only; deleting the tree also takes a subkey someone added by hand,
    // which is still ours.
    ::RegDeleteTreeW(place.root, place.productKey.c_str());
    ::RegDeleteKeyW(place.root, place.productKey.c_str());
    ::RegDeleteTreeW(place.root, place.uninstallKey.c_str());
    ::RegDeleteKeyW(place.root, place.uninstallKey.c_str());
}
