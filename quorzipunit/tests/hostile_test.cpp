// Payloads come from the network: truncated, inflated, oversized and mislabelled input must fail
// or be clipped, and nothing may be written outside the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec_test_util.h"
#include "quorzipunit.h"
#include "snapshot_fixtures.h"

using namespace codectest;

namespace {

constexpr int32_t kDate = 20240614;

struct Encoded {
    std::string what;
    Bytes bytes;
    size_t recordSize;
    bool listDecoder;   // may have filled leading records when it fails (code list, daily bars)
    std::function<int(const uint8_t*, size_t, void*)> decode;
};

std::vector<Encoded> AllEncodings() {
    std::vector<Encoded> all;
    uint8_t buf[1200];
    static tagStockBaseIndex stock = InstrumentOf(1, 0, 2), fut = InstrumentOf(6, 6, 1, 10, 100),
                             com = InstrumentOf(7, 10, 2, 1000);
    static uint8_t option[kZipOptionRecordMinSize] = {11, 0, 2};

    tagStockBaseIndex list[2];
    memset(list, 0, sizeof list);
    list[0].key = 3 | (uint64_t)2 << 57;
    strcpy(list[0].code, "IF2406");
    strcpy(list[0].code2, "IF2406X");
    strcpy(list[0].name, "NAME");
    strcpy(list[0].productCode, "IF");
    list[1] = list[0];
    list[1].listPos = 1;
    int n = zip_codelist(list, sizeof list[0], 2, buf);
    all.push_back({"code list", Bytes(buf, buf + n), 2 * sizeof(tagStockBaseIndex), true,
                   [](const uint8_t* p, size_t a, void* r) {
                       return unzip_codelist_bounded(3, (tagStockBaseIndex*)r, sizeof(tagStockBaseIndex), 2, p, a);
                   }});

    tagMARKETDATABase s = StockRecord(10);
    n = zip_snapshot_client(1, &s, &stock, buf);
    all.push_back({"full stock", Bytes(buf, buf + n), sizeof s, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_snapshot_client_bounded(kDate, p, a, (tagMARKETDATABase*)r, &stock);
                   }});
    tagMARKETDATABase f = FuturesRecord(6);
    n = zip_future_client(1, &f, &fut, buf);
    all.push_back({"full futures", Bytes(buf, buf + n), sizeof f, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_future_client_bounded(kDate, p, a, (tagMARKETDATABase*)r, &fut);
                   }});
    tagMARKETDATABase c = CommodityRecord(7);
    n = zip_commodity_client(1, &c, &com, buf);
    all.push_back({"full commodity", Bytes(buf, buf + n), sizeof c, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_commodity_client_bounded(kDate, p, a, (tagMARKETDATABase*)r, &com);
                   }});
    tagMARKETDATABase o = FuturesRecord(11);
    n = zip_option_client(1, &o, option, buf);
    all.push_back({"full option", Bytes(buf, buf + n), sizeof o, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_option_client_bounded(kDate, p, a, (tagMARKETDATABase*)r, option);
                   }});

    tagMARKETDATABase s2 = s;
    s2.last += 3; s2.volume += 9; s2.bidPrice[9] += 1; s2.time += 7;
    n = zip_snapshot_incre(1, &s, &s2, buf);
    all.push_back({"stock update", Bytes(buf, buf + n), sizeof s, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_snapshot_incre_bounded(kDate, p, a, (tagMARKETDATABase*)r, &stock, 1);
                   }});
    tagMARKETDATABase f2 = f;
    f2.last -= 3; f2.volume += 9; f2.openInterest += 2; strcpy(f2.relatedCode1, "XX");
    n = zip_future_incre(1, &f, &f2, buf);
    all.push_back({"futures update", Bytes(buf, buf + n), sizeof f, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_future_incre_bounded(kDate, p, a, (tagMARKETDATABase*)r, &fut, 1);
                   }});
    tagMARKETDATABase c2 = c;
    c2.last += 1; c2.extra2 += 4; c2.volume += 5;
    n = zip_commodity_incre(1, &c, &c2, buf);
    all.push_back({"commodity update", Bytes(buf, buf + n), sizeof c, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_commodity_incre_bounded(kDate, p, a, (tagMARKETDATABase*)r, &com, 1);
                   }});
    tagMARKETDATABase o2 = o;
    o2.last += 1; o2.volume += 5; o2.reserved[0] = 0;
    memset((uint8_t*)&o2 + kZipOptionRawOffset, 'R', 12);
    n = zip_option_incre(1, &o, &o2, buf);
    all.push_back({"option update", Bytes(buf, buf + n), sizeof o, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_option_incre_bounded(kDate, p, a, (tagMARKETDATABase*)r, option, 1);
                   }});

    tagMinuteDataBase m;
    memset(&m, 0, sizeof m);
    m.refPrice = 5000; m.close = 5003; m.ext.futures.relatedFlag = 1;
    strcpy(m.ext.futures.relatedCode2, "AB"); m.ext.futures.relatedValue = 4999;
    n = zip_minutedata(6, 6, 3, &m, 12, buf);
    all.push_back({"minute bar", Bytes(buf, buf + n), sizeof m, false, [](const uint8_t* p, size_t a, void* r) {
                       int32_t index;
                       return unzip_minutedata_bounded(6, 6, (tagMinuteDataBase*)r, kDate, &index, p, a);
                   }});

    tagHistoryData d[2];
    memset(d, 0, sizeof d);
    d[0].close = d[1].close = 700; d[1].relatedFlag = 1; strcpy(d[1].relatedCode1, "CU");
    n = zip_hisdata(6, d, 2, buf);
    all.push_back({"daily bars", Bytes(buf, buf + n), sizeof d, true, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_hisdata_bounded(6, (tagHistoryData*)r, 2, p, a);
                   }});

    tagMARKETDATABase sp = StockRecord(5);
    n = zip_marketdata_spohlc(buf, &sp);
    all.push_back({"short form", Bytes(buf, buf + n), sizeof sp, false, [](const uint8_t* p, size_t a, void* r) {
                       return unzip_marketdata_spohlc_bounded(p, a, (tagMARKETDATABase*)r);
                   }});
    return all;
}

TEST(Hostile, EveryTruncationFailsAndWritesNothing) {
    for (const Encoded& e : AllEncodings()) {
        SCOPED_TRACE(e.what);
        ASSERT_GT(e.bytes.size(), 0u);
        {   // the whole encoding decodes
            std::vector<uint8_t> rec(e.recordSize + 2 * kGuardSize, kGuard);
            std::fill(rec.begin() + kGuardSize, rec.end() - kGuardSize, (uint8_t)0);
            EXPECT_EQ(e.decode(e.bytes.data(), e.bytes.size(), rec.data() + kGuardSize), (int)e.bytes.size());
        }
        for (size_t cut = 0; cut < e.bytes.size(); ++cut) {
            Bytes part = Exact(e.bytes.data(), cut);
            std::vector<uint8_t> rec(e.recordSize + 2 * kGuardSize, kGuard);
            std::fill(rec.begin() + kGuardSize, rec.end() - kGuardSize, (uint8_t)0x5A);
            const std::vector<uint8_t> before = rec;
            ASSERT_EQ(e.decode(part.data(), part.size(), rec.data() + kGuardSize), -1) << "cut at " << cut;
            for (size_t i = 0; i < kGuardSize; ++i) {
                ASSERT_EQ(rec[i], kGuard);
                ASSERT_EQ(rec[rec.size() - 1 - i], kGuard);
            }
            if (!e.listDecoder) {
                ASSERT_TRUE(rec == before) << "record changed by a failed decode, cut " << cut;
            }
        }
    }
}

// A snapshot whose header declares a shorter body than its fields take must fail whatever lies
// after the declared end: nothing (the input ends there), the rest of the real body, or bytes
// that all ask for more (so a packed integer crossing the end keeps going). Every body length and
// so every field is cut; the record stays as it was.
TEST(Hostile, SnapshotBodyDeclaredShortFailsWhateverFollows) {
    int snapshots = 0;
    for (const Encoded& e : AllEncodings()) {
        if (e.what.find("full ") != 0 && e.what.find(" update") == std::string::npos) continue;
        ++snapshots;
        SCOPED_TRACE(e.what);
        const uint32_t header = (uint32_t)e.bytes[0] | (uint32_t)e.bytes[1] << 8 | (uint32_t)e.bytes[2] << 16 |
                                (uint32_t)e.bytes[3] << 24;
        const uint32_t body = (header >> 4) & 0x1FF;
        ASSERT_EQ(body + 4, e.bytes.size());
        for (uint32_t declared = 0; declared < body; ++declared) {
            Bytes cut = e.bytes;
            const uint32_t h = (header & ~(0x1FFu << 4)) | declared << 4;
            for (int i = 0; i < 4; ++i) cut[i] = (uint8_t)(h >> 8 * i);
            Bytes hungry(cut.begin(), cut.begin() + 4 + declared);
            hungry.insert(hungry.end(), 32, 0xFF);
            const Bytes inputs[] = {Exact(cut.data(), 4 + declared), cut, hungry};
            for (const Bytes& in : inputs) {
                std::vector<uint8_t> rec(e.recordSize, 0x5A);
                const std::vector<uint8_t> before = rec;
                ASSERT_EQ(e.decode(in.data(), in.size(), rec.data()), -1)
                    << "declared " << declared << " of " << body << ", " << in.size() << " bytes given";
                ASSERT_TRUE(rec == before) << "declared " << declared;
            }
        }
        // The declared length itself is enough, with or without bytes after it.
        Bytes longer = e.bytes;
        longer.insert(longer.end(), 32, 0xFF);
        std::vector<uint8_t> rec(e.recordSize, 0);
        EXPECT_EQ(e.decode(longer.data(), longer.size(), rec.data()), (int)e.bytes.size());
    }
    EXPECT_EQ(snapshots, 8);
}

TEST(Hostile, CountsMustFitThePayloadAndTheLimit) {
    Guarded<tagStockBaseIndex> list(2);
    uint8_t payload[64] = {};
    EXPECT_EQ(unzip_codelist_bounded(0, list.get(), sizeof(tagStockBaseIndex), 8192, payload, sizeof payload), -1);
    EXPECT_EQ(unzip_codelist_bounded(0, list.get(), sizeof(tagStockBaseIndex), 17, payload, sizeof payload), -1)
        << "17 records need at least 68 bytes";
    EXPECT_EQ(unzip_codelist_bounded(7, list.get(), sizeof(tagStockBaseIndex), 3, payload, sizeof payload), -1)
        << "markets 7-9 need 30 bytes a record";
    EXPECT_EQ(unzip_codelist_bounded(0, list.get(), sizeof(tagStockBaseIndex), -1, payload, sizeof payload), -1);
    EXPECT_EQ(unzip_codelist_bounded(0, list.get(), 100, 1, payload, sizeof payload), -1) << "record size";
    EXPECT_TRUE(list.GuardsIntact());

    // 1000 daily bars claimed, two records of room, 40 bytes of payload: refused before clearing.
    Guarded<tagHistoryData> days(2, 0x11);
    EXPECT_EQ(unzip_hisdata_bounded(0, days.get(), 1000, payload, 40), -1);
    EXPECT_TRUE(days.GuardsIntact());
    EXPECT_EQ(days[0].date, 0x11111111);
    EXPECT_EQ(unzip_hisdata_bounded(0, days.get(), -5, payload, 40), -1);
}

Bytes Packed(int64_t v) {
    uint8_t tmp[10];
    int n = zip_int2buffer(v, tmp);
    return Bytes(tmp, tmp + n);
}
void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

TEST(Hostile, LongTextsAreClippedToTheirFields) {
    // One futures instrument (market 3, contract kind 2): a 127-byte name and 31-byte symbols.
    Bytes p;
    p.push_back(0xFF);                                  // key word follows, name of 127 bytes
    p.push_back(31 << 3); p.insert(p.end(), 31, 'A');   // code: text of 31 bytes into 15
    Append(p, Packed((int64_t)((uint64_t)2 << 57 >> 8)));
    p.insert(p.end(), 127, 'N');
    Append(p, Packed(100));                             // previous close
    Append(p, Packed(0));                               // list position
    for (int i = 0; i < 6; ++i) Append(p, Packed(i + 1));
    p.push_back(31 << 3); p.insert(p.end(), 31, 'B');   // second code into 15
    p.push_back(31 << 3); p.insert(p.end(), 31, 'C');   // product code into 10
    Bytes exact = Exact(p.data(), p.size());
    Guarded<tagStockBaseIndex> rec;
    ASSERT_EQ(unzip_codelist_bounded(3, rec.get(), sizeof(tagStockBaseIndex), 1, exact.data(), exact.size()),
              (int)p.size());
    EXPECT_TRUE(rec.GuardsIntact());
    EXPECT_EQ(std::string(rec[0].code), std::string(14, 'A'));
    EXPECT_EQ(std::string(rec[0].name), std::string(20, 'N'));
    EXPECT_EQ(std::string(rec[0].code2), std::string(14, 'B'));
    EXPECT_EQ(std::string(rec[0].productCode), std::string(9, 'C'));
    EXPECT_EQ(std::wstring(rec[0].wcode), std::wstring(14, L'A'));
    EXPECT_EQ(std::wstring(rec[0].wname), std::wstring(20, L'N'));
    EXPECT_EQ(rec[0].preClose, 100);
    EXPECT_EQ(rec[0].preSettle, 1);
    EXPECT_EQ(rec[0].futuresValue6, 6);

    // Daily futures bar with related codes of 255 bytes each: clipped, the rest skipped, and the
    // fields after them still read in step.
    Bytes d;
    for (int64_t v : {20240614, 700, 0, 0, 0, 0, 0, 0, 0, 0, 0}) Append(d, Packed(v));
    d.push_back(1); d.push_back(0); d.push_back(0);     // related flag, futures bytes
    d.push_back(3); d.push_back(255);                   // both codes, 255 bytes each
    d.insert(d.end(), 255, 'X');
    d.insert(d.end(), 255, 'Y');
    Append(d, Packed(5));                               // related value - close
    for (int64_t v : {11, 22}) Append(d, Packed(v));    // amount, volume
    d.push_back(1);                                     // flag
    for (int64_t v : {3, 4, 5}) Append(d, Packed(v));
    Guarded<tagHistoryData> day;
    ASSERT_EQ(unzip_hisdata_bounded(6, day.get(), 1, d.data(), d.size()), (int)d.size());
    EXPECT_TRUE(day.GuardsIntact());
    EXPECT_EQ(std::string(day[0].relatedCode1), std::string(14, 'X'));
    EXPECT_EQ(std::string(day[0].relatedCode2), std::string(14, 'Y'));
    EXPECT_EQ(day[0].relatedValue, 705);
    EXPECT_EQ(day[0].amount, 11);
    EXPECT_EQ(day[0].sum5, 5);

    // Option minute bar text of 200 bytes into 12.
    Bytes m = {0, 0, 0, 0};
    for (int64_t v : {1, 2, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}) Append(m, Packed(v));
    m.push_back(0);                                     // snapshot flag
    for (int64_t v : {1, 2, 3, 4, 5}) Append(m, Packed(v));
    m.push_back(200); m.insert(m.end(), 200, 'T');
    uint32_t header = 2 | (uint32_t)(m.size() - 4) << 4 | 10u << 14;
    for (int i = 0; i < 4; ++i) m[i] = (uint8_t)(header >> 8 * i);
    Guarded<tagMinuteDataBase> bar;
    int32_t index = 0;
    ASSERT_EQ(unzip_minutedata_bounded(10, 0, bar.get(), kDate, &index, m.data(), m.size()), (int)m.size());
    EXPECT_TRUE(bar.GuardsIntact());
    EXPECT_EQ(std::string(bar[0].ext.option.text), std::string(11, 'T'));
    EXPECT_EQ(bar[0].ext.option.value4, 5);
    EXPECT_EQ(bar[0].reserved[0], 0);
}

TEST(Hostile, BadIdsPositionsAndLengths) {
    // Code list: market above 29, list position outside the list.
    Bytes one = {0x00, 0x02, 0x00, 0x04};   // flag, code 000001, previous close 0, position 1
    Guarded<tagStockBaseIndex> rec;
    EXPECT_EQ(unzip_codelist_bounded(30, rec.get(), sizeof(tagStockBaseIndex), 1, one.data(), one.size()), -1);
    EXPECT_EQ(unzip_codelist_bounded(0, rec.get(), sizeof(tagStockBaseIndex), 1, one.data(), one.size()), -1)
        << "position 1 in a list of 1";
    one[3] = 0x00;
    EXPECT_EQ(unzip_codelist_bounded(0, rec.get(), sizeof(tagStockBaseIndex), 1, one.data(), one.size()), 4);

    // Snapshot header naming market 30, and a body length shorter than the fields it holds.
    tagStockBaseIndex inst = InstrumentOf(0, 0, 2);
    tagMARKETDATABase r = StockRecord(5);
    r.market = 0;
    uint8_t buf[600];
    int n = zip_snapshot_client(1, &r, &inst, buf);
    ASSERT_GT(n, 0);
    Bytes bad(buf, buf + n);
    bad[1] = (uint8_t)((bad[1] & 0x3F) | 0x80); bad[2] = (uint8_t)((bad[2] & ~0x07) | 0x07);   // market 30
    tagMARKETDATABase out{};
    EXPECT_EQ(unzip_snapshot_client_bounded(kDate, bad.data(), bad.size(), &out, &inst), -1);
    Bytes shortBody(buf, buf + n);
    uint32_t header = 1 | 20u << 4 | 1u << 13;   // claims 20 bytes; the fields run on into what follows
    for (int i = 0; i < 4; ++i) shortBody[i] = (uint8_t)(header >> 8 * i);
    EXPECT_EQ(unzip_snapshot_client(kDate, shortBody.data(), &out, &inst), -1)
        << "even the unbounded form stops at the declared body";
    EXPECT_EQ(zip_item_length(shortBody.data(), shortBody.size()), 24);
    EXPECT_EQ(zip_item_length(buf, 3), -1);
    EXPECT_EQ(zip_item_length(buf, n - 1), -1);

    // A 32-bit field spread over six bytes.
    Bytes six = {0, 0, 0, 0, 0, 0, 0, 0};
    Append(six, Hex("02 FF FF FF FF 02"));   // time
    header = 1 | (uint32_t)(six.size() - 4) << 4 | 1u << 13;
    for (int i = 0; i < 4; ++i) six[i] = (uint8_t)(header >> 8 * i);
    EXPECT_EQ(unzip_snapshot_client_bounded(kDate, six.data(), six.size(), &out, &inst), -1);

    // Minute bars of markets above 29; writers refuse what a header cannot carry.
    tagMinuteDataBase bar{};
    int32_t index;
    n = zip_minutedata(0, 0, 0, &bar, 0, buf);
    EXPECT_EQ(unzip_minutedata_bounded(30, 0, &bar, kDate, &index, buf, n), -1);
    EXPECT_EQ(zip_minutedata(31, 0, 0, &bar, 0, buf), -1);
    r.market = 30;
    EXPECT_EQ(zip_snapshot_client(0, &r, &inst, buf), -1);
    EXPECT_EQ(zip_empty_marketdata(30, 0, buf), -1);
}

// A batch is walked by the length each item's header declares: zip_item_length gives exactly
// the bytes each writer produced (4 for an empty snapshot, the declared body for a money-flow
// item nobody decodes, whose decoder result of 0 must never be used to advance), each snapshot
// decodes from exactly its own bytes, and a batch cut inside its last item yields no length.
TEST(Hostile, BatchWalkAdvancesByDeclaredLength) {
    tagStockBaseIndex inst = InstrumentOf(0, 0, 2);
    tagMARKETDATABase r = StockRecord(5);
    r.market = 0;
    r.version = 5;
    Bytes batch(2000);
    std::vector<int> written;
    size_t at = 0;
    auto put = [&](int n) {
        written.push_back(n);
        at += (size_t)n;
    };
    put(zip_snapshot_client(1, &r, &inst, batch.data() + at));
    put(zip_empty_marketdata(0, 2, batch.data() + at));
    const uint32_t mflow = 3 | 6u << 4;   // form 3, body of 6 bytes
    for (int i = 0; i < 4; ++i) batch[at + i] = (uint8_t)(mflow >> 8 * i);
    put(10);
    r.version = 77;
    put(zip_snapshot_client(3, &r, &inst, batch.data() + at));
    batch.resize(at);
    ASSERT_EQ(written[1], 4);

    std::vector<int> walked;
    std::vector<int32_t> versions;
    for (size_t pos = 0; pos < batch.size();) {
        const int len = zip_item_length(batch.data() + pos, batch.size() - pos);
        ASSERT_GT(len, 0) << "at " << pos;
        walked.push_back(len);
        const unsigned form = batch[pos] & 0xF;
        if (form == 1 && len > 4) {
            tagMARKETDATABase out{};
            EXPECT_EQ(unzip_snapshot_client_bounded(kDate, batch.data() + pos, len, &out, &inst), len);
            EXPECT_EQ(out.last, r.last);
            versions.push_back(out.version);
        } else if (form == 3) {
            EXPECT_EQ(unzip_mflow_snapshot(), 0) << "nothing to advance by";
        }
        pos += (size_t)len;
    }
    EXPECT_EQ(walked, written);
    EXPECT_EQ(versions, (std::vector<int32_t>{5, 77}));
    // The last item cut short: its header promises more than is there.
    EXPECT_EQ(zip_item_length(batch.data() + at - written[3], (size_t)written[3] - 1), -1);
}

}  // namespace
