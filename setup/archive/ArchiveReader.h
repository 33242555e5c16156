#pragma once
// The archive reader of the installation programs: opens a ZIP file (through minizip, on a
// Win32 file layer), describes its entries with clean relative names, Windows attributes and
// file times, and extracts an entry below a base folder.
//
// Nothing read from an archive ever leaves the base folder: names are cleaned component by
// component (drives, roots, "." and ".." climbs removed), and a name that cannot be made safe
// (device names, characters Windows does not allow, too long) is refused with
// ARCHIVE_E_BADNAME. Extraction writes a temporary file beside the target and renames it over
// the target only when every byte arrived and the CRC matched: a failed entry leaves neither a
// partial file nor a damaged older copy.
//
// Threading: a handle belongs to one thread at a time. The last open result is per process.
#include <windows.h>

#include "archive_entry.h"

// Result codes (0 success).
enum : int {
    ARCHIVE_OK = 0,
    ARCHIVE_E_OPEN = 0x200,          // file cannot be opened or created
    ARCHIVE_E_WRITE = 0x400,         // write failed
    ARCHIVE_E_HEADER = 0x700,        // corrupt entry header
    ARCHIVE_E_READ = 0x800,          // read failed or not seekable
    ARCHIVE_E_PASSWORD = 0x1000,     // the entry needs a password
    ARCHIVE_E_ARGUMENT = 0x10000,    // bad argument (index out of range, null pointer)
    ARCHIVE_E_BADNAME = 0x20000,     // the name cannot be made into a safe relative path
    ARCHIVE_E_KIND = 0x80000,        // wrong handle kind
    ARCHIVE_E_ALREADY_OPEN = 0x1000000,
    ARCHIVE_E_INFLATE = 0x5000000,   // decompression failed
    ARCHIVE_E_CRC = 0x6000000,       // every byte read, but the checksum is wrong
};

// One entry as the callers see it; the layout is fixed at 560 bytes.
struct ArchiveItem {
    int index;                 // for index -1 requests: the number of entries
    wchar_t name[260];         // clean relative name, "\" separated; "" when refused
    DWORD attributes;          // FILE_ATTRIBUTE_* (read-only, hidden, system, directory, archive)
    FILETIME accessTime;       // UTC
    FILETIME creationTime;     // UTC
    FILETIME modificationTime; // UTC
    int compressedSize;
    int uncompressedSize;
};
static_assert(sizeof(ArchiveItem) == 560, "entry description shared by the installation programs");

class ArchiveReader;

// What callers keep: kind 1 is an archive read from a file.
struct ArchiveHandle {
    int kind;
    ArchiveReader* reader;
};

enum : int { ARCHIVE_KIND_FILE = 1 };

// Opens an archive file and reads its central directory. Null on failure; archiveLastResult()
// then tells why (ARCHIVE_E_OPEN for a missing or unreadable file or directory).
ArchiveHandle* openArchive(const wchar_t* path);
int archiveLastResult();

// Index -1: out = {number of entries, everything else zero}. Otherwise the entry's description;
// a name that cannot be made safe gives ARCHIVE_E_BADNAME with every other field filled.
int getArchiveItem(ArchiveHandle* handle, int index, ArchiveItem* out);

// The folder that relative targets are resolved against (created when missing at extraction).
// The default is the process's current folder.
int setArchiveBaseFolder(ArchiveHandle* handle, const wchar_t* folder);

// Extracts entry `index` to `target`, a name below the base folder; the target is cleaned like
// an entry name, so a drive, a leading separator or a climb never leaves the base folder.
// A folder on the way that is a reparse point (junction, symbolic link) is refused.
int unzipArchiveItem(ArchiveHandle* handle, int index, const wchar_t* target);

// Closes the archive and frees the handle (null is accepted).
void freeArchive(ArchiveHandle* handle);
