#pragma once
// Unpacking one of our own archives into a folder: the step the bootstrap and the install
// worker share. Only the archive it is given is unpacked and then deleted; any other archive a
// user keeps in the same folder is left alone.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

struct UnpackReport {
    bool opened = false;          // false: the archive could not be opened and was left in place
    int written = 0;              // entries extracted in this run
    int unchanged = 0;            // entries skipped because the file on disk is the same
    std::vector<std::wstring> failed;   // names (or "#index") of entries that could not be written
    // Of those, the entries the archive itself spoils rather than the folder: a name that cannot
    // be installed safely, a damaged header or contents.
    std::vector<std::wstring> refused;
};

// Extracts every entry of `archivePath` below `targetFolder`, skipping files whose size and
// modification time (to the minute, UTC) already match the entry, records every entry that is
// now in place in the folder's install list, and deletes the archive file. `running`, when
// given, is read between entries; clearing it stops the unpacking (the archive then stays).
UnpackReport UnpackArchive(const std::wstring& archivePath, const std::wstring& targetFolder,
                           const std::atomic<int>* running = nullptr);

// Writes resource (type "CUSTOM", `id`) of `module` to `path`, replacing an older file.
enum class ResourceWrite { Ok, Missing, CannotCreate, WriteFailed };
ResourceWrite WriteResourceToFile(HMODULE module, int id, const std::wstring& path);
