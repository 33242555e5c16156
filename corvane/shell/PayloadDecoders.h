#pragma once
// Decoding of the pushed tick and minute payloads into the quote store, one payload at a time,
// with an announcement of every decoded instrument on the communication library's tick or minute
// queue (a version item carrying the store's ring slot), which the fan-out threads deliver.
//
// Payloads (little-endian): 0x20002 / 0x20015 u32 count, u32 L, items; 0x20003 / 0x20016 u32 L,
// items. An item is a u32 index word (bits 4-12 body length, 14-18 market, 19-31 code-list
// position) and its packed body. Everything the server says is bounded by the block's size: the
// item area ends at L or at the block's end, whichever comes first; items are walked by their
// declared length (zip_item_length), never by what a codec consumed. An item of an unknown market
// or position, or one whose codec fails, is skipped; when a codec reads a different number of
// bytes than the item declares, or an item runs past the end, the rest of the payload is dropped.
//
// The caller holds the subscription lock of the kind (quor_hqticksubscribe_cs for ticks,
// quor_hqminutesubscribe_cs for minutes) for the whole payload, as the queue functions require.
#include <cstddef>
#include <cstdint>

struct DecodeResult {
    int announced = 0;   // instruments handed to the fan-out
    int dropped = 0;     // items skipped, plus the rest of the payload after a mismatch (counted as one)
};

// What the caller does between two items of a payload: `afterItem` runs after each announced item
// with the counts so far, the subscription lock held. The live worker delivers from it what was
// announced before the store's ring comes round, however large the payload.
struct DecodeBetween {
    void (*afterItem)(void* context, const DecodeResult& sofar);
    void* context;
};

// Command 0x20002 or 0x20003; any other command decodes nothing.
DecodeResult decodeTickPayload(uint32_t command, const char* payload, size_t size);
DecodeResult decodeTickPayload(uint32_t command, const char* payload, size_t size, const DecodeBetween& between);
// Command 0x20015 or 0x20016; any other command decodes nothing.
DecodeResult decodeMinutePayload(uint32_t command, const char* payload, size_t size);
DecodeResult decodeMinutePayload(uint32_t command, const char* payload, size_t size, const DecodeBetween& between);
