#pragma once
// What the uninstaller removes, apart from its window: shortcuts, registry entries, the
// installed files and the kit folder's contents (except the uninstaller itself).
//
// Only what the installation put in place is removed: the install folder's and the kit
// folder's install lists name the files. The rest of the install folder (the user's settings,
// caches, downloaded data, logs) goes only when the user asks for it, and then only when the
// folder is one this product installed (it holds the install list) and is none of the
// system's or the user's own well-known folders or a drive root. Links are never followed.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ProductRegistry.h"

struct UninstallPlan {
    std::wstring installPath;      // "" when the product key is gone: no folder is touched
    std::wstring kitFolder;
    std::wstring appName;          // shortcut name; the product name when "" or not a plain name
    std::wstring desktopFolder;
    std::wstring programsFolder;
    std::vector<RegistryPlace> registry;   // every place whose entries are removed
    bool clearUserData = false;
};

struct UninstallReport {
    bool installFolderTouched = false;  // false: no path, no install list, or a protected folder
    bool installFolderGone = false;
    int leftBehind = 0;                 // listed entries that could not be removed
};

// The plan for this machine: the install path and name from the product key (the machine's,
// else the current user's), the kit folder and the user's shell folders.
UninstallPlan PlanFromSystem();

// Runs the removal; `progress` (may be empty) hears 20, 50 and 100.
UninstallReport RemoveProduct(const UninstallPlan& plan, const std::function<void(int)>& progress);
