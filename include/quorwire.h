#pragma once
// Records that travel on the wire between the terminal and its quote server, and the settings
// record the main program hands to the connection. Fixed layouts, the same in both builds.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The 16-byte header ahead of every frame in both directions.
struct tagFrameHeader {
    uint32_t command;      // 0 from the server: the session is over
    uint32_t length;       // uncompressed payload length
    uint32_t packed;       // compressed payload length; 0 = the payload follows uncompressed
    uint32_t window;       // requesting window (32-bit wire form); 0 = the main frame
};

// Connection settings, filled by the main program (460 bytes).
struct tagNetConnInfo {
    uint32_t flags;            // bit 0 HTTP CONNECT, bit 1 SOCKS4, bit 2 SOCKS5; bits 0-3: dial the proxy
    char host[64];             // server host name or dotted IPv4 address
    uint16_t port;
    uint16_t zero1;
    char proxyHost[64];
    uint16_t proxyPort;
    uint16_t zero2;
    char proxyUser[64];        // SOCKS5 user name
    char proxyPassword[64];    // SOCKS5 password
    uint8_t unused[192];
};

// One subscription or version item (31 bytes); batches of them travel in cmd_marketsubscribe
// and cmd_minutesubscribe.
struct tagSubscribeItem {
    uint8_t market;
    uint8_t action;            // 0 unsubscribe, 1 subscribe, 2-4 market-wide, 5 version update
    char code[15];             // NUL-terminated
    int32_t version;
    uint8_t custom;            // 1 = a user-defined symbol
    uint8_t kind;
    uint32_t owner;            // owner window, 32-bit wire form (HwndToWire)
    uint32_t slot;             // cache slot of a version update
};

#pragma pack(pop)

constexpr uint32_t kNetFlagHttp = 0x1;
constexpr uint32_t kNetFlagSocks4 = 0x2;
constexpr uint32_t kNetFlagSocks5 = 0x4;
constexpr uint32_t kNetFlagProxyMask = 0xF;

constexpr uint8_t kSubscribeActionRemove = 0;
constexpr uint8_t kSubscribeActionAdd = 1;
constexpr uint8_t kSubscribeActionVersion = 5;

static_assert(sizeof(tagFrameHeader) == 16, "frame header");
static_assert(sizeof(tagNetConnInfo) == 460, "connection settings");
static_assert(offsetof(tagNetConnInfo, host) == 4 && offsetof(tagNetConnInfo, port) == 68 &&
              offsetof(tagNetConnInfo, proxyHost) == 72 && offsetof(tagNetConnInfo, proxyPort) == 136 &&
              offsetof(tagNetConnInfo, proxyUser) == 140 && offsetof(tagNetConnInfo, proxyPassword) == 204 &&
              offsetof(tagNetConnInfo, unused) == 268, "connection settings offsets");
static_assert(sizeof(tagSubscribeItem) == 31, "subscription item");
static_assert(offsetof(tagSubscribeItem, code) == 2 && offsetof(tagSubscribeItem, version) == 17 &&
              offsetof(tagSubscribeItem, custom) == 21 && offsetof(tagSubscribeItem, kind) == 22 &&
              offsetof(tagSubscribeItem, owner) == 23 && offsetof(tagSubscribeItem, slot) == 27,
              "subscription item offsets");
