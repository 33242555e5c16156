// The server-list page: the input is the page's text as 16-bit characters (little-endian pairs, as
// the program holds it after the code-page conversion), split into lines and each line parsed.
// Lines never outnumber the "<" and hold no ">"; a parsed host is 1..63 bytes, a port 1..65535; and
// a round trip holds: a parsed address written back as a line parses to the same address.
#include <cstdint>
#include <string>

#include "ServerListParse.h"
#include "shell_fuzz_chain.h"

namespace {

// The system code page as the fuzzer sees it: ASCII as it is, anything else two bytes (a
// double-byte character of code page 936).
std::string ToAnsi(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += (char)c;
        } else {
            out += (char)(0x80 | (c >> 8 & 0x7F));
            out += (char)(0x40 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromAscii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string body;
    for (size_t i = 0; i + 1 < size; i += 2) body += (char16_t)(data[i] | data[i + 1] << 8);
    size_t opens = 0;
    for (char16_t c : body) opens += c == u'<';
    const std::vector<std::u16string> lines = serverlist::SplitBody(body);
    FUZZ_CHECK(lines.size() <= opens);
    for (const std::u16string& line : lines) {
        FUZZ_CHECK(line.find(u'>') == std::u16string::npos && line.size() <= body.size());
        std::string host;
        uint16_t port = 0;
        if (!serverlist::ParseLine(line, ToAnsi, 64, host, port)) continue;
        FUZZ_CHECK(!host.empty() && host.size() < 64 && port >= 1);
        bool ascii = true;
        for (char c : host) ascii = ascii && (unsigned char)c < 0x80 && c != ',';
        if (!ascii) continue;
        std::string again;
        uint16_t againPort = 0;
        FUZZ_CHECK(serverlist::ParseLine(u"n,a," + FromAscii(host) + u"," + FromAscii(std::to_string(port)), ToAnsi,
                                               64, again, againPort));
        FUZZ_CHECK(again == host && againPort == port);
    }
    return 0;
}
