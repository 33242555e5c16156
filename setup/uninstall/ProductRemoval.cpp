#include "ProductRemoval.h"

#include <shlobj.h>

#include <algorithm>

#include "ArchiveReader.h"
#include "InstallManifest.h"
#include "InstallPaths.h"

namespace {

const wchar_t kUninstallerFile[] = L"uninstall.exe";
// Files the install worker writes into the kit folder besides what the kit archive holds.
const wchar_t* const kKitWorkFiles[] = {L"corvane_install.zip", L"corvane_setup.zip"};

// An install list is a file anyone could edit: an entry counts only when it is already a clean
// relative name, so "..\..\x" or "C:\x" in the list never reach a delete call.
bool IsCleanRelative(const std::wstring& entry, bool* folder) {
    std::wstring name = entry;
    *folder = !name.empty() && name.back() == L'\\';
    if (*folder) name.pop_back();
    wchar_t cleaned[MAX_PATH];
    return CleanArchiveName(name.c_str(), cleaned, MAX_PATH) && name == cleaned;
}

bool IsPlainName(const std::wstring& name) {
    wchar_t cleaned[MAX_PATH];
    return !name.empty() && CleanArchiveName(name.c_str(), cleaned, MAX_PATH) && name == cleaned &&
           name.find(L'\\') == std::wstring::npos;
}

bool DeleteListedFile(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;   // listed as a file: not ours now
    if (attributes & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return ::DeleteFileW(path.c_str()) != FALSE;
}

// Removes what `folder`'s install list names (except `keep`), then the list itself and the
// listed folders that are empty now. Returns the number of entries that stayed.
int RemoveListed(const std::wstring& folder, const wchar_t* keep) {
    std::vector<std::wstring> files, folders;
    for (const auto& entry : ReadManifest(folder)) {
        bool isFolder = false;
        if (!IsCleanRelative(entry, &isFolder)) continue;
        (isFolder ? folders : files).push_back(isFolder ? entry.substr(0, entry.size() - 1) : entry);
    }
    int left = 0;
    for (const auto& file : files) {
        if (keep && _wcsicmp(file.c_str(), keep) == 0) continue;
        // A file below a linked folder is not ours to touch.
        std::wstring parent = file.find(L'\\') == std::wstring::npos ? L"" : file.substr(0, file.rfind(L'\\'));
        if (!parent.empty() && IsReparsePoint(JoinPath(folder, parent))) { ++left; continue; }
        if (!DeleteListedFile(JoinPath(folder, file))) ++left;
    }
    // Deepest first, so a parent is empty by the time its turn comes.
    std::sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
    });
    for (const auto& sub : folders) {
        std::wstring path = JoinPath(folder, sub);
        if (IsReparsePoint(path)) ::RemoveDirectoryW(path.c_str());   // the link itself only
        else RemoveEmptyFolder(path);
    }
    ::DeleteFileW(JoinPath(folder, kManifestName).c_str());
    return left;
}

void RemoveShortcuts(const UninstallPlan& plan) {
    std::wstring name = IsPlainName(plan.appName) ? plan.appName : std::wstring(kProductName);
    if (!plan.desktopFolder.empty()) ::DeleteFileW(JoinPath(plan.desktopFolder, name + L".lnk").c_str());
    if (plan.programsFolder.empty()) return;
    std::wstring menu = JoinPath(plan.programsFolder, name);
    ::DeleteFileW(JoinPath(menu, name + L".lnk").c_str());
    ::DeleteFileW(JoinPath(menu, L"卸载" + name + L".lnk").c_str());
    RemoveEmptyFolder(menu);
}

}  // namespace

UninstallPlan PlanFromSystem() {
    UninstallPlan plan;
    plan.registry = {MachinePlace(), UserPlace()};
    for (const auto& place : plan.registry) {
        ProductInfo info;
        if (ReadProductKey(place, &info) && !info.installPath.empty()) {
            plan.installPath = info.installPath;
            plan.appName = info.appName;
            break;
        }
    }
    plan.kitFolder = DefaultKitFolder();
    plan.desktopFolder = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    plan.programsFolder = ShellFolder(CSIDL_PROGRAMS);
    return plan;
}

UninstallReport RemoveProduct(const UninstallPlan& plan, const std::function<void(int)>& progress) {
    auto report = [&](int percent) { if (progress) progress(percent); };
    UninstallReport result;
    RemoveShortcuts(plan);
    report(20);
    for (const auto& place : plan.registry) DeleteProductKeys(place);
    report(50);

    const std::wstring& install = plan.installPath;
    DWORD attributes = install.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(install.c_str());
    bool ours = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IsProtectedFolder(install) && HasManifest(install);
    if (ours) {
        result.installFolderTouched = true;
        if (plan.clearUserData) {
            result.installFolderGone = DeleteTree(install);
        } else {
            result.leftBehind = RemoveListed(install, nullptr);
            result.installFolderGone = RemoveEmptyFolder(install);
        }
    }

    if (!plan.kitFolder.empty() && !IsReparsePoint(plan.kitFolder)) {
        RemoveListed(plan.kitFolder, kUninstallerFile);
        for (const wchar_t* file : kKitWorkFiles) ::DeleteFileW(JoinPath(plan.kitFolder, file).c_str());
    }
    report(100);
    return result;
}
