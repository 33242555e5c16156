/*
 * Builds the request for a sorted page and decodes the reply into entries. A reply's list type
 * decides everything after the head: the entry size, how a code is written and where the
 * instrument type comes from.
 */
#include "ListsortPage.h"

#include <cstdio>
#include <cstring>

#include "quorbytes.h"

using quor::PutU32;
using quor::ReadU32;

std::string ListsortRequest(int listType, int sortId, int direction) {
    std::string payload(kListsortRequestSize, '\0');
    payload[0] = (char)(uint8_t)listType;
    // Each value is cut to one byte, so a sort id of -1 goes out as 0xFF.
    payload[1] = (char)(uint8_t)sortId;
    payload[2] = (char)(uint8_t)direction;
    PutU32(payload, 3, 0);
    PutU32(payload, 7, kListsortRowsAsked);
    return payload;
}

int InstrumentTypeOfList(int listType, int entryType) {
    static const int kTypes[12] = {0, 3, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12};
    if (listType >= 0 && listType <= 11) return kTypes[listType];
    if (listType == 15) return entryType;
    return -1;
}

bool ParseListsortReply(const uint8_t* data, size_t length, ListsortPage& out) {
    // Cleared first, so a false return never leaves an earlier page in `out`.
    out = ListsortPage();
    if (!data || length < kListsortHeadSize) return false;
    const int listType = data[0];
    if (InstrumentTypeOfList(listType) < 0) return false;
    out.listType = listType;
    out.announced = ReadU32(data + 3);
    // Types 4 to 11 use 6 bytes. A type 4 reply of 35 bytes has room for (35 - 11) / 6 = 4
    // entries, even if it announces 5000.
    const size_t entrySize = listType <= 3 ? 4 : listType == 15 ? 20 : 6;
    // The count is the server's word; the payload decides how many entries there really are.
    const size_t room = (length - kListsortHeadSize) / entrySize;
    const size_t n = out.announced < room ? out.announced : room;
    out.entries.reserve(n);
    const uint8_t* p = data + kListsortHeadSize;
    for (size_t j = 0; j < n; ++j, p += entrySize) {
        ListsortEntry e{};
        if (listType <= 3) {
            const int32_t number = (int32_t)ReadU32(p);
            if (number < 0 || number > 999999) continue;   // not a six-digit code
            snprintf(e.code, sizeof e.code, "%06d", (int)number);
            e.instrumentType = InstrumentTypeOfList(listType);
        } else if (listType == 15) {
            // Byte 0 of the entry is skipped; the type is at 1 to 4, the code at 5 to 19.
            const uint32_t type = ReadU32(p + 1);
            e.instrumentType = type <= 0xFF ? (int)type : -1;
            memcpy(e.code, p + 5, 15);
            e.code[15] = 0;
        } else {
            memcpy(e.code, p, 6);
            e.code[6] = 0;
            e.instrumentType = InstrumentTypeOfList(listType);
        }
        // Bad entries are dropped singly, so `entries` can be shorter than n.
        if (e.instrumentType < 0 || !e.code[0]) continue;
        out.entries.push_back(e);
    }
    return true;
}
