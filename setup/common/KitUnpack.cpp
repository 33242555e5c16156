/*
 * Unpacks an archive into a folder and writes embedded resources to disk. UnpackArchive goes
 * through the entries by index, skips those already in place, extracts the rest and sorts each
 * outcome into the report. Afterwards it closes the archive, merges the names now in place into
 * the folder's list and deletes the archive unless it was stopped. One bad entry does not end the
 * run, so callers have to look at the report's failed and refused names as well as at opened.
 */
#include "KitUnpack.h"

#include "ArchiveReader.h"
#include "InstallManifest.h"
#include "InstallPaths.h"
#include "unique_handle.h"

namespace {

// Seconds are left out: 10:15:02 and 10:15:58 match, 10:15:59 and 10:16:00 do not. A time that
// cannot be converted counts as different, so the entry is extracted again.
bool SameToTheMinute(const FILETIME& a, const FILETIME& b) {
    SYSTEMTIME x, y;
    if (!::FileTimeToSystemTime(&a, &x) || !::FileTimeToSystemTime(&b, &y)) return false;
    return x.wYear == y.wYear && x.wMonth == y.wMonth && x.wDay == y.wDay && x.wHour == y.wHour &&
           x.wMinute == y.wMinute;
}

// Whether the file on disk is the entry as it was unpacked before.
bool IsUnchanged(const std::wstring& path, const ArchiveItem& item) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    // An existing folder matches a folder entry whatever its time, and never matches a file entry.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return (item.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (item.attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // A file of 4 GiB or more on disk never counts as unchanged and is extracted again.
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow != (DWORD)item.uncompressedSize) return false;
    return SameToTheMinute(data.ftLastWriteTime, item.modificationTime);
}

// Results that come from the archive's own bytes, not from the folder being written.
bool IsArchiveFault(int result) {
    switch (result) {
    case ARCHIVE_E_BADNAME:
    case ARCHIVE_E_HEADER:
    case ARCHIVE_E_READ:
    case ARCHIVE_E_PASSWORD:
    case ARCHIVE_E_INFLATE:
    case ARCHIVE_E_CRC: return true;
    // Other results are reported as failed but not as refused.
    default: return false;
    }
}

}  // namespace

UnpackReport UnpackArchive(const std::wstring& archivePath, const std::wstring& targetFolder,
                           const std::atomic<int>* running) {
    UnpackReport report;
    ArchiveHandle* archive = openArchive(archivePath.c_str());
    if (!archive) return report;
    report.opened = true;
    std::wstring base = targetFolder;
    if (base.empty() || (base.back() != L'\\' && base.back() != L'/')) base += L'/';
    setArchiveBaseFolder(archive, base.c_str());

    std::vector<std::wstring> inPlace;
    ArchiveItem item;
    // Index -1 asks for the archive as a whole, and item.index then holds the number of entries.
    // It is copied out before the loop reuses item.
    getArchiveItem(archive, -1, &item);
    int count = item.index;
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        // Read before each entry, so an entry being extracted is finished first. A null pointer
        // means the run cannot be stopped.
        if (running && !running->load()) {
            stopped = true;
            break;
        }
        int described = getArchiveItem(archive, i, &item);
        if (described != ARCHIVE_OK) {
            // An entry without a readable name is reported by position, for example "#7".
            report.failed.push_back(item.name[0] ? std::wstring(item.name) : L"#" + std::to_wstring(i));
            if (IsArchiveFault(described)) report.refused.push_back(report.failed.back());
            continue;
        }
        std::wstring path = JoinPath(targetFolder, item.name);
        bool folder = (item.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        std::wstring listed = folder ? std::wstring(item.name) + L"\\" : std::wstring(item.name);
        if (IsUnchanged(path, item)) {
            ++report.unchanged;
            // Skipped entries are listed too; otherwise a repeat run that writes nothing would add
            // nothing to a missing list.
            inPlace.push_back(listed);
            continue;
        }
        const int unzipped = unzipArchiveItem(archive, i, item.name);
        if (unzipped == ARCHIVE_OK) {
            ++report.written;
            inPlace.push_back(listed);
        } else {
            report.failed.push_back(item.name);
            // Refused names are a subset of the failed ones: a checksum error appears in both, a
            // file that could not be written only in failed.
            if (IsArchiveFault(unzipped)) report.refused.push_back(item.name);
        }
    }
    // Closed before the file is deleted below. The merge also runs after a stop, so what was
    // extracted so far is on the list.
    freeArchive(archive);
    MergeManifest(targetFolder, inPlace);
    // Failed entries do not keep the archive; only a stop does.
    if (!stopped) ::DeleteFileW(archivePath.c_str());
    return report;
}

ResourceWrite WriteResourceToFile(HMODULE module, int id, const std::wstring& path) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"CUSTOM");
    if (!found) return ResourceWrite::Missing;
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    DWORD size = ::SizeofResource(module, found);
    // Tested before the target is opened, so a missing resource leaves an older file at that path
    // untouched. The bytes belong to the module and need no release.
    if (!bytes) return ResourceWrite::Missing;
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return ResourceWrite::CannotCreate;
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes, size, &written, nullptr) || written != size) {
        // The handle allows no sharing, so it must be closed before the partial file can be
        // deleted.
        file.reset();
        ::DeleteFileW(path.c_str());
        return ResourceWrite::WriteFailed;
    }
    return ResourceWrite::Ok;
}
