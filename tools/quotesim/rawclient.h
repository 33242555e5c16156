/*
 * Everything runs on the caller's thread over one blocking loopback socket, and answers are taken
 * strictly in arrival order. Ask and ReadChain sit on Read, which sits on ReadAll, and none of
 * them keeps bytes back between calls: a frame of another command is consumed, not left for the
 * next reader. At and Inflate then pick fields and packed parts out of the payloads returned.
 */
#pragma once
// A terminal on a plain socket, for the tests and benchmarks that check quotesim's answers byte by
// byte: sends frames, reads frames (inflating compressed ones) and asks in one go.
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "quotesim.h"

namespace rawclient {

class RawClient {
public:
    // A failed connect does not throw; it only leaves connected_ false, so check connected()
    // before sending.
    explicit RawClient(uint16_t port) : s_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        connected_ = ::connect(s_.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        // Winsock takes this option as a DWORD of milliseconds: a silent server makes recv fail
        // after 20 seconds instead of hanging the test.
        DWORD timeout = 20000;
        ::setsockopt(s_.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    bool connected() const { return connected_; }
    bool Send(const std::string& bytes) { return ::send(s_.get(), bytes.data(), (int)bytes.size(), 0) == (int)bytes.size(); }
    bool SendFrame(uint32_t command, const std::string& payload, uint32_t window = 0x42) {
        return Send(quotesim::BuildFrame(command, payload, window, true));
    }
    // Reads one frame; false on close or time-out.
    bool Read(tagFrameHeader* header, std::string* payload) {
        if (!ReadAll(reinterpret_cast<char*>(header), sizeof *header)) return false;
        // A nonzero packed is the body's size on the wire and length its inflated size: packed 40
        // with length 100 reads 40 bytes and must inflate to 100. With packed 0 the body is raw
        // and length bytes long.
        std::string body(header->packed ? header->packed : header->length, '\0');
        if (!body.empty() && !ReadAll(&body[0], body.size())) return false;
        if (!header->packed) {
            *payload = body;
            return true;
        }
        payload->assign(header->length, '\0');
        uLongf length = header->length;
        // Gives zlib a valid destination when the inflated size is 0.
        Bytef scratch;
        return uncompress(header->length ? reinterpret_cast<Bytef*>(&(*payload)[0]) : &scratch, &length,
                          reinterpret_cast<const Bytef*>(body.data()), (uLong)body.size()) == Z_OK &&
               length == header->length;
    }
    // Sends one request and reads the one answer; empty when none came or it was another command.
    std::string Ask(uint32_t command, const std::string& payload, tagFrameHeader* header = nullptr) {
        tagFrameHeader h{};
        std::string reply;
        // A genuine empty answer also returns an empty string; only the filled header tells it
        // from a failure.
        if (!SendFrame(command, payload) || !Read(&h, &reply) || h.command != command) return {};
        if (header) *header = h;
        return reply;
    }
    // Reads answers of `command` while `more(answer)` says another follows.
    template <class More>
    std::vector<std::string> ReadChain(uint32_t command, More&& more) {
        std::vector<std::string> chain;
        for (;;) {
            tagFrameHeader h{};
            std::string reply;
            if (!Read(&h, &reply) || h.command != command) break;
            chain.push_back(reply);
            // The closing answer is part of the chain; a time-out or foreign command returns what
            // was collected so far.
            if (!more(reply)) break;
        }
        return chain;
    }

    void Close() { ::shutdown(s_.get(), SD_BOTH); }

private:
    bool ReadAll(char* out, size_t n) {
        // TCP may deliver a frame in pieces, down to single bytes, so one recv is not enough.
        while (n) {
            int r = ::recv(s_.get(), out, (int)n, 0);
            if (r <= 0) return false;
            out += r;
            n -= (size_t)r;
        }
        return true;
    }
    quor::unique_socket s_;
    bool connected_ = false;
};

template <class T>
T At(const std::string& bytes, size_t at) {
    // A value that does not fit wholly inside the bytes comes back as zero: a uint32_t at 2 needs
    // six bytes.
    T v{};
    if (at + sizeof v <= bytes.size()) memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

inline std::string Inflate(const std::string& packed, size_t limit = 1 << 21) {
    std::string out(limit, '\0');
    uLongf length = (uLongf)limit;
    // Output beyond limit fails like corrupt input, with an empty string.
    if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(packed.data()),
                   (uLong)packed.size()) != Z_OK)
        return std::string();
    out.resize(length);
    return out;
}

}  // namespace rawclient
