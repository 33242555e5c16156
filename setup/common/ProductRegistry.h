#pragma once
// The product's registry entries: the product key (install path, first-run mark) and the entry
// in the system's list of installed programs.
//
// Both belong under HKEY_LOCAL_MACHINE, which only an administrator may write. A setup run
// without those rights writes them under HKEY_CURRENT_USER instead (the same key paths): the
// program is then listed among the current user's installed programs, and the uninstaller
// finds it there. RegistryPlace says which of the two an installation uses.
#include <windows.h>

#include <string>
#include <vector>

extern const wchar_t kProductName[];        // "Corvane贵金属"
extern const wchar_t kProductKeyPath[];     // "SOFTWARE\CORVANE"
extern const wchar_t kUninstallKeyPath[];   // "...\CurrentVersion\Uninstall\Corvane贵金属"

struct RegistryPlace {
    HKEY root = nullptr;
    std::wstring productKey;
    std::wstring uninstallKey;
};

RegistryPlace MachinePlace();
RegistryPlace UserPlace();
// Whether this process may create and write the place's product key.
bool CanWrite(const RegistryPlace& place);
// The first place of `candidates` that this process may write (the last one when none may).
RegistryPlace WritablePlace(const std::vector<RegistryPlace>& candidates);

// "bFirstRun" = "1", "version", "installPath", "appName".
bool WriteProductKey(const RegistryPlace& place, const std::wstring& installPath);

struct ProductInfo {
    bool installedBefore = false;   // "bFirstRun" is "1"
    std::wstring installPath;       // "" when missing or too long to be a path
    std::wstring appName;
};
// Reads without creating anything. False when the key does not exist.
bool ReadProductKey(const RegistryPlace& place, ProductInfo* info);

// The uninstall entry; the uninstaller's command line is quoted.
bool WriteUninstallEntry(const RegistryPlace& place, const std::wstring& kitFolder, const std::wstring& installPath);

// Removes the product key and the uninstall entry (values and the keys themselves).
void DeleteProductKeys(const RegistryPlace& place);

// A REG_SZ value of at most MAX_PATH-1 characters; false when missing, not text or longer.
bool ReadPathValue(HKEY key, const wchar_t* name, std::wstring* out);
