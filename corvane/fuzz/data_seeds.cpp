// Seeds of the data_* targets: cache files laid out as the start-up download writes them (with
// its own head patcher), calendars and version values as the terminal writes them, and the
// list-page, tick-history and breadth answers built as quotesim builds them, with the codec's
// writers. Usage: seeds_corvane_data <folder>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "CodeListCache.h"
#include "fuzzsupport.h"
#include "quorzipunit.h"

namespace {

using fuzzsupport::Put;
using fuzzsupport::Snapshot;

// Set once by main before the first Save, which reads it.
std::string g_root;

void Save(const char* target, int n, const std::string& bytes) { fuzzsupport::SaveSeed(g_root, target, n, bytes); }

// The record is written to the seeds as raw bytes, so it is zeroed first to keep unset fields the
// same on each run. The key packs market from bit 0, kind from bit 8 and the value 2 from bit 16:
// market 4 with kind 0 gives 0x20004.
tagStockBaseIndex Instrument(int market, int kind, int position, const char* code) {
    tagStockBaseIndex r;
    memset(&r, 0, sizeof r);
    r.key = (uint64_t)market | (uint64_t)kind << 8 | (uint64_t)2 << 16;
    strcpy(r.code, code);
    // Widens the code to UTF-16, at most 14 units, copying by byte offset so the field need not be
    // aligned for wchar_t.
    for (size_t i = 0; code[i] && i < 14; ++i) {
        const wchar_t c = (wchar_t)code[i];
        memcpy(reinterpret_cast<char*>(&r) + offsetof(tagStockBaseIndex, wcode) + 2 * i, &c, 2);
    }
    r.preClose = 10000;
    r.multiplier = market <= 1 ? 100 : 300;
    r.listPos = (uint16_t)position;
    return r;
}

// The code-list cache of `markets` sections of `count` records each, as downloadCodeLists writes it.
std::string CodeListCacheFile(int markets, int count) {
    // With no markets the file is just the text "0" and a NUL, two bytes with no section after
    // them.
    std::string out(2, '\0');
    const std::string n = std::to_string(markets);
    out[0] = n[0];
    out[1] = n.size() > 1 ? n[1] : '\0';
    for (int m = 0; m < markets; ++m) {
        // Version at 2, capacity at 6, count at 10. The capacity leaves room for 100 more than the
        // count, so 3 records announce 103. The version is repeated in front of the head, where
        // the section starts.
        std::string head(kListHead, '\0');
        head[0] = (char)m;
        Put(head, 2, (uint32_t)(100 + m));
        Put(head, 6, (uint32_t)(count + 100));
        Put(head, 10, (uint32_t)count);
        Put(head, 14, (uint32_t)20240614);
        out += (char)m;
        AppendU32(out, 100 + m);
        out += PatchedHead(head.data(), kListHead, 10, 6, (uint32_t)count);
        for (int i = 0; i < count; ++i) {
            char code[8];
            snprintf(code, sizeof code, "%06d", 600000 + i);
            const tagStockBaseIndex r = Instrument(m, 0, i, code);
            // The whole struct goes in, so its size must equal the kListRecord stride by which
            // sections are read.
            out.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
    }
    return out;
}

// The last-market cache as downloadLastMarket writes it; market `unanswered` as an all-zero section.
std::string LastMarketCacheFile(int markets, int count, int unanswered) {
    // Unlike the code-list cache there is no leading count: sections simply follow one another to
    // the end of the file.
    std::string out;
    for (int m = 0; m < markets; ++m) {
        // A zero count means no records follow, so the section ends after its two heads. Its
        // market byte is zero as well, even when market 1 is the one left out. Passing -1 matches
        // no market.
        if (m == unanswered) {
            out.append(kSnapRecordHead + kSnapHead, '\0');
            continue;
        }
        // Here the count comes first, at 9, and the capacity at 13, the reverse of the code-list
        // head.
        std::string head(kSnapHead, '\0');
        head[0] = (char)m;
        Put(head, 9, (uint32_t)count);
        Put(head, 13, (uint32_t)(count + 100));
        Put(head, 17, (uint32_t)20240614);
        out += (char)m;
        AppendU32(out, 100 + m);
        AppendU32(out, 6140000 + m);
        out += PatchedHead(head.data(), kSnapHead, 9, 13, (uint32_t)count);
        for (int i = 0; i < count; ++i) {
            const tagMARKETDATABase s = Snapshot(m, i);
            out.append(reinterpret_cast<const char*>(&s), sizeof s);
        }
    }
    return out;
}

// Works for ASCII only: each character gets a zero high byte, so "1" becomes 31 00. No terminator
// is added.
std::string Utf16(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        out += *p;
        out += '\0';
    }
    return out;
}

// The tick history answer of quotesim's Prev100Reply: the first state full, the others updates.
std::string TickHistory(int market, int position, int states, bool trailers) {
    // The 21-byte head holds the market at 0, the code at 1, the trailer flag at 16 and the packed
    // length at 17.
    std::string reply(21, '\0');
    reply[0] = (char)market;
    memcpy(&reply[1], "600000", 6);
    reply[16] = trailers ? 1 : 0;
    std::string packed;
    unsigned char item[1024];
    tagMARKETDATABase before = Snapshot(market, 0);
    for (int k = 0; k < states; ++k) {
        const tagMARKETDATABase after = Snapshot(market, k);
        int32_t n;
        // The market picks the codec: 0 and 1 stock, 2 to 6 futures, the rest commodity. The seeds
        // for markets 0, 4 and 8 reach one each.
        const bool stock = market <= 1, futures = market >= 2 && market <= 6;
        // The first state has nothing to differ from, so it is packed whole; later ones are packed
        // against the state just before them and only decode in order.
        if (k == 0)
            n = stock     ? zip_snapshot_client_bounded(position, &after, nullptr, item, sizeof item)
                : futures ? zip_future_client_bounded(position, &after, nullptr, item, sizeof item)
                          : zip_commodity_client_bounded(position, &after, nullptr, item, sizeof item);
        else
            n = stock     ? zip_snapshot_incre_bounded(position, &before, &after, item, sizeof item)
                : futures ? zip_future_incre_bounded(position, &before, &after, item, sizeof item)
                          : zip_commodity_incre_bounded(position, &before, &after, item, sizeof item);
        if (n > 0) packed.append(reinterpret_cast<const char*>(item), (size_t)n);
        // Trailers follow updates, not the full state: three states carry two of them, 8 bytes in
        // all.
        if (k > 0 && trailers) packed.append(4, '\0');
        before = after;
    }
    // Known only after packing; it counts the trailers but not the head.
    Put(reply, 17, (int32_t)packed.size());
    return reply + packed;
}

std::string Breadth(bool present) {
    // The answer has its full 63 bytes either way, and without data only the code is filled in.
    // The last field, at 59, ends exactly at the end.
    std::string reply(63, '\0');
    memcpy(&reply[1], "000001", 6);
    if (present) {
        Put(reply, 16, (int32_t)1);
        Put(reply, 35, (int64_t)123456);
        Put(reply, 43, (int64_t)654321);
        Put(reply, 51, (int32_t)812);
        Put(reply, 55, (int32_t)1024);
        Put(reply, 59, (int32_t)77);
    }
    return reply;
}

// quotesim's ListPageReply for list type `type`: six-digit numbers, six-byte codes, or
// type-and-code entries (type 15).
std::string ListPage(int type, int n) {
    // The u32 at 3 is the number of entries that follow; the one at 7 is five higher.
    std::string reply(11, '\0');
    reply[0] = (char)type;
    reply[1] = 2;
    reply[2] = 1;
    Put(reply, 3, (uint32_t)n);
    Put(reply, 7, (uint32_t)(n + 5));
    for (int i = 0; i < n; ++i) {
        if (type <= 3) {
            std::string e;
            // The code travels as a binary number of four bytes, not as text.
            Put(e, 0, (int32_t)(600000 + i));
            reply += e;
        } else if (type == 15) {
            // The type at 1 cycles through 5 to 9 and the code starts at 5, its 15-byte limit
            // ending at the entry's 20th byte. Entry 0 is type 5 with "IF2400".
            std::string e(20, '\0');
            Put(e, 1, (uint32_t)(5 + i % 5));
            snprintf(&e[5], 15, "IF24%02d", i);
            reply += e;
        } else {
            // The buffer has room for the NUL, but only the six digits are sent: entry 2 is
            // "000102".
            char code[8];
            snprintf(code, sizeof code, "%06d", 100 + i);
            reply.append(code, 6);
        }
    }
    return reply;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_root = argv[1];

    Save("data_codelist_cache", 0, CodeListCacheFile(0, 0));
    Save("data_codelist_cache", 1, CodeListCacheFile(1, 3));
    Save("data_codelist_cache", 2, CodeListCacheFile(3, 2));
    // Twelve sections make the count two digits long.
    Save("data_codelist_cache", 3, CodeListCacheFile(12, 1));

    Save("data_lastmarket_cache", 0, LastMarketCacheFile(1, 2, -1));
    Save("data_lastmarket_cache", 1, LastMarketCacheFile(3, 1, 1));
    Save("data_lastmarket_cache", 2, LastMarketCacheFile(11, 1, 0));

    Save("data_day_file", 0, "20240102\r\n20240103\r\n20240104\r\n");
    // Leading blanks, bare line feeds, an empty line, plain text and a last line without a break.
    Save("data_day_file", 1, " 20240102\n  20240103 \r\n\r\nnot a date\n20240105");
    // A number split by a blank, a negative and a zero, while the target accepts only positive
    // dates.
    Save("data_day_file", 2, "2024 0102\r\n-5\r\n0\r\n");

    Save("data_version_text", 0, Utf16("1"));
    Save("data_version_text", 1, Utf16(" 20240614\t"));
    // The lowest 32-bit value, then one more than the highest.
    Save("data_version_text", 2, Utf16("-2147483648"));
    Save("data_version_text", 3, Utf16("2147483648"));

    // One seed for each entry size, 4, 6 and 20 bytes, and a page with no entries.
    Save("data_listsort_reply", 0, ListPage(0, 4));
    Save("data_listsort_reply", 1, ListPage(4, 3));
    Save("data_listsort_reply", 2, ListPage(15, 3));
    Save("data_listsort_reply", 3, ListPage(7, 0));

    // Even first byte: the instrument asked for is the one the first item names.
    Save("data_panel_answers", 0, TickHistory(0, 5, 4, false));
    // The market is the first byte, so it must be even here; an odd one would make the target ask
    // for market 0, position 0.
    Save("data_panel_answers", 1, TickHistory(4, 7, 3, true));
    Save("data_panel_answers", 2, TickHistory(8, 2, 3, false));
    // The target takes the code asked for from bytes 1 to 15, so it matches the code in these
    // answers.
    Save("data_panel_answers", 3, Breadth(true));
    Save("data_panel_answers", 4, Breadth(false));
    return 0;
}
