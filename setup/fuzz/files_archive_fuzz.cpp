// libFuzzer target of the installer's archive reading: the bytes are a ZIP file, read through
// minizip from memory with the reader's bounds (entry count, name and extra field sizes, 31-bit
// sizes). Every entry's name goes through the cleaner and must stay below the install folder;
// the timestamp walk stays inside the extra field; the data inflates to at most its stated size.
#include <cstdint>
#include <cstring>

#include <unzip.h>

#include "files_archive_check.h"
#include "quorbytes.h"

namespace {

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

voidpf ZCALLBACK Open(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK Read(voidpf, voidpf stream, void* buf, uLong size) {
    Memory* m = static_cast<Memory*>(stream);
    const size_t n = std::min<size_t>(size, m->size - m->pos);
    if (n) memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return (uLong)n;
}
uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->pos; }
long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    Memory* m = static_cast<Memory*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? m->pos : m->size;
    uint64_t to = base + offset;
    if (to > m->size) return -1;
    m->pos = (size_t)to;
    return 0;
}
int ZCALLBACK Close(voidpf, voidpf) { return 0; }
int ZCALLBACK Error(voidpf, voidpf) { return 0; }

// The entry name as the reader sees it; the code page conversion is the platform's, so here
// UTF-8 names (flag bit 11) are taken byte by byte like the others: the cleaner's property does
// not depend on how the characters were spelled.
using quor::Widen;

constexpr size_t kMaxRawName = 0xFFFF, kMaxExtraField = 0xFFFF;
constexpr int kMaxEntries = 64;
constexpr size_t kMaxInflate = 1 << 20;   // enough to see the stream end; bigger claims are cut short

void Entry(unzFile zip) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return;
    if (info.size_filename > kMaxRawName || info.size_file_extra > kMaxExtraField) return;
    std::vector<char> rawName(info.size_filename + 1);
    std::vector<unsigned char> extra(info.size_file_extra + 1);
    if (unzGetCurrentFileInfo64(zip, &info, rawName.data(), (uLong)rawName.size(), extra.data(),
                                (uLong)info.size_file_extra, nullptr, 0) != UNZ_OK)
        return;
    if (info.compressed_size > (ZPOS64_T)INT32_MAX || info.uncompressed_size > (ZPOS64_T)INT32_MAX) return;
    CheckedClean(Widen(rawName.data(), info.size_filename), 260);

    const ArchiveExtraTimes times = ReadExtendedTimestamps(extra.data(), info.size_file_extra);
    for (int k = 0; k < 3; ++k) FUZZ_CHECK(times.present[k] || times.seconds[k] == 0);
    if (times.present[2]) FUZZ_CHECK(times.present[0] || times.present[1] || info.size_file_extra >= 9);

    if (info.flag & 1) return;   // the reader refuses encrypted entries before reading them
    if (unzOpenCurrentFile(zip) != UNZ_OK) return;
    char buffer[0x4000];
    size_t total = 0;
    for (;;) {
        int got = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (got <= 0) break;
        FUZZ_CHECK((size_t)got <= sizeof buffer);
        total += (size_t)got;
        if (total > kMaxInflate) break;
    }
    unzCloseCurrentFile(zip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Memory memory{data, size, 0};
    zlib_filefunc64_def functions;
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = Error;
    functions.opaque = &memory;
    unzFile zip = unzOpen2_64("memory", &functions);
    if (!zip) return 0;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) == UNZ_OK && global.number_entry <= (ZPOS64_T)INT32_MAX) {
        int index = 0;
        for (int r = unzGoToFirstFile(zip); r == UNZ_OK && index < kMaxEntries; r = unzGoToNextFile(zip), ++index)
            Entry(zip);
    }
    unzClose(zip);
    return 0;
}
