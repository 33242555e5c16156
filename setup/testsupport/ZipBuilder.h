#pragma once
// Builds ZIP archives in memory for the installation tests, with every header field under the
// test's control: hostile names, lying extra fields, wrong checksums, Unix or DOS attributes.
#include <cstdint>
#include <string>
#include <vector>

struct ZipEntrySpec {
    std::string name;                 // raw bytes of the name as stored
    std::string data;
    bool deflate = false;
    uint16_t versionMadeBy = 20;      // host in the high byte: 0 MS-DOS, 3 Unix
    uint32_t externalAttributes = 0x20;
    uint16_t dosTime = 0x6000;        // 12:00:00
    uint16_t dosDate = 0x5821;        // 2024-01-01
    uint16_t flags = 0;
    std::string extra;                // the same extra field in the local and central headers
    bool corruptCrc = false;          // store a checksum that does not match the data
};

class ZipBuilder {
public:
    ZipBuilder& Add(const ZipEntrySpec& entry) { entries_.push_back(entry); return *this; }
    ZipBuilder& AddFile(const std::string& name, const std::string& data, bool deflate = true);
    ZipBuilder& AddFolder(const std::string& name);
    std::string Build() const;
    // Writes the archive to a file; false on failure.
    bool WriteTo(const std::wstring& path) const;
private:
    std::vector<ZipEntrySpec> entries_;
};

// An extended-timestamp extra block ("UT") with the given flags and 32-bit Unix times; `size`
// overrides the size field the block claims (to test lying sizes).
std::string TimestampBlock(uint8_t flags, const std::vector<int32_t>& times, int size = -1);
// DOS date and time fields for a local date and time.
uint16_t DosDate(int year, int month, int day);
uint16_t DosTime(int hour, int minute, int second);
