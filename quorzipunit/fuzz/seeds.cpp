// Writes a seed corpus for every fuzz target: valid encodings from the codec's own writers, with
// the few leading bytes each target takes for its arguments. Usage: quorzip_fuzz_seeds <folder>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quorzipunit.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Builds small synthetic records, packs them with the unbounded writers and stores each result as
// a numbered file under the root folder kept here. main creates that folder first, since Save adds
// one directory level per target. Each file holds the target's argument bytes followed by the
// packed body, in the order the fuzz targets consume them. One buffer serves the writers in turn,
// so a body is saved before the next call overwrites it.
std::string g_root;

void Save(const char* target, int n, const Bytes& prefix, const uint8_t* body, int len) {
    // A writer that refused its record returns -1, and no seed file is made for it.
    if (len < 0) return;
    std::string dir = g_root + "/" + target;
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/seed-" + std::to_string(n);
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(prefix.data(), 1, prefix.size(), f);
        fwrite(body, 1, (size_t)len, f);
        fclose(f);
    }
}

tagMARKETDATABase Record(int market, int levels, int variant) {
    tagMARKETDATABase r;
    memset(&r, 0, sizeof r);
    r.market = (uint8_t)market;
    r.time = 342000 + 977 * variant;
    r.preClose = 10000;
    r.open = 10010 + variant;
    r.high = 10100;
    r.low = 9900;
    r.last = 10050 - variant;
    for (int k = 0; k < levels; ++k) {
        r.bidPrice[k] = 10049 - k;
        r.askPrice[k] = 10051 + k;
        r.bidVolume[k] = 100 * (k + 1);
        r.askVolume[k] = 200 * (k + 1);
    }
    r.volume = 123456 + variant;
    // Exceeds the int32 range from variant 1 on: 1234567890 * 2 is 2469135780, so the seeds
    // include wide packed integers.
    r.amount = 1234567890LL * (variant + 1);
    r.preSettle = 9990;
    r.extra2 = 31000;
    r.openInterest = 5000 + variant;
    r.snapshotFlag = 1;
    r.tradeSide = (int8_t)(variant % 3);
    r.volumeFlag = 1;
    r.version = 7;
    r.state = market == 6 ? 1 : 2;
    if (variant & 1) {
        r.relatedFlag = 1;
        strcpy(r.relatedCode1, "IF2406");
        strcpy(r.relatedCode2, "IF24");
        r.relatedValue = 123;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_root = argv[1];
    mkdir(g_root.c_str(), 0755);
    uint8_t buf[4096];
    // InstrumentFrom multiplies the last byte by 1000, so 5 becomes 5000, close to the open
    // interest of 5000 + variant in Record.
    const Bytes inst = {0, 2, 10, 5};   // type, decimals, multiplier, previous open interest / 1000

    for (int v = 0; v < 4; ++v) {
        // Stocks alternate markets 0 and 1, with 5 levels and then 10 so that both mask sizes
        // occur; futures run through markets 3 to 6, commodities alternate 7 and 8.
        tagMARKETDATABase s = Record(v & 1, v < 2 ? 5 : 10, v), f = Record(3 + v, 5, v), c = Record(7 + v % 2, 5, v);
        Save("stock", v, inst, buf, zip_snapshot_client(v, &s, nullptr, buf));
        Save("futures", v, inst, buf, zip_future_client(v, &f, nullptr, buf));
        Save("commodity", v, inst, buf, zip_commodity_client(v, &c, nullptr, buf));
        Save("option", v, {2, 10, 0}, buf, zip_option_client(v, &f, nullptr, buf));
        tagMARKETDATABase s2 = s, f2 = f, c2 = c;
        // Odd variants advance the time by 30, one of the stock shorthand steps, and even ones
        // leave it alone; the changed bid level moves with v.
        s2.last += 5; s2.volume += 100; s2.amount += 1000000; s2.time += 30 * (v & 1); s2.bidVolume[v] += 7;
        // v - 2 makes the open interest fall by 2, fall by 1, stay, then rise by 1.
        f2.last -= 2; f2.volume += 10; f2.openInterest += v - 2; f2.time += 5;
        strcpy(f2.relatedCode1, v & 2 ? "XX" : "IF2406");
        c2.last += 1; c2.extra2 += 3; c2.volume += 4; c2.state = 3;
        Bytes incrPrefix = inst;
        incrPrefix.push_back(1);   // start from a zero record
        Save("stock_incre", v, incrPrefix, buf, zip_snapshot_incre(v, &s, &s2, buf));
        Save("futures_incre", v, incrPrefix, buf, zip_future_incre(v, &f, &f2, buf));
        Save("commodity_incre", v, incrPrefix, buf, zip_commodity_incre(v, &c, &c2, buf));
        // Numbers 10 to 13 keep the updates from overwriting full snapshots 0 to 3 in the same
        // folder.
        Save("option", 10 + v, {2, 10, 1}, buf, zip_option_incre(v, &f, &f2, buf));
    }

    tagStockBaseIndex list[6];
    memset(list, 0, sizeof list);
    // In Writer::Symbol terms these give close numeric steps (+1, +3), a text code, leading zeros
    // with a large negative step, and the empty code.
    const char* codes[] = {"600000", "600001", "600004", "IF2406", "000001", ""};
    for (int i = 0; i < 6; ++i) {
        list[i].key = (uint64_t)3 | (uint64_t)(i / 2) << 8 | (uint64_t)(i % 3) << 57;
        strcpy(list[i].code, codes[i]);
        strcpy(list[i].name, i % 2 ? "NAME" : "");
        strcpy(list[i].code2, "C2");
        strcpy(list[i].productCode, "IF");
        list[i].listPos = (uint16_t)i;
        list[i].multiplier = 300;
    }
    Save("codelist", 0, {3, 6}, buf, zip_codelist(list, sizeof list[0], 6, buf));
    // Replaces just the market byte of the key. The prefix must name the same market, because the
    // writer picks fields by the record and the reader by its argument.
    for (auto& r : list) r.key = (r.key & ~(uint64_t)0xFF) | 8;
    Save("codelist", 1, {8, 6}, buf, zip_codelist(list, sizeof list[0], 6, buf));
    for (auto& r : list) r.key &= ~(uint64_t)0xFF;
    Save("codelist", 2, {0, 6}, buf, zip_codelist(list, sizeof list[0], 6, buf));

    int m = 0;
    // One market for each extension choice, plus 6, whose bars also carry the state byte.
    for (int market : {0, 3, 6, 8, 11}) {
        tagMinuteDataBase bar;
        memset(&bar, 0, sizeof bar);
        bar.time = 339599;
        bar.refPrice = 5000;
        bar.open = bar.close = 5003;
        bar.volume = 17;
        bar.ext.futures.relatedFlag = 1;
        strcpy(bar.ext.futures.relatedCode1, "AB");
        if (market == 11) strcpy(bar.ext.option.text, "C2406");
        Save("minute", m++, {(uint8_t)market, 6}, buf, zip_minutedata(market, 6, 9, &bar, 3, buf));
    }

    int d = 0;
    for (int type : {0, 1, 6}) {
        tagHistoryData bars[3];
        memset(bars, 0, sizeof bars);
        for (int i = 0; i < 3; ++i) {
            bars[i].date = 20240601 + i;
            bars[i].close = 700 + i;
            bars[i].open = 699;
            bars[i].volume = 1000 * i;
            bars[i].ext3 = 55;
            // Only the middle bar has the flag, so one run mixes both cases.
            bars[i].relatedFlag = (uint8_t)(i == 1);
            strcpy(bars[i].relatedCode2, "CU");
        }
        Save("daily", d++, {(uint8_t)type, 3}, buf, zip_hisdata(type, bars, 3, buf));
    }
    return 0;
}
