// minizip reads through this Win32 file layer: wide path names, shared reading, and a sticky
// read-error flag so a failing disk is reported as a read failure and not as a corrupt archive.
#include "archive_io.h"

namespace {

// State of one open stream, allocated by OpenSource and freed by CloseSource. The other callbacks
// get it back as minizip's opaque stream pointer.
struct Win32Source {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool canSeek = false;
    LONGLONG start = 0;
    bool readError = false;
};

voidpf ZCALLBACK OpenSource(voidpf, const void* filename, int mode) {
    // Only reading is ever asked for; the reader writes no archives.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !filename) return nullptr;
    // Sharing is read only, so nobody can write to or delete the archive while this handle is
    // open.
    HANDLE file = ::CreateFileW(static_cast<const wchar_t*>(filename), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    auto* source = new Win32Source;
    source->file = file;
    LARGE_INTEGER zero{}, position{};
    // Moving by zero changes nothing; it tests whether the handle can seek and yields the position
    // that later offsets are counted from.
    source->canSeek = ::SetFilePointerEx(file, zero, &position, FILE_CURRENT) != FALSE;
    source->start = source->canSeek ? position.QuadPart : 0;
    return source;
}

uLong ZCALLBACK ReadSource(voidpf, voidpf stream, void* buf, uLong size) {
    auto* source = static_cast<Win32Source*>(stream);
    if (!source || !buf) return 0;
    DWORD got = 0;
    // Reaching the end of the file is a success with fewer or zero bytes, so only a real failure
    // sets readError. Both can return 0, and SourceError is what tells them apart.
    if (!::ReadFile(source->file, buf, (DWORD)size, &got, nullptr)) {
        source->readError = true;
        return 0;
    }
    return got;
}

// Accepting zero bytes makes a write count as failed.
uLong ZCALLBACK WriteSource(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellSource(voidpf, voidpf stream) {
    auto* source = static_cast<Win32Source*>(stream);
    if (!source || !source->canSeek) return (ZPOS64_T)-1;
    LARGE_INTEGER zero{}, position{};
    if (!::SetFilePointerEx(source->file, zero, &position, FILE_CURRENT)) return (ZPOS64_T)-1;
    return (ZPOS64_T)(position.QuadPart - source->start);
}

// Follows the C convention of 0 for success and -1 for failure, not the new position; minizip asks
// TellSource for that.
long ZCALLBACK SeekSource(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* source = static_cast<Win32Source*>(stream);
    if (!source || !source->canSeek) return -1;
    DWORD method;
    LARGE_INTEGER distance;
    distance.QuadPart = (LONGLONG)offset;
    switch (origin) {
    // Only this origin needs start added, because the other two are relative to places in the file
    // itself.
    case ZLIB_FILEFUNC_SEEK_SET: method = FILE_BEGIN; distance.QuadPart += source->start; break;
    case ZLIB_FILEFUNC_SEEK_CUR: method = FILE_CURRENT; break;
    case ZLIB_FILEFUNC_SEEK_END: method = FILE_END; break;
    default: return -1;
    }
    return ::SetFilePointerEx(source->file, distance, nullptr, method) ? 0 : -1;
}

int ZCALLBACK CloseSource(voidpf, voidpf stream) {
    auto* source = static_cast<Win32Source*>(stream);
    if (!source) return -1;
    ::CloseHandle(source->file);
    delete source;
    return 0;
}

// Nothing clears the flag while the stream is open, so one failed read is still reported after
// later reads succeed.
int ZCALLBACK SourceError(voidpf, voidpf stream) {
    auto* source = static_cast<Win32Source*>(stream);
    return source && source->readError ? 1 : 0;
}

}  // namespace

// The caller passes a wide path to minizip's 64-bit open call, which hands it unchanged to
// OpenSource. No shared state is needed, hence the null opaque.
void FillWin32ArchiveSource(zlib_filefunc64_def* functions) {
    functions->zopen64_file = OpenSource;
    functions->zread_file = ReadSource;
    functions->zwrite_file = WriteSource;
    functions->ztell64_file = TellSource;
    functions->zseek64_file = SeekSource;
    functions->zclose_file = CloseSource;
    functions->zerror_file = SourceError;
    functions->opaque = nullptr;
}
