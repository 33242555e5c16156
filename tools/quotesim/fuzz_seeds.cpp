// Writes the seed files of the network fuzz targets (corvane/fuzz, quorsocketcomm/fuzz) from
// quotesim's own answers: a quotesim is started in-process, asked each command a terminal asks as a
// plain client would, and every answer is stored in the layout its target reads (see each target's
// source). Usage: quotesim_fuzz_seeds <source tree>; the files land in
// <tree>/corvane/fuzz/seeds/<target>/ and <tree>/quorsocketcomm/fuzz/seeds/<target>/.
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quorcommands.h"
#include "quotesim.h"
#include "rawclient.h"

namespace {

constexpr size_t kSeedMax = 6144;   // kept seeds stay small: longer answers are cut
std::string g_root;

void MakeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryA(path.c_str(), nullptr);
}

void Save(const char* library, const char* target, const std::string& name, const std::string& bytes) {
    const std::string folder = g_root + "/" + library + "/fuzz/seeds/" + target;
    MakeFolders(folder);
    const std::string path = folder + "/" + name;
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, std::min(bytes.size(), kSeedMax), f);
        fclose(f);
        printf("%s %zu bytes\n", path.c_str(), std::min(bytes.size(), kSeedMax));
    }
}
void Shell(const char* target, const std::string& name, const std::string& bytes) { Save("corvane", target, name, bytes); }
void Comm(const char* target, const std::string& name, const std::string& bytes) { Save("quorsocketcomm", target, name, bytes); }

std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string Text(const char* text, size_t width) {
    std::string out(width, '\0');
    memcpy(&out[0], text, std::min(strlen(text), width));
    return out;
}

// Chunks each led by its u16 length, as the chunk-chain targets read them.
std::string Chain(const std::vector<std::string>& chunks, size_t limit) {
    std::string out;
    for (const std::string& c : chunks) {
        if (out.size() + 2 + c.size() > limit || c.size() > 0xFFFF) break;
        out += U16((uint16_t)c.size()) + c;
    }
    return out;
}

// The first `records` records of a zlib part of `recordSize`-byte records, packed again.
std::string Repacked(const std::string& part, size_t recordSize, size_t records) {
    std::string unpacked(1u << 22, '\0');
    uLongf size = (uLongf)unpacked.size();
    if (part.empty() || uncompress(reinterpret_cast<Bytef*>(&unpacked[0]), &size, reinterpret_cast<const Bytef*>(part.data()),
                                   (uLong)part.size()) != Z_OK)
        return std::string();
    unpacked.resize(std::min<size_t>(size, recordSize * records));
    std::string packed(compressBound((uLong)unpacked.size()), '\0');
    uLongf packedSize = (uLongf)packed.size();
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(unpacked.data()),
                  (uLong)unpacked.size(), 9) != Z_OK)
        return std::string();
    packed.resize(packedSize);
    return packed;
}

std::string LoginRequest(const char* user, const char* password) {
    std::string r(kLoginRequestSize, '\0');
    memcpy(&r[0], user, strlen(user));
    memcpy(&r[16], password, strlen(password));
    r[112] = 1;
    return r;
}

std::string SubscribeItem(const quotesim::Instrument& in) {
    tagSubscribeItem item = {};
    item.market = in.market;
    item.action = kSubscribeActionAdd;
    memcpy(item.code, in.code, std::min(sizeof item.code - 1, strlen(in.code)));
    return std::string(reinterpret_cast<const char*>(&item), sizeof item);
}

// The first instruments of a market, in code-list order.
std::vector<const quotesim::Instrument*> FirstOf(const quotesim::Universe& u, int market, size_t n) {
    std::vector<const quotesim::Instrument*> out;
    for (uint32_t i : u.Market(market)) {
        if (out.size() == n) break;
        out.push_back(&u.at(i));
    }
    return out;
}

// Frames of one command read while `more` says another follows, at most `limit` of them.
template <class More>
std::vector<std::string> AskChain(rawclient::RawClient& c, uint32_t command, const std::string& request, More more,
                                  size_t limit = 6) {
    std::vector<std::string> chain;
    if (!c.SendFrame(command, request)) return chain;
    for (;;) {
        tagFrameHeader h{};
        std::string reply;
        if (!c.Read(&h, &reply) || h.command != command) break;
        chain.push_back(reply);
        if (!more(reply)) break;
        if (chain.size() == limit) {
            // The rest of the chain is read and dropped so the next question gets its own answer.
            while (more(reply) && c.Read(&h, &reply) && h.command == command) {}
            break;
        }
    }
    return chain;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: quotesim_fuzz_seeds <source tree>\n");
        return 2;
    }
    g_root = argv[1];
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);

    quotesim::Server server;
    server.SetChunkRecords(40);
    server.SetDailyPartBars(12);
    server.SetSerialChunkBytes(600);
    server.SetFileChunkBytes(48);
    server.OfferUpgrade(2, 2, {{"corvane_part.dll", std::string(150, 'Z') + "signed part"}});
    if (!server.Start()) {
        fprintf(stderr, "quotesim did not start\n");
        return 1;
    }
    rawclient::RawClient c(server.port());
    if (!c.connected()) return 1;
    const quotesim::Universe& u = server.universe();

    // Login and keep-alive.
    const std::string login = c.Ask(cmd_userlogon, LoginRequest(quotesim::kTestUser, quotesim::kTestPassword));
    Shell("shell_login", "quotesim-test-user", login);
    const std::string keepAlive = c.Ask(cmd_activeping, U32(0));
    Shell("shell_keepalive", "quotesim", keepAlive);

    // Upgrade list and file chunks.
    const std::string list = c.Ask(cmd_upgradeinfo, U32(0));
    Shell("shell_upgrade", "quotesim-offer", list);
    auto fileMore = [](const std::string& r) { return r.size() > 140 && r[140] != 0; };
    const std::vector<std::string> chunks = AskChain(c, cmd_filedown, Text("corvane_part.dll", 128), fileMore, 8);
    Shell("shell_filechunks", "quotesim-part", U32(1u << 16) + Chain(chunks, kSeedMax));
    const std::vector<std::string> missing = AskChain(c, cmd_filedown, Text("no_such_file.dll", 128), fileMore, 2);
    Shell("shell_filechunks", "quotesim-missing", U32(1u << 16) + Chain(missing, kSeedMax));

    // Code lists: the smallest markets whole, a large one cut.
    for (int market : {2, 7, 8, 9}) {
        std::string request(5, '\0');
        request[0] = (char)market;
        const std::string reply = c.Ask(cmd_codelist, request);
        Shell("shell_codelist", "quotesim-market" + std::to_string(market), reply);
    }

    // Reference data: master codes and finance base (the cache images), the chunked kinds.
    // The whole images are far larger than a kept seed: their first records are packed again the
    // same way (the image's layout, zlib level 9) so that the seed stays whole.
    const std::string master = c.Ask(cmd_mastercode, U32(0) + U32(0));
    if (master.size() >= 16) {
        uint32_t l1, l2;
        memcpy(&l1, master.data() + 8, 4);
        memcpy(&l2, master.data() + 12, 4);
        if (16 + (size_t)l1 + l2 <= master.size()) {
            const std::string p1 = Repacked(master.substr(16, l1), 127, 12), p2 = Repacked(master.substr(16 + l1, l2), 127, 12);
            Shell("shell_refparts", "quotesim-master",
                  std::string(1, '\1') + master.substr(0, 8) + U32((uint32_t)p1.size()) + U32((uint32_t)p2.size()) + p1 + p2);
        }
    }
    const std::string finance = c.Ask(cmd_financebase, U32(0));
    if (finance.size() >= 8) {
        uint32_t length;
        memcpy(&length, finance.data() + 4, 4);
        if (8 + (size_t)length <= finance.size()) {
            const std::string part = Repacked(finance.substr(8, length), 59, 30);
            Shell("shell_refparts", "quotesim-finance",
                  std::string(1, '\0') + finance.substr(0, 4) + U32((uint32_t)part.size()) + part);
        }
    }
    auto chunkMore = [](const std::string& r) { return r.size() > 4 && r[4] != 0; };
    for (uint32_t command : {cmd_stockseed, cmd_stockdividend, cmd_componentmember}) {
        const std::vector<std::string> chain = AskChain(c, command, U32(0), chunkMore, 3);
        char name[32];
        snprintf(name, sizeof name, "quotesim-%x", (unsigned)command);
        Shell("shell_refchunk", name, Chain(chain, kSeedMax));
    }

    // Daily history of a stock and a future (the first byte: the type the decoder is given).
    for (int market : {0, 3}) {
        const quotesim::Instrument& in = *FirstOf(u, market, 1).at(0);
        const std::string request = U32(market) + Text(in.code, 15) + U32(0) + U32(0);
        auto more = [](const std::string& r) { return r.size() > 27 && r[27] != 0; };
        const std::vector<std::string> parts = AskChain(c, cmd_historydata_nohwnd, request, more, 2);
        if (!parts.empty())
            Shell("shell_daily", "quotesim-market" + std::to_string(market), std::string(1, (char)in.type) + parts[0]);
    }

    // Tick and minute subscriptions, then the pushes after the market moved.
    const std::vector<const quotesim::Instrument*> picked = {FirstOf(u, 0, 2)[0], FirstOf(u, 0, 2)[1],
                                                               FirstOf(u, 3, 1)[0], FirstOf(u, 7, 1)[0]};
    std::string items;
    for (const quotesim::Instrument* in : picked) items += SubscribeItem(*in);
    const std::string ticks = c.Ask(cmd_marketsubscribe, U32((uint32_t)picked.size()) + items);
    Shell("shell_payload", "quotesim-ticks", std::string(1, '\1') + ticks);
    std::string minuteRequest = std::string(1, '\0') + U32((uint32_t)picked.size()) + items;
    minuteRequest.pop_back();   // the minute form's last item is one byte short
    const std::string minutes = c.Ask(cmd_minutesubscribe, minuteRequest);
    Shell("shell_payload", "quotesim-minutes", std::string(1, '\3') + minutes);
    int pushes = 0;
    for (int step = 0; step < 20 && pushes < 4; ++step) {
        const int pushed = server.PublishStep(30);
        for (int k = 0; k < pushed; ++k) {
            tagFrameHeader h{};
            std::string push;
            if (!c.Read(&h, &push)) break;
            if (pushes >= 4) continue;
            if (h.command == cmd_publishmarket)
                Shell("shell_payload", "quotesim-tick-push" + std::to_string(pushes++), std::string(1, '\0') + push);
            else if (h.command == cmd_publishminute)
                Shell("shell_payload", "quotesim-minute-push" + std::to_string(pushes++), std::string(1, '\2') + push);
        }
    }

    // A serial answer: the day's ticks of a subscribed stock from version 1 on.
    {
        const quotesim::Instrument& in = *picked[0];
        std::string request(224, '\0');
        request[0] = (char)in.market;
        memcpy(&request[1], in.code, std::min<size_t>(strlen(in.code), 15));
        const uint32_t version = 1, windows = 1, window = 0x42;
        memcpy(&request[16], &version, 4);
        memcpy(&request[20], &windows, 4);
        memcpy(&request[24], &window, 4);
        auto more = [](const std::string& r) { return r.size() > 717 && r[717] != 0; };
        const std::vector<std::string> parts = AskChain(c, cmd_marketserial, request, more, 2);
        for (size_t i = 0; i < parts.size(); ++i) Shell("shell_serial", "quotesim-part" + std::to_string(i), parts[i]);
    }

    // Frames as quotesim sends them, packed and plain, behind the target's selector byte
    // (1: the login's 557-byte minimum, 2: the keep-alive's 260, 4: a pushed frame's 100 bytes slack).
    Comm("comm_frame", "quotesim-login-packed", std::string(1, '\1') + quotesim::BuildFrame(cmd_userlogon, login, 0, true));
    Comm("comm_frame", "quotesim-keepalive-plain", std::string(1, '\2') + quotesim::BuildFrame(cmd_activeping, keepAlive, 0, false));
    Comm("comm_frame", "quotesim-ticks-packed", std::string(1, '\4') + quotesim::BuildFrame(cmd_marketsubscribe, ticks, 0, true));
    Comm("comm_frame", "quotesim-list-plain", std::string(1, '\4') + quotesim::BuildFrame(cmd_upgradeinfo, list, 0, false));

    // The proxies' answers (quotesim is no proxy: these are what the proxy daemons of the tests say).
    Comm("comm_proxy", "http-established", std::string(1, '\0') + "HTTP/1.1 200 Connection established\r\n\r\n");
    Comm("comm_proxy", "http-refused", std::string(1, '\0') + "HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n");
    Comm("comm_proxy", "socks4-granted", std::string("\1\0\x5a\0\0\0\0\0\0", 9));
    Comm("comm_proxy", "socks5-ipv4", std::string("\2\5\0\5\0\0\1\x7f\0\0\1\x1f\x90", 13));
    Comm("comm_proxy", "socks5-auth-name", std::string("\2\5\2\1\0\5\0\0\3\x09localhost\x1f\x90", 19));
    Comm("comm_proxy", "socks5-ipv6", std::string("\2\5\0\5\0\0\4", 7) + std::string(16, '\0') + "\x1f\x90");

    // Server-list pages as the program holds them after the code-page conversion (16-bit text; the
    // list comes from a web page, not from quotesim).
    auto wide = [](const std::wstring& w) { return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2); };
    Shell("shell_serverlist", "page", wide(L"<电信一,华东,127.0.0.1,7709>\r\n<联通二,华北, quotes.example.com ,7711>\r\n"));
    Shell("shell_serverlist", "page-broken", wide(L"<a,b,h,0><short><a,b,,1><a,b,h,70000><a,b,h2,12x>"));

    c.Close();
    server.Stop();
    ::WSACleanup();
    return 0;
}
