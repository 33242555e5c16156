#pragma once
// A day-slot file in memory, reached through a DaySlotIo as the library reaches a file on disk.
#include <cstdint>
#include <cstring>
#include <vector>

#include "dayslots.h"

struct MemoryFile {
    std::vector<uint8_t> bytes;
    uint64_t room = 64u << 20;   // the disk: a write past it fails
};

inline bool MemoryRead(void* context, uint32_t offset, void* data, uint32_t n) {
    auto* f = static_cast<MemoryFile*>(context);
    if (offset > f->bytes.size() || n > f->bytes.size() - offset) return false;
    memcpy(data, f->bytes.data() + offset, n);
    return true;
}

inline bool MemoryWrite(void* context, uint32_t offset, const void* data, uint32_t n) {
    auto* f = static_cast<MemoryFile*>(context);
    if ((uint64_t)offset + n > f->room) return false;
    if (offset + n > f->bytes.size()) f->bytes.resize(offset + n);
    memcpy(f->bytes.data() + offset, data, n);
    return true;
}

inline DaySlotIo IoOf(MemoryFile& f) {
    DaySlotIo io;
    io.context = &f;
    io.size = (int64_t)f.bytes.size();
    io.read = &MemoryRead;
    io.write = &MemoryWrite;
    return io;
}
