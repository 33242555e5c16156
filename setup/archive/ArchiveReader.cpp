/*
 * Exports a small C-style interface for listing and unpacking zip archives through minizip,
 * addressed by entry index. openArchive builds a reader and wraps it in a handle; the other calls
 * go through ReaderOf, which checks the handle before passing them on, and freeArchive ends the
 * handle's life. Extraction first describes the entry, then unpacks to a temporary file beside the
 * target and renames it into place, so a failed unpack never leaves a partial file under the final
 * name. The calls on one handle share its cursor, cache and buffer without locking, so they must
 * not overlap.
 */
#include "ArchiveReader.h"

#include <atomic>
#include <climits>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <unzip.h>

#include "Folders.h"
#include "archive_io.h"
#include "unique_handle.h"

namespace {

// Written by openArchive alone and shared by the whole process, so a later open on any thread
// replaces the value.
std::atomic<int> g_lastResult{ARCHIVE_OK};

const size_t kOutputBufferSize = 0x4000;
// Name and extra-field lengths are 16-bit in the zip format, so 0xFFFF is the largest either can
// be.
const size_t kMaxExtraField = 0xFFFF;
const size_t kMaxRawName = 0xFFFF;

// Host systems whose external attributes are MS-DOS attribute bits.
bool IsDosHost(unsigned host) { return host == 0 || host == 7 || host == 11 || host == 14; }

// FILETIME counts 100 ns ticks from 1601, hence the factor of ten million and the offset to 1970:
// 1 second gives 116444736010000000. Negative seconds give dates before 1970.
FILETIME FileTimeFromUnix(LONGLONG seconds) {
    ULONGLONG ticks = (ULONGLONG)(seconds * 10000000LL + 116444736000000000LL);
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)ticks;
    ft.dwHighDateTime = (DWORD)(ticks >> 32);
    return ft;
}

// The DOS date and time of an entry are local time. An impossible date (month or day 0, hour
// 25, ...) falls back to the DOS epoch rather than leaving the time undefined.
FILETIME FileTimeFromDos(unsigned long dosDateTime) {
    // Seconds are stored halved. For example 0x58214A30 splits into date 0x5821, which is
    // 2024-01-01, and time 0x4A30, which is 09:17:32.
    unsigned date = (unsigned)(dosDateTime >> 16), time = (unsigned)(dosDateTime & 0xFFFF);
    SYSTEMTIME local{};
    local.wYear = (WORD)(1980 + (date >> 9));
    local.wMonth = (WORD)((date >> 5) & 15);
    local.wDay = (WORD)(date & 31);
    local.wHour = (WORD)(time >> 11);
    local.wMinute = (WORD)((time >> 5) & 63);
    local.wSecond = (WORD)((time & 31) * 2);
    SYSTEMTIME utc;
    FILETIME ft;
    if (::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) && ::SystemTimeToFileTime(&utc, &ft)) return ft;
    SYSTEMTIME epoch{};
    epoch.wYear = 1980;
    epoch.wMonth = 1;
    epoch.wDay = 1;
    ::SystemTimeToFileTime(&epoch, &ft);
    return ft;
}

// Applies the extended-timestamp block of the extra field; the DOS times stay where it has none.
void ApplyTimestampBlock(const unsigned char* extra, size_t length, ArchiveItem* item) {
    const ArchiveExtraTimes times = ReadExtendedTimestamps(extra, length);
    // The order must match the indices of times.present and times.seconds: modification, access,
    // creation.
    FILETIME* targets[3] = {&item->modificationTime, &item->accessTime, &item->creationTime};
    for (int k = 0; k < 3; ++k)
        if (times.present[k]) *targets[k] = FileTimeFromUnix(times.seconds[k]);
}

}  // namespace

// Owns one minizip handle and releases it on destruction. Indices count entries from 0 in the
// order minizip walks them.
class ArchiveReader {
public:
    ArchiveReader() { GetCurrentFolderAsBase(); }
    ~ArchiveReader() { Close(); }

    int Open(const wchar_t* path);
    int Describe(int index, ArchiveItem* out);
    int Extract(int index, const wchar_t* target);
    int SetBaseFolder(const wchar_t* folder);

private:
    void Close();
    void GetCurrentFolderAsBase();
    int MoveTo(int index);
    int CopyEntryTo(HANDLE file, const ArchiveItem& item);

    unzFile zip_ = nullptr;
    int openEntry_ = -1;            // entry open for reading, -1 none
    ArchiveItem cached_{};
    int cachedIndex_ = -1;
    long long position_ = 0;        // where the archive starts in its file
    // Allocated by the first extraction and reused by later ones; listing alone never needs it.
    std::unique_ptr<char[]> buffer_;
    // Either empty or ending in a separator, so a relative path can be appended directly. Extract
    // refuses to run while it is empty.
    wchar_t base_[MAX_PATH] = {};
    int count_ = 0;
    // Set to -1 when the position is unknown, which makes MoveTo start again from the first entry.
    int cursor_ = -1;               // minizip's current entry
    bool cachedNameRefused_ = false;
    bool cachedEncrypted_ = false;   // flag bit 0: this reader takes no passwords
};

// Taken once at construction, so later changes of the current directory have no effect. A path of
// at most 258 characters is accepted, which leaves room for the separator and the terminator; a
// longer one leaves the base empty.
void ArchiveReader::GetCurrentFolderAsBase() {
    DWORD n = ::GetCurrentDirectoryW(MAX_PATH - 1, base_);
    if (n == 0 || n >= MAX_PATH - 1) base_[0] = L'\0';
    size_t len = wcslen(base_);
    if (len && base_[len - 1] != L'\\' && base_[len - 1] != L'/') wcscat(base_, L"/");
}

int ArchiveReader::SetBaseFolder(const wchar_t* folder) {
    if (!folder || !*folder) return ARCHIVE_E_ARGUMENT;
    size_t len = wcslen(folder);
    bool needsSeparator = folder[len - 1] != L'\\' && folder[len - 1] != L'/';
    // The limit counts the added separator: 258 characters without one become 259 and fit with the
    // terminator, while 259 without one are refused. A refused folder leaves the previous base in
    // place.
    if (len + (needsSeparator ? 1 : 0) >= MAX_PATH) return ARCHIVE_E_ARGUMENT;
    wcscpy(base_, folder);
    if (needsSeparator) wcscat(base_, L"/");
    return ARCHIVE_OK;
}

int ArchiveReader::Open(const wchar_t* path) {
    if (zip_) return ARCHIVE_E_ALREADY_OPEN;
    if (!path || !*path) return ARCHIVE_E_OPEN;
    zlib_filefunc64_def functions;
    FillWin32ArchiveSource(&functions);
    // minizip hands the path pointer unchanged to the open callback, which is how a wide string
    // gets through its untyped parameter.
    zip_ = unzOpen2_64(path, &functions);
    if (!zip_) return ARCHIVE_E_OPEN;
    unz_global_info64 info;
    // Entry numbers are int throughout, so a larger count is refused before the cast below.
    if (unzGetGlobalInfo64(zip_, &info) != UNZ_OK || info.number_entry > (ZPOS64_T)INT_MAX) {
        Close();
        return ARCHIVE_E_OPEN;
    }
    count_ = (int)info.number_entry;
    position_ = 0;
    cursor_ = -1;
    return ARCHIVE_OK;
}

// Does nothing when no archive is open, so the destructor may run after a failed Open that has
// already closed it.
void ArchiveReader::Close() {
    if (!zip_) return;
    if (openEntry_ >= 0) unzCloseCurrentFile(zip_);
    openEntry_ = -1;
    unzClose(zip_);
    zip_ = nullptr;
    cachedIndex_ = -1;
    cursor_ = -1;
}

// minizip steps only forward, so a lower index means a rewind. From entry 5, index 7 takes two
// steps, while index 3 goes back to the first entry and takes three. Walking in ascending order is
// therefore cheapest.
int ArchiveReader::MoveTo(int index) {
    if (cursor_ < 0 || index < cursor_) {
        if (unzGoToFirstFile(zip_) != UNZ_OK) return ARCHIVE_E_HEADER;
        cursor_ = 0;
    }
    while (cursor_ < index) {
        if (unzGoToNextFile(zip_) != UNZ_OK) {
            cursor_ = -1;
            return ARCHIVE_E_HEADER;
        }
        ++cursor_;
    }
    return ARCHIVE_OK;
}

int ArchiveReader::Describe(int index, ArchiveItem* out) {
    if (!out) return ARCHIVE_E_ARGUMENT;
    // Index -1 asks for the number of entries, returned in the index field with all else zeroed.
    if (index == -1) {
        *out = ArchiveItem{};
        out->index = count_;
        return ARCHIVE_OK;
    }
    if (index < 0 || index >= count_) return ARCHIVE_E_ARGUMENT;
    if (openEntry_ >= 0) {
        unzCloseCurrentFile(zip_);
        openEntry_ = -1;
    }
    if (index == cachedIndex_) {
        *out = cached_;
        // A repeated request must report the refused name again, just as the first one did.
        return cachedNameRefused_ ? ARCHIVE_E_BADNAME : ARCHIVE_OK;
    }
    int result = MoveTo(index);
    if (result != ARCHIVE_OK) return result;

    unz_file_info64 info;
    // The first call only fetches the lengths, so that the second can fill buffers of the right
    // size.
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ARCHIVE_E_HEADER;
    if (info.size_filename > kMaxRawName || info.size_file_extra > kMaxExtraField) return ARCHIVE_E_HEADER;
    // The spare byte leaves room for the terminator here, and below keeps the vector non-empty
    // when there is no extra field.
    std::vector<char> rawName(info.size_filename + 1);
    std::vector<unsigned char> extra(info.size_file_extra + 1);
    if (unzGetCurrentFileInfo64(zip_, &info, rawName.data(), (uLong)rawName.size(), extra.data(),
                                (uLong)info.size_file_extra, nullptr, 0) != UNZ_OK)
        return ARCHIVE_E_HEADER;
    // The item holds both sizes as int, so entries above 2147483647 bytes are refused.
    if (info.compressed_size > (ZPOS64_T)INT_MAX || info.uncompressed_size > (ZPOS64_T)INT_MAX)
        return ARCHIVE_E_HEADER;

    ArchiveItem item{};
    item.index = index;

    // Names are in the ANSI code page unless the entry says UTF-8 (flag bit 11).
    UINT codePage = (info.flag & 0x800) ? CP_UTF8 : CP_ACP;
    std::wstring wide;
    // With an explicit length the result carries no terminator, so the last character is the
    // name's own. A zero-length name leaves the string empty.
    int wideLength = ::MultiByteToWideChar(codePage, 0, rawName.data(), (int)info.size_filename, nullptr, 0);
    if (wideLength > 0) {
        wide.resize(wideLength);
        ::MultiByteToWideChar(codePage, 0, rawName.data(), (int)info.size_filename, &wide[0], wideLength);
    }
    // A refused name does not stop the description: the item is still completed and cached,
    // because Extract can unpack it under a name given by the caller.
    bool nameOk = CleanArchiveName(wide.c_str(), item.name, 260);
    bool namedAsFolder = !wide.empty() && (wide.back() == L'/' || wide.back() == L'\\');

    unsigned host = (unsigned)(info.version >> 8) & 0xFF;
    if (IsDosHost(host)) {
        // Keeps read-only, hidden, system, directory and archive (1, 2, 4, 0x10, 0x20) and drops
        // the volume-label bit 8.
        item.attributes = (DWORD)(info.external_fa & 0x37);
    } else {
        // The upper half holds a Unix mode; 0x80 is the owner's write permission. Mode 0x81A4
        // (rw-r--r--) gives archive only, 0x8124 (r--r--r--) adds read-only, and 0x41ED is a
        // directory.
        DWORD mode = (DWORD)(info.external_fa >> 16);
        item.attributes = FILE_ATTRIBUTE_ARCHIVE;
        if (mode & 0x4000) item.attributes |= FILE_ATTRIBUTE_DIRECTORY;
        // Without any mode recorded there is nothing saying "read-only".
        if (mode != 0 && !(mode & 0x80)) item.attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (namedAsFolder) item.attributes |= FILE_ATTRIBUTE_DIRECTORY;

    // The DOS time fills all three fields first, so those the timestamp block lacks still hold a
    // value.
    FILETIME dosTime = FileTimeFromDos(info.dosDate);
    item.accessTime = item.creationTime = item.modificationTime = dosTime;
    ApplyTimestampBlock(extra.data(), info.size_file_extra, &item);

    item.compressedSize = (int)info.compressed_size;
    item.uncompressedSize = (int)info.uncompressed_size;

    cached_ = item;
    cachedIndex_ = index;
    cachedNameRefused_ = !nameOk;
    cachedEncrypted_ = (info.flag & 1) != 0;
    *out = item;
    return nameOk ? ARCHIVE_OK : ARCHIVE_E_BADNAME;
}

// Unpacks minizip's current entry into an open file. The item supplies only the index to record
// and the size to expect.
int ArchiveReader::CopyEntryTo(HANDLE file, const ArchiveItem& item) {
    if (!buffer_) buffer_.reset(new char[kOutputBufferSize]);
    int opened = unzOpenCurrentFile(zip_);
    if (opened != UNZ_OK) return opened == UNZ_PARAMERROR ? ARCHIVE_E_HEADER : ARCHIVE_E_INFLATE;
    openEntry_ = item.index;
    long long total = 0;
    int result = ARCHIVE_OK;
    for (;;) {
        int got = unzReadCurrentFile(zip_, buffer_.get(), (unsigned)kOutputBufferSize);
        if (got == 0) break;
        if (got < 0) {
            result = got == UNZ_ERRNO ? ARCHIVE_E_READ : ARCHIVE_E_INFLATE;
            break;
        }
        DWORD written = 0;
        // A short write counts as a failure, as on a full disk.
        if (!::WriteFile(file, buffer_.get(), (DWORD)got, &written, nullptr) || written != (DWORD)got) {
            result = ARCHIVE_E_WRITE;
            break;
        }
        total += got;
    }
    // Catches data that ends before the declared size, even though every read succeeded.
    if (result == ARCHIVE_OK && total != item.uncompressedSize) result = ARCHIVE_E_INFLATE;
    // minizip reports a checksum mismatch only on closing, so this result must be checked before
    // the file is accepted. An earlier error takes precedence.
    int closed = unzCloseCurrentFile(zip_);
    openEntry_ = -1;
    if (result == ARCHIVE_OK && closed == UNZ_CRCERROR) result = ARCHIVE_E_CRC;
    else if (result == ARCHIVE_OK && closed != UNZ_OK) result = ARCHIVE_E_INFLATE;
    return result;
}

int ArchiveReader::Extract(int index, const wchar_t* target) {
    if (index < 0 || index >= count_ || !target) return ARCHIVE_E_ARGUMENT;
    ArchiveItem item;
    int described = Describe(index, &item);
    // A refused archive name is tolerated because the output path comes from target, which gets
    // its own check below.
    if (described != ARCHIVE_OK && described != ARCHIVE_E_BADNAME) return described;

    if (cachedEncrypted_) return ARCHIVE_E_PASSWORD;

    // The target is confined the same way as a name read from the archive.
    wchar_t relative[MAX_PATH];
    if (!CleanArchiveName(target, relative, MAX_PATH)) return ARCHIVE_E_BADNAME;
    std::wstring base(base_);
    if (base.empty()) return ARCHIVE_E_OPEN;
    // Room for the temporary name written beside the target.
    if (base.size() + wcslen(relative) + 16 >= MAX_PATH) return ARCHIVE_E_BADNAME;

    if (item.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return CreateFoldersBelow(base, relative) ? ARCHIVE_OK : ARCHIVE_E_OPEN;

    std::wstring rel(relative);
    size_t slash = rel.rfind(L'\\');
    // With target "docs\a.txt" the folder part is "docs"; without a backslash it is empty and the
    // file goes straight into the base folder.
    std::wstring folderPart = slash == std::wstring::npos ? std::wstring() : rel.substr(0, slash);
    if (!CreateFoldersBelow(base, folderPart)) return ARCHIVE_E_OPEN;

    std::wstring folder = base + folderPart;
    std::wstring full = base + rel;
    DWORD existing = ::GetFileAttributesW(full.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) return ARCHIVE_E_OPEN;

    wchar_t temp[MAX_PATH];
    // Passing 0 makes Windows create the file at once, so each failure from here on has to delete
    // it. Using the target's own folder keeps the final move on one volume.
    if (!::GetTempFileNameW(folder.c_str(), L"cvz", 0, temp)) return ARCHIVE_E_OPEN;
    int result;
    {
        // Opened without sharing, so the inner block must close the handle before the file can be
        // deleted or moved.
        quor::unique_file file(::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            ::DeleteFileW(temp);
            return ARCHIVE_E_OPEN;
        }
        result = CopyEntryTo(file.get(), item);
        if (result == ARCHIVE_OK)
            ::SetFileTime(file.get(), &item.creationTime, &item.accessTime, &item.modificationTime);
    }
    if (result != ARCHIVE_OK) {
        ::DeleteFileW(temp);
        return result;
    }
    // MoveFileExW cannot replace a read-only file, so the flag is cleared first and the old
    // attributes are put back if the move fails.
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesW(full.c_str(), existing & ~FILE_ATTRIBUTE_READONLY);
    if (!::MoveFileExW(temp, full.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(temp);
        if (existing != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(full.c_str(), existing);
        return ARCHIVE_E_OPEN;
    }
    DWORD attributes = item.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    ::SetFileAttributesW(full.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    return ARCHIVE_OK;
}

// ---- the exported functions ---------------------------------------------------------------

namespace {
// Sets *result only when it returns null; otherwise the caller's own call supplies the code.
ArchiveReader* ReaderOf(ArchiveHandle* handle, int* result) {
    if (!handle || !handle->reader) {
        *result = ARCHIVE_E_ARGUMENT;
        return nullptr;
    }
    if (handle->kind != ARCHIVE_KIND_FILE) {
        *result = ARCHIVE_E_KIND;
        return nullptr;
    }
    return handle->reader;
}
}  // namespace

ArchiveHandle* openArchive(const wchar_t* path) {
    auto reader = std::make_unique<ArchiveReader>();
    int result = reader->Open(path);
    // Recorded for failures as well, since a null handle cannot carry a reason.
    g_lastResult = result;
    if (result != ARCHIVE_OK) return nullptr;
    // Ownership passes to the handle; until then a failed open frees the reader automatically.
    return new ArchiveHandle{ARCHIVE_KIND_FILE, reader.release()};
}

int archiveLastResult() { return g_lastResult; }

int getArchiveItem(ArchiveHandle* handle, int index, ArchiveItem* out) {
    int result = ARCHIVE_OK;
    ArchiveReader* reader = ReaderOf(handle, &result);
    return reader ? reader->Describe(index, out) : result;
}

int setArchiveBaseFolder(ArchiveHandle* handle, const wchar_t* folder) {
    int result = ARCHIVE_OK;
    ArchiveReader* reader = ReaderOf(handle, &result);
    return reader ? reader->SetBaseFolder(folder) : result;
}

int unzipArchiveItem(ArchiveHandle* handle, int index, const wchar_t* target) {
    int result = ARCHIVE_OK;
    ArchiveReader* reader = ReaderOf(handle, &result);
    return reader ? reader->Extract(index, target) : result;
}

// Accepts null. Deleting the reader also closes the archive file.
void freeArchive(ArchiveHandle* handle) {
    if (!handle) return;
    if (handle->kind == ARCHIVE_KIND_FILE) delete handle->reader;
    delete handle;
}
