// libFuzzer targets of the codec, one per decoder family, chosen at compile time (FUZZ_<name>).
// Each feeds the bounded decoder arbitrary bytes; where a decode succeeds it checks the round-trip
// property: writing the decoded record and reading it back gives the same record and the same
// bytes again. Any failed check aborts, so libFuzzer records the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "quorzipunit.h"

namespace {


// Turns one fuzz input into arguments plus a packed payload and holds the codec to its own round
// trip. The entry point copies the bytes, wraps them in an Input cursor and passes it to the
// target chosen by the preprocessor. Leading bytes become market, type, count or instrument
// settings; the rest is decoded. A refused payload ends the run. Accepted full records go through
// decode, encode, decode, encode, while updates are re-encoded once and applied again to the same
// starting record.
constexpr int32_t kDate = 20240614;

// Bytes after a text field's terminator are not part of the text: a writer need not keep them.
void ZeroAfterNul(char* field, size_t size) {
    size_t n = strnlen(field, size);
    if (n < size) memset(field + n, 0, size - n);
}
void Normalize(tagMARKETDATABase& r) {
    ZeroAfterNul(r.relatedCode1, sizeof r.relatedCode1);
    ZeroAfterNul(r.relatedCode2, sizeof r.relatedCode2);
}

// Cursor over the fuzz bytes without ownership: p points into the entry point's vector. Copies
// advance independently, so a helper that consumes bytes for its caller takes it by reference, as
// InstrumentFrom does.
struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t Take() {
        // Exhausted input yields zeros, so short inputs still give defined arguments and p stays
        // at the end.
        if (!n) return 0;
        --n;
        return *p++;
    }
};

tagStockBaseIndex InstrumentFrom(Input& in, int market) {
    tagStockBaseIndex s;
    memset(&s, 0, sizeof s);
    // Declarators run left to right, so a is the first byte; the seed prefixes rely on this order
    // of four bytes.
    uint8_t a = in.Take(), b = in.Take();
    // Bits 0-7 hold the market, 8-15 a type from 0 to 12, 16-18 the decimals from 0 to 7. Market 6
    // with bytes 14 and 2 gives 6 | 1 << 8 | 2 << 16, or 0x20106.
    s.key = (uint64_t)market | (uint64_t)(a % 13) << 8 | (uint64_t)(b & 7) << 16;
    s.multiplier = (int8_t)in.Take();   // zero and negative multipliers included
    s.preOpenInterest = (int8_t)in.Take() * 1000;
    return s;
}

// Starting record for updates, with ten depth levels filled, so an update has non-zero values to
// change and the failed-update comparison covers filled fields.
tagMARKETDATABase Populated(int market) {
    tagMARKETDATABase r;
    memset(&r, 0, sizeof r);
    r.market = (uint8_t)market;
    r.time = 340000;
    r.preClose = r.open = r.high = r.low = r.last = 5000;
    for (int k = 0; k < 10; ++k) {
        r.bidPrice[k] = 4999 - k;
        r.askPrice[k] = 5001 + k;
        r.bidVolume[k] = r.askVolume[k] = 10 + k;
    }
    r.volume = 1000;
    r.amount = 5000000;
    r.openInterest = 300;
    strcpy(r.relatedCode2, "IF2406");
    return r;
}

using Zip = int32_t (*)(uint32_t, const tagMARKETDATABase*, const tagStockBaseIndex*, unsigned char*, size_t);
using Unzip = int32_t (*)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*, const tagStockBaseIndex*);
using ZipIncr = int32_t (*)(uint32_t, const tagMARKETDATABase*, const tagMARKETDATABase*, unsigned char*, size_t);
using UnzipIncr = int32_t (*)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*, const tagStockBaseIndex*,
                              uint8_t);

void FullSnapshot(Input in, Zip zip, Unzip unzip, int defaultMarket) {
    tagStockBaseIndex inst = InstrumentFrom(in, defaultMarket);
    tagMARKETDATABase r1;
    memset(&r1, 0, sizeof r1);
    int used = unzip(kDate, in.p, in.n, &r1, &inst);
    if (used < 0) return;
    FUZZ_CHECK((size_t)used <= in.n);
    uint8_t e1[600], e2[600];
    // The largest snapshot takes 4 header bytes and 511 of body, 515 together, so 600 leaves room.
    int n1 = zip(0, &r1, &inst, e1, sizeof e1);
    FUZZ_CHECK(n1 > 0);
    tagMARKETDATABase r2;
    memset(&r2, 0, sizeof r2);
    // With n1 as the available length, a decode needing one byte more fails, and the equality
    // rejects one that stops early.
    FUZZ_CHECK(unzip(kDate, e1, n1, &r2, &inst) == n1);
    int n2 = zip(0, &r2, &inst, e2, sizeof e2);
    FUZZ_CHECK(n2 == n1 && memcmp(e1, e2, n1) == 0);
    // Trimming waits until both encodings are done, so the byte comparison above works on the
    // records exactly as decoded.
    Normalize(r1);
    Normalize(r2);
    FUZZ_CHECK(memcmp(&r1, &r2, sizeof r1) == 0);
}

void Update(Input in, ZipIncr zip, UnzipIncr unzip, int defaultMarket) {
    tagStockBaseIndex inst = InstrumentFrom(in, defaultMarket);
    tagMARKETDATABase before = Populated(defaultMarket);
    // A fifth argument byte, after the four of InstrumentFrom: odd starts from a zero record, even
    // from Populated.
    if (in.Take() & 1) memset(&before, 0, sizeof before);
    tagMARKETDATABase r1 = before;
    int used = unzip(kDate, in.p, in.n, &r1, &inst, 1);
    if (used < 0) {
        FUZZ_CHECK(memcmp(&r1, &before, sizeof r1) == 0);   // a failed update changes nothing
        return;
    }
    FUZZ_CHECK((size_t)used <= in.n);
    // The writer can express the change, and its update is accepted.
    uint8_t e[600];
    int n = zip(0, &before, &r1, e, sizeof e);
    if (n < 0) return;   // a body over 511 bytes (ten changed depth levels of huge values) is refused
    tagMARKETDATABase r2 = before;
    FUZZ_CHECK(unzip(kDate, e, n, &r2, &inst, 1) == n);
    // Compares a sample of transmitted values; derived ones such as version do not travel in the
    // update.
    FUZZ_CHECK(r2.last == r1.last && r2.volume == r1.volume && r2.amount == r1.amount && r2.time == r1.time &&
          r2.bidPrice[0] == r1.bidPrice[0] && r2.askVolume[4] == r1.askVolume[4]);
}

void CodeList(Input in) {
    // Five bits give 0-31, so ids 30 and 31 reach the decoder too; the check after decoding
    // requires that it refused them.
    int market = in.Take() & 31;
    int count = in.Take();
    std::vector<tagStockBaseIndex> records(count);
    // An empty vector may return a null data pointer, which memset must not receive even for zero
    // bytes.
    if (count) memset(records.data(), 0, count * sizeof(tagStockBaseIndex));
    int used = unzip_codelist_bounded(market, records.data(), sizeof(tagStockBaseIndex), count, in.p, in.n);
    if (used < 0) return;
    FUZZ_CHECK(market <= 29 && (size_t)used <= in.n);
    for (const tagStockBaseIndex& r : records) {
        FUZZ_CHECK(r.listPos < count || count == 0);
        FUZZ_CHECK(strnlen(r.code, sizeof r.code) < sizeof r.code && strnlen(r.name, sizeof r.name) < sizeof r.name);
    }
    // 200 bytes per record exceed the 120 the writer may need, and the extra 16 keep the buffer
    // non-empty when count is 0.
    std::vector<uint8_t> out(count * 200 + 16);
    FUZZ_CHECK(zip_codelist_bounded(records.data(), sizeof(tagStockBaseIndex), count, out.data(), out.size()) >= 0);
}

void Minute(Input in) {
    int market = in.Take() & 31;
    int type = in.Take() % 13;
    tagMinuteDataBase r1;
    // Both bars start zeroed because fields absent from the stream, such as the average for type
    // 3, keep the caller's values; unequal starts would break the final memcmp.
    memset(&r1, 0, sizeof r1);
    int32_t index = 0;
    int used = unzip_minutedata_bounded(market, type, &r1, kDate, &index, in.p, in.n);
    if (used < 0) return;
    FUZZ_CHECK(market <= 29 && (size_t)used <= in.n);
    uint8_t e1[600], e2[600];
    int n1 = zip_minutedata_bounded(market, type, 0, &r1, index, e1, sizeof e1);
    if (n1 < 0) return;   // related texts padded to the longer length can outgrow 511 bytes
    tagMinuteDataBase r2;
    memset(&r2, 0, sizeof r2);
    int32_t index2 = 0;
    FUZZ_CHECK(unzip_minutedata_bounded(market, type, &r2, kDate, &index2, e1, n1) == n1 && index2 == index);
    FUZZ_CHECK(zip_minutedata_bounded(market, type, 0, &r2, index2, e2, sizeof e2) == n1 && memcmp(e1, e2, n1) == 0);
    for (tagMinuteDataBase* r : {&r1, &r2}) {
        // The extension layouts overlap in memory, so the market decides which texts to trim;
        // clearing the option text in a futures bar would wipe other fields.
        if (market >= 2 && market <= 6) {
            ZeroAfterNul(r->ext.futures.relatedCode1, 15);
            ZeroAfterNul(r->ext.futures.relatedCode2, 15);
        } else if (market >= 10 && market <= 12) {
            ZeroAfterNul(r->ext.option.text, 12);
        }
    }
    FUZZ_CHECK(memcmp(&r1, &r2, sizeof r1) == 0);
}

void Daily(Input in) {
    int type = in.Take() % 16;
    int count = in.Take() % 64;
    std::vector<tagHistoryData> r1(count), r2(count);
    int used = unzip_hisdata_bounded(type, r1.data(), count, in.p, in.n);
    if (used < 0) return;
    FUZZ_CHECK((size_t)used <= in.n);
    std::vector<uint8_t> e1(count * 200 + 1), e2(count * 200 + 1);
    int n1 = zip_hisdata_bounded(type, r1.data(), count, e1.data(), e1.size());
    FUZZ_CHECK(n1 >= 0);
    FUZZ_CHECK(unzip_hisdata_bounded(type, r2.data(), count, e1.data(), n1) == n1);
    FUZZ_CHECK(zip_hisdata_bounded(type, r2.data(), count, e2.data(), e2.size()) == n1);
    FUZZ_CHECK(memcmp(e1.data(), e2.data(), n1) == 0);
    for (int i = 0; i < count; ++i) {
        for (tagHistoryData* r : {&r1[i], &r2[i]}) {
            ZeroAfterNul(r->relatedCode1, 15);
            ZeroAfterNul(r->relatedCode2, 15);
        }
        FUZZ_CHECK(memcmp(&r1[i], &r2[i], sizeof r1[i]) == 0);
    }
}

void Option(Input in) {
    uint8_t inst[kZipOptionRecordMinSize] = {};
    uint64_t key = (uint64_t)11 | (uint64_t)(in.Take() & 7) << 16;
    int32_t multiplier = (int8_t)in.Take();
    memcpy(inst, &key, 8);
    // Offset 226 is not a multiple of four, so the multiplier is copied in rather than stored
    // through an int32_t pointer.
    memcpy(inst + kZipOptionMultiplierOffset, &multiplier, 4);
    // Third argument byte: bit 0 picks update or full snapshot, matching the 0 or 1 that ends the
    // option seeds' prefix.
    const bool update = in.Take() & 1;
    if (update) {
        tagMARKETDATABase before = Populated(11), r1 = before;
        int used = unzip_option_incre_bounded(kDate, in.p, in.n, &r1, inst, 1);
        if (used < 0) {
            FUZZ_CHECK(memcmp(&r1, &before, sizeof r1) == 0);
            return;
        }
        uint8_t e[600];
        int n = zip_option_incre_bounded(0, &before, &r1, e, sizeof e);
        if (n < 0) return;
        tagMARKETDATABase r2 = before;
        FUZZ_CHECK(unzip_option_incre_bounded(kDate, e, n, &r2, inst, 1) == n);
        FUZZ_CHECK(r2.last == r1.last && r2.volume == r1.volume && r2.time == r1.time);
        return;
    }
    tagMARKETDATABase r1;
    memset(&r1, 0, sizeof r1);
    if (unzip_option_client_bounded(kDate, in.p, in.n, &r1, inst) < 0) return;
    uint8_t e1[600], e2[600];
    int n1 = zip_option_client_bounded(0, &r1, inst, e1, sizeof e1);
    FUZZ_CHECK(n1 > 0);
    tagMARKETDATABase r2;
    memset(&r2, 0, sizeof r2);
    FUZZ_CHECK(unzip_option_client_bounded(kDate, e1, n1, &r2, inst) == n1);
    FUZZ_CHECK(zip_option_client_bounded(0, &r2, inst, e2, sizeof e2) == n1 && memcmp(e1, e2, n1) == 0);
    FUZZ_CHECK(memcmp(&r1, &r2, sizeof r1) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copy to an exact-size heap block so that any read past the end is caught.
    std::vector<uint8_t> copy(data, data + size);
    Input in{copy.data(), copy.size()};
#if defined(FUZZ_codelist)
    CodeList(in);
#elif defined(FUZZ_stock)
    FullSnapshot(in, zip_snapshot_client_bounded, unzip_snapshot_client_bounded, 0);
#elif defined(FUZZ_futures)
    FullSnapshot(in, zip_future_client_bounded, unzip_future_client_bounded, 6);
#elif defined(FUZZ_commodity)
    FullSnapshot(in, zip_commodity_client_bounded, unzip_commodity_client_bounded, 8);
#elif defined(FUZZ_stock_incre)
    Update(in, zip_snapshot_incre_bounded, unzip_snapshot_incre_bounded, 0);
#elif defined(FUZZ_futures_incre)
    Update(in, zip_future_incre_bounded, unzip_future_incre_bounded, 6);
#elif defined(FUZZ_commodity_incre)
    Update(in, zip_commodity_incre_bounded, unzip_commodity_incre_bounded, 8);
#elif defined(FUZZ_minute)
    Minute(in);
#elif defined(FUZZ_daily)
    Daily(in);
#elif defined(FUZZ_option)
    Option(in);
#else
#error "choose a fuzz target"
#endif
    // Zero tells libFuzzer the input was processed normally; a failed check aborts before reaching
    // this point.
    return 0;
}
