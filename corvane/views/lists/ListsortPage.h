#pragma once
// The list-page exchange (cmd_listsort, 0x20006): the 11-byte request and the reply that lists the
// codes of one list type in the order asked for. The reply comes from the network, so the parser
// believes neither its count nor its codes: the count is cut to what the payload holds, and codes
// are read with a bounded length and always terminated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum { kListsortRequestSize = 11, kListsortHeadSize = 11, kListsortRowsAsked = 10000 };

std::string ListsortRequest(int listType, int sortId, int direction);

struct ListsortEntry {
    char code[16];         // always terminated
    int instrumentType;    // the type the store is searched with
};

struct ListsortPage {
    int listType = -1;
    uint32_t announced = 0;        // n as the reply states it
    std::vector<ListsortEntry> entries;
};

// Instrument type of a list type's entries; `entryType` is what a list-type-15 entry carries.
// -1 for list types whose replies are dropped.
int InstrumentTypeOfList(int listType, int entryType = 0);

// Parses a reply of `length` bytes. False when the head is short or the list type is one whose
// replies are dropped; otherwise true, with at most as many entries as the payload really holds.
bool ParseListsortReply(const uint8_t* data, size_t length, ListsortPage& out);
