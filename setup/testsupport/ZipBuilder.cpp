/*
 * Serialises the queued entries into a ZIP archive. Build grows two strings side by side, local
 * headers with their data and central directory records, then joins them and appends the end
 * record. Names, flags and extra fields go in as given, so malformed archives can be made. The
 * entries stay queued, so building again gives the same archive.
 */
#include "ZipBuilder.h"

#include <zlib.h>

#ifdef _WIN32   // the native fuzz seeds build only the archive bytes
#include <windows.h>

#include "unique_handle.h"
#endif

namespace {
void Put16(std::string& out, uint32_t v) { out += (char)(v & 0xFF); out += (char)((v >> 8) & 0xFF); }
// Low half first, and low byte first within it, as ZIP wants: 0x04034b50 becomes the bytes 50 4b
// 03 04.
void Put32(std::string& out, uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }

std::string RawDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits give a bare deflate stream without the zlib header and trailer, which
    // is what ZIP method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that one Z_FINISH call can complete the stream.
    std::string out(deflateBound(&z, (uLong)data.size()) + 16, '\0');
    z.next_in = (Bytef*)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = (Bytef*)&out[0];
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
}  // namespace

ZipBuilder& ZipBuilder::AddFile(const std::string& name, const std::string& data, bool deflate) {
    ZipEntrySpec entry;
    entry.name = name;
    entry.data = data;
    entry.deflate = deflate;
    return Add(entry);
}

ZipBuilder& ZipBuilder::AddFolder(const std::string& name) {
    ZipEntrySpec entry;
    entry.name = name;
    // 0x10 is the DOS directory attribute; the name is not changed, so the caller supplies the
    // trailing slash.
    entry.externalAttributes = 0x10;
    return Add(entry);
}

std::string ZipBuilder::Build() const {
    std::string body, central;
    for (const auto& e : entries_) {
        std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
        // The checksum covers the uncompressed data; a corrupted one goes into both headers alike,
        // so they still agree.
        uint32_t crc = (uint32_t)crc32(0, (const Bytef*)e.data.data(), (uInt)e.data.size());
        if (e.corruptCrc) crc ^= 0x5A5A5A5A;
        // Taken before the local header is appended, since the central record must point at that
        // header's start.
        uint32_t offset = (uint32_t)body.size();
        uint16_t method = e.deflate ? 8 : 0;

        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, e.flags);
        Put16(body, method);
        Put16(body, e.dosTime);
        Put16(body, e.dosDate);
        Put32(body, crc);
        Put32(body, (uint32_t)stored.size());
        Put32(body, (uint32_t)e.data.size());
        Put16(body, (uint32_t)e.name.size());
        Put16(body, (uint32_t)e.extra.size());
        body += e.name;
        body += e.extra;
        body += stored;

        Put32(central, 0x02014b50);
        Put16(central, e.versionMadeBy);
        Put16(central, 20);
        Put16(central, e.flags);
        Put16(central, method);
        Put16(central, e.dosTime);
        Put16(central, e.dosDate);
        Put32(central, crc);
        Put32(central, (uint32_t)stored.size());
        Put32(central, (uint32_t)e.data.size());
        Put16(central, (uint32_t)e.name.size());
        Put16(central, (uint32_t)e.extra.size());
        Put16(central, 0);   // comment
        Put16(central, 0);   // disk
        Put16(central, 0);   // internal attributes
        Put32(central, e.externalAttributes);
        Put32(central, offset);
        central += e.name;
        central += e.extra;
    }
    std::string out = body + central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, (uint32_t)entries_.size());
    Put16(out, (uint32_t)entries_.size());
    Put32(out, (uint32_t)central.size());
    Put32(out, (uint32_t)body.size());
    Put16(out, 0);
    return out;
}

#ifdef _WIN32
bool ZipBuilder::WriteTo(const std::wstring& path) const {
    std::string bytes = Build();
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return ::WriteFile(file.get(), bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
}
#endif

std::string TimestampBlock(uint8_t flags, const std::vector<int32_t>& times, int size) {
    std::string block;
    Put16(block, 0x5455);
    // The size counts the flag byte and four bytes per time, so three times give 13; an override
    // changes this claim but not the bytes that follow.
    Put16(block, size >= 0 ? (uint32_t)size : (uint32_t)(1 + 4 * times.size()));
    block += (char)flags;
    for (int32_t t : times) Put32(block, (uint32_t)t);
    return block;
}

uint16_t DosDate(int year, int month, int day) { return (uint16_t)(((year - 1980) << 9) | (month << 5) | day); }
// Seconds are stored in steps of two, so 13:05:59 gives 0x68BD and reads back as 13:05:58.
uint16_t DosTime(int hour, int minute, int second) { return (uint16_t)((hour << 11) | (minute << 5) | (second / 2)); }
