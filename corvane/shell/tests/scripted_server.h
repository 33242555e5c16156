/*
 * Plays back scripted frames to the download steps and builds the byte layouts they read. A test
 * registers a handler for a command; a request with that command runs it and queues its frames,
 * and calls with command 0 then take the remaining ones. Requests are stored as they arrive, so a
 * test can check afterwards which versions were asked for. The builders below write numbers in the
 * machine's byte order, which is little-endian on Windows, and several tests use them for the
 * expected cache file as well as for the reply.
 */
#pragma once
// A quote server made of scripted replies, for the download steps: every request is recorded,
// and a handler per command answers it with zero or more frames (chunks after the first are
// read with command 0, as from the real connection). A command without a handler gets no reply.
#include <zlib.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ServerExchange.h"
#include "quorrecords.h"
#include "quorzipunit.h"

// Holds one conversation at a time: a new request discards frames the previous one left unread.
class ScriptedServer : public ServerExchange {
public:
    struct Request {
        unsigned long command;
        std::string payload;
    };
    using Handler = std::function<std::vector<std::string>(const std::string& request)>;

    // Registering a command again replaces its handler, which lets a test change the answer
    // between two downloads. The handler runs when the request comes, not now.
    void On(unsigned long command, Handler handler) { m_handlers[command] = std::move(handler); }
    // One fixed reply per request.
    void Answer(unsigned long command, const std::string& reply) {
        // The reply is captured by value, so the caller's string may be a temporary.
        On(command, [reply](const std::string&) { return std::vector<std::string>{reply}; });
    }

    const std::vector<Request>& requests() const { return m_requests; }
    // Payloads come in order of arrival: at(0) is the first request and back() the latest.
    std::vector<std::string> PayloadsOf(unsigned long command) const {
        std::vector<std::string> out;
        for (const Request& r : m_requests)
            if (r.command == command) out.push_back(r.payload);
        return out;
    }

    // The command is read and written: 0 asks for the next queued frame, and on success it is set
    // to the command that frame answers. The returned pointer leads into m_buffer and holds until
    // the next call that yields a frame.
    const char* Exchange(unsigned long& command, const void* payload, unsigned long length, unsigned long minimumReply,
                         unsigned long& replyLength) override {
        replyLength = 0;
        if (command != 0) {
            // The payload is copied before the handler runs, so it is recorded even when nothing
            // answers.
            m_requests.push_back({command, std::string(static_cast<const char*>(payload), length)});
            m_pending.clear();
            m_pendingCommand = command;
            auto it = m_handlers.find(command);
            if (it != m_handlers.end())
                for (std::string& frame : it->second(m_requests.back().payload)) m_pending.push_back(frame);
        }
        // Reached without a handler, with a handler that gave no frames, and when a chain has run
        // out; replyLength is already 0.
        if (m_pending.empty()) return nullptr;
        m_buffer = m_pending.front();
        m_pending.pop_front();
        // Taken before the padding, so the caller sees the true size. With a minimum of 9, a
        // 3-byte frame is reported as 3 in a 9-byte buffer, and reading a fixed head stays inside
        // it.
        replyLength = (unsigned long)m_buffer.size();
        if (m_buffer.size() < minimumReply) m_buffer.resize(minimumReply, '\0');
        command = m_pendingCommand;
        return m_buffer.data();
    }

private:
    std::map<unsigned long, Handler> m_handlers;
    std::vector<Request> m_requests;
    std::deque<std::string> m_pending;
    unsigned long m_pendingCommand = 0;
    // Owns the frame last handed out, because the queue has already dropped it.
    std::string m_buffer;
};

// ---- payload builders ------------------------------------------------------------------------

template <class T>
void PutLE(std::string& out, size_t at, T value) {
    // Grows the string with zeros when needed and does not shrink it, so the same call can append
    // a field or overwrite one in a finished reply. The width follows the type of the value, which
    // is why callers cast to uint32_t.
    if (out.size() < at + sizeof value) out.resize(at + sizeof value, '\0');
    memcpy(&out[at], &value, sizeof value);
}
template <class T>
void AppendLE(std::string& out, T value) {
    PutLE(out, out.size(), value);
}

inline std::string Zlib(const std::string& bytes) {
    // The worst-case size goes in and the size written comes out, so the string is cut to it
    // afterwards. Empty input still yields a few bytes of zlib stream.
    uLongf size = compressBound((uLong)bytes.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              (uLong)bytes.size(), 9);
    out.resize(size);
    return out;
}

inline tagStockBaseIndex Instrument(int market, const char* code, uint16_t listPos) {
    tagStockBaseIndex r = {};
    // The market takes the low bits and the 2 starts at bit 16: market 1 gives 0x20001.
    r.key = (uint64_t)market | (uint64_t)2 << 16;
    strncpy(r.code, code, sizeof r.code - 1);
    strncpy(r.name, code, sizeof r.name - 1);
    // Differs from row to row, so rows that get mixed up show in the data.
    r.preClose = 1000 + listPos;
    r.multiplier = 1;
    r.listPos = listPos;
    return r;
}

// A market's instruments "<market><index>" with codes 600000, 600001, ...
inline std::vector<tagStockBaseIndex> Instruments(int market, int count) {
    std::vector<tagStockBaseIndex> list;
    for (int i = 0; i < count; ++i) list.push_back(Instrument(market, std::to_string(600000 + i).c_str(), (uint16_t)i));
    return list;
}

// Code-list reply: u8 market, u8 flag, u32 version, u32 capacity, u32 count, u32 non-zero, packed.
inline std::string CodeListReply(int market, uint32_t version, const std::vector<tagStockBaseIndex>& list,
                                 uint32_t capacity = 0, bool withRecords = true) {
    // The head is 18 bytes, with the first packed byte at 18.
    std::string reply(18, '\0');
    reply[0] = (char)market;
    PutLE(reply, 2, version);
    // Zero stands for the default, ten more than the rows: 3 rows give 13. A reply with capacity 0
    // therefore cannot be built here.
    PutLE(reply, 6, capacity ? capacity : (uint32_t)list.size() + 10);
    PutLE(reply, 10, (uint32_t)list.size());
    PutLE(reply, 14, (uint32_t)1);
    if (withRecords && !list.empty()) {
        std::vector<unsigned char> packed(list.size() * 120 + 16);
        const int32_t n = zip_codelist_bounded(list.data(), (int32_t)sizeof(tagStockBaseIndex), (int32_t)list.size(),
                                               packed.data(), packed.size());
        reply.append(reinterpret_cast<const char*>(packed.data()), n > 0 ? (size_t)n : 0);
    }
    // A reply without records still gets one zero byte after the head.
    if (reply.size() < 19) reply.resize(19, '\0');
    return reply;
}

// Last-market reply: u8 market, u32 version A, u32 version B, u32 count, u32 capacity, packed at 21.
inline std::string LastMarketReply(int market, uint32_t a, uint32_t b, int count, bool withRecords = true) {
    // The fields end at byte 17; the four bytes up to 21 stay zero.
    std::string reply(21, '\0');
    reply[0] = (char)market;
    PutLE(reply, 1, a);
    PutLE(reply, 5, b);
    PutLE(reply, 9, (uint32_t)count);
    PutLE(reply, 13, (uint32_t)count + 10);
    for (int i = 0; withRecords && i < count; ++i) {
        tagMARKETDATABase s = {};
        // The values keep low <= open, last <= high in each row, as real prices would, and shift
        // by one from row to row.
        s.preClose = 1000 + i;
        s.open = 1001 + i;
        s.high = 1010 + i;
        s.low = 990 + i;
        s.last = 1005 + i;
        unsigned char packed[64];
        // Each row is packed on its own and takes as many bytes as the packer reports, so the rows
        // lie back to back without a fixed width.
        const int32_t n = zip_marketdata_spohlc(packed, &s);
        reply.append(reinterpret_cast<const char*>(packed), (size_t)n);
    }
    if (reply.size() < 22) reply.resize(22, '\0');
    return reply;
}

// Has 22 bytes, the shortest length LastMarketReply produces, with 0xF4 in the market's place.
inline std::string EndOfMarkets() { return std::string(1, (char)0xF4) + std::string(21, '\0'); }

// A chunk of seeds, components or dividends: u32 version, u8 more, u32 length, zlib bytes.
inline std::string Chunk(uint32_t version, bool more, const std::string& records) {
    std::string reply;
    AppendLE(reply, version);
    reply += (char)(more ? 1 : 0);
    const std::string packed = records.empty() ? std::string() : Zlib(records);
    AppendLE(reply, (uint32_t)packed.size());
    return reply + packed;
}
