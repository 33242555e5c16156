#pragma once
// The yearly day-slot file: i32 year twice, 372 slot pairs (u32 start, u32 end) at byte
// slot x 8 for slot (MM - 1) x 31 + DD, data blocks from byte 2984 on. Its rules here are free of
// windows and files: the file is reached through the read and write calls of a DaySlotIo, so the
// same code serves the Win32 file functions and a block of memory.
#include <cstdint>

enum { kDaySlotHeaderBytes = 2984, kDaySlotTemplateBytes = 2976, kDaySlotCount = 372 };

struct DaySlotIo {
    void* context = nullptr;
    int64_t size = 0;   // the file's bytes; DaySlotStore keeps it up to date
    // Whole reads and writes at an offset: false when not all bytes moved.
    bool (*read)(void* context, uint32_t offset, void* data, uint32_t bytes) = nullptr;
    bool (*write)(void* context, uint32_t offset, const void* data, uint32_t bytes) = nullptr;
};

// Slot of a date YYYYMMDD, or 0 for an impossible month or day.
int DaySlotOf(int date);
// quorCacheDataForPersistent on an open file, its arguments checked (a possible slot, a length of
// 0 or more with data). 1 stored, 0 refused or failed.
int DaySlotStore(DaySlotIo& io, int date, const void* headerTemplate, const void* data, int length);
// quorReadDataFromPersistent on an open file: 1 read (or the day holds nothing) with *length the
// bytes read, else 0 with *length 0. `capacity` is the room at buffer.
int DaySlotLoad(const DaySlotIo& io, int date, void* buffer, int capacity, int* length);
