/*
 * Stores and loads one block of bytes per day in a file that covers one year. A store appends its
 * block and then points the day's slot at it; a load checks the year, follows the slot and copies
 * the block out. Storing a day again redirects its slot and leaves the earlier block in place.
 */
#include "dayslots.h"

#include <cstring>


// Every month gets 31 slots: 20240315 gives 2 x 31 + 15 = 77, whose pair lies at byte 616. Slot 0
// is never a day, as its 8 bytes hold the two years.
int DaySlotOf(int date) {
    const int month = date / 100 % 100, day = date % 100;
    if (date < 10000 || month < 1 || month > 12 || day < 1 || day > 31) return 0;   // year 1 at least
    return (month - 1) * 31 + day;
}

int DaySlotStore(DaySlotIo& io, int date, const void* headerTemplate, const void* data, int length) {
    const int slot = DaySlotOf(date);
    if (slot == 0 || length < 0 || (length > 0 && !data)) return 0;
    const int32_t year = date / 10000;
    if (io.size == 0) {
        uint8_t header[kDaySlotHeaderBytes] = {};
        std::memcpy(header, &year, 4);
        std::memcpy(header + 4, &year, 4);
        if (headerTemplate) std::memcpy(header + 8, headerTemplate, kDaySlotTemplateBytes);
        if (!io.write(io.context, 0, header, sizeof header)) return 0;
        io.size = kDaySlotHeaderBytes;
    } else {
        int32_t stored = 0;
        if (io.size < kDaySlotHeaderBytes || !io.read(io.context, 0, &stored, 4) || stored != year) return 0;
    }

    uint32_t pair[2] = {};
    if (!io.read(io.context, (uint32_t)slot * 8, pair, sizeof pair)) return 0;
    if ((pair[0] == 0) != (pair[1] == 0)) return 0;   // a damaged slot is left as it is
    // The sum is 64-bit, so it cannot wrap before the comparison.
    if (io.size + length > 0xFFFFFFFFLL) return 0;      // offsets are 32-bit
    const uint32_t start = (uint32_t)io.size, end = start + (uint32_t)length;
    // The data first, then the slot: a failed write never points a slot at missing bytes.
    if (length > 0) {
        if (!io.write(io.context, start, data, (uint32_t)length)) return 0;
        io.size = end;
    }
    // With length 0 both ends are equal but not zero, so the day reads back as stored and empty.
    const uint32_t fresh[2] = {start, end};
    if (!io.write(io.context, (uint32_t)slot * 8, fresh, sizeof fresh)) return 0;
    return 1;
}

int DaySlotLoad(const DaySlotIo& io, int date, void* buffer, int capacity, int* length) {
    *length = 0;
    const int slot = DaySlotOf(date);
    int32_t stored = 0;
    if (slot == 0 || io.size < kDaySlotHeaderBytes || !io.read(io.context, 0, &stored, 4) || stored != date / 10000)
        return 0;
    uint32_t pair[2] = {};
    if (!io.read(io.context, (uint32_t)slot * 8, pair, sizeof pair)) return 0;
    if (pair[0] == 0 && pair[1] == 0) return 1;
    if (pair[0] == 0 || pair[1] == 0 || pair[1] < pair[0] || pair[0] < kDaySlotHeaderBytes) return 0;
    const uint32_t bytes = pair[1] - pair[0];
    // A negative capacity counts as no room; passing this check also means the size fits an int.
    if (bytes > (uint32_t)(capacity > 0 ? capacity : 0) || (bytes > 0 && !buffer)) return 0;
    if (bytes > 0 && !io.read(io.context, pair[0], buffer, bytes)) return 0;
    *length = (int)bytes;
    return 1;
}
