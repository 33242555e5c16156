#pragma once
// The work of corvane_setup: write the installer kit archive from the program's resources into
// the kit folder, unpack it there, and start the installer from it.
#include <windows.h>

#include <string>

#include "KitUnpack.h"

enum : int { IDR_KIT_ARCHIVE = 130 };
extern const wchar_t kKitArchiveName[];     // "corvane_setup.zip"
extern const wchar_t kInstallerProgram[];   // "corvaneInstall.exe"

enum class BootstrapResult {
    Ok,
    NoKitFolder,        // the kit folder cannot be created
    NoArchive,          // the program carries no kit archive
    CannotWriteArchive, // the archive cannot be written to the kit folder
    CannotOpenArchive,  // the written archive does not open
    NoInstaller,        // the installer is not in the kit folder after unpacking
};

// Unpacks the kit archive (resource IDR_KIT_ARCHIVE of `module`) into `kitFolder`. Entries that
// cannot be written (a file held open by another program) are listed in the report; the rest
// of the kit is still written.
BootstrapResult UnpackKit(HMODULE module, const std::wstring& kitFolder, UnpackReport* report);

// The message shown to the user for a failure.
const wchar_t* BootstrapMessage(BootstrapResult result);
