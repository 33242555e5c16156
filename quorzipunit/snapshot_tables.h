/*
 * Describes the stream layout of each snapshot family as constant rows, so one set of readers and
 * writers can serve them all. A row names the forms it belongs to (full, incremental or both), its
 * bit numbers, a role and the record fields it carries; -1 stands where a row has no bit number. A
 * family then joins its rows with the bit ranges of the order book and its average-price rules.
 * Encoder and decoder share these rows, so moving a row or changing a bit changes the format on
 * both sides.
 */
#pragma once
// The field tables of the four snapshot families, in stream order. Compile-time constants, so
// the walkers can be instantiated per family and unrolled over the rows.
#include "quorzipunit.h"
#include "snapshot.h"

namespace quorzip {
namespace tables {

// The cast would silently cut an offset above 65535, so the fields named here must lie below that.
#define O(field) (uint16_t)offsetof(tagMARKETDATABase, field)
// SnapOp::I32 in the expansion is not expanded again, because a function-like macro needs a
// parenthesis after its name. The third value stays 0 except for the raw items, which set 12 or
// 15.
#define I32(field) {SnapOp::I32, O(field), 0}
#define I64(field) {SnapOp::I64, O(field), 0}
#define U8(field) {SnapOp::U8, O(field), 0}
inline constexpr SnapItem kTime{SnapOp::Time, O(time), 0};
inline constexpr SnapItem kDepth{SnapOp::Depth, 0, 0};
inline constexpr SnapItem kStatus{SnapOp::Status, 0, 0};
inline constexpr SnapItem kSnapFlag{SnapOp::SnapFlag, O(snapshotFlag), 0};
inline constexpr SnapItem kStateM6{SnapOp::StateM6, O(state), 0};
inline constexpr SnapItem kState{SnapOp::State, O(state), 0};
// Replaces every later token R, so it has to be undefined again before other code follows.
#define R SnapRole

// The two numbers are the bits in the narrow and the wide layout. They agree up to bit 4; behind
// the order book the wide one is 20 higher, as with extra1 at 25 and 45. The count before the
// braces must match the items inside them.
inline constexpr SnapRow kStockRows[] = {
    {kBoth, 31, 51, R::Plain, 1, {kSnapFlag}},
    {kBoth, 4, 4, R::Last, 1, {I32(last)}},
    {kBoth, 2, 2, R::Plain, 2, {I32(preClose), I32(open)}},
    {kBoth, 3, 3, R::Plain, 2, {I32(high), I32(low)}},
    {kBoth, -1, -1, R::Plain, 1, {kTime}},
    {kBoth, -1, -1, R::Plain, 1, {kDepth}},
    {kBoth, 25, 45, R::Plain, 1, {I32(extra1)}},
    {kBoth, 26, 46, R::Volume, 2, {I64(volume), I64(amount)}},
    {kBoth, 27, 47, R::Plain, 2, {I32(preSettle), I32(settle)}},
    {kBoth, 28, 48, R::Plain, 1, {I32(extra2)}},
    {kBoth, 29, 49, R::Plain, 1, {I32(openInterest)}},
    {kBoth, 30, 50, R::Plain, 1, {{SnapOp::I32x64, O(extra3), 0}}},
    {kFull, -1, -1, R::Plain, 4, {kStatus, I64(innerVolume), I64(outerVolume), I64(currentVolume)}},
    {kFull, -1, -1, R::Plain, 1, {I32(version)}},
};

// The full form sends the related flag before the Related item that refers to it, while the
// incremental form sends both related codes as raw text under bit 30. tradeNature travels in the
// full form alone.
inline constexpr SnapRow kFuturesRows[] = {
    {kBoth, 29, -1, R::Plain, 1, {kSnapFlag}},
    {kBoth, 5, -1, R::Last, 1, {I32(last)}},
    {kBoth, 2, -1, R::Plain, 2, {I32(preClose), I32(open)}},
    {kBoth, 3, -1, R::Plain, 3, {I32(preSettle), I32(settle), I32(extra2)}},
    {kBoth, 4, -1, R::Plain, 2, {I32(high), I32(low)}},
    {kBoth, -1, -1, R::Plain, 1, {kTime}},
    {kBoth, -1, -1, R::Plain, 1, {kDepth}},
    {kBoth, 26, -1, R::Plain, 1, {I32(extra1)}},
    {kBoth, 27, -1, R::Volume, 2, {I64(volume), I64(amount)}},
    {kBoth, 28, -1, R::OpenInterestFut, 1, {I32(openInterest)}},
    {kFull, -1, -1, R::Plain, 5,
     {kStatus, I64(innerVolume), I64(outerVolume), I64(currentVolume), I32(openInterestChange)}},
    {kFull, -1, -1, R::Plain, 5,
     {U8(tradeNature), U8(relatedFlag), U8(futuresByte2), U8(futuresByte3), {SnapOp::Related, O(relatedFlag), 0}}},
    {kIncr, 30, -1, R::Plain, 5,
     {U8(relatedFlag), U8(futuresByte2), U8(futuresByte3), {SnapOp::RawText, O(relatedCode1), 15},
      {SnapOp::RawText, O(relatedCode2), 15}}},
    {kIncr, -1, -1, R::RelatedValue, 1, {I32(relatedValue)}},
    {kBoth, -1, -1, R::Plain, 1, {kStateM6}},
    {kFull, -1, -1, R::Plain, 1, {I32(version)}},
};

// Bit 5 covers last and openInterest together in the full form but last alone in the incremental
// one, hence two rows with the same bit.
inline constexpr SnapRow kCommodityRows[] = {
    {kFull, 5, -1, R::Last, 2, {I32(last), I32(openInterest)}},
    {kIncr, 5, -1, R::Last, 1, {I32(last)}},
    {kBoth, 2, -1, R::Plain, 2, {I32(preClose), I32(open)}},
    {kBoth, 3, -1, R::Plain, 2, {I32(preSettle), I32(settle)}},
    {kBoth, 4, -1, R::Plain, 2, {I32(high), I32(low)}},
    {kBoth, -1, -1, R::Plain, 1, {kTime}},
    {kBoth, -1, -1, R::Plain, 1, {kDepth}},
    {kBoth, 26, -1, R::Volume, 2, {I64(volume), I64(amount)}},
    {kBoth, 27, -1, R::OpenInterest, 1, {I32(extra2)}},   // the open interest of these markets
    {kFull, -1, -1, R::Plain, 5,
     {kStatus, I64(innerVolume), I64(outerVolume), I64(currentVolume), I32(openInterestChange)}},
    {kFull, -1, -1, R::Plain, 1, {U8(tradeNature)}},
    {kBoth, -1, -1, R::Plain, 1, {kState}},
    {kFull, -1, -1, R::Plain, 1, {I32(version)}},
};

inline constexpr SnapItem kOptionRaw{SnapOp::Raw, kZipOptionRawOffset, 12};
// Bit 29 depends on the form: it belongs to snapshotFlag in a full item and to the raw block in an
// incremental one. The full form carries the raw block without a bit. Some items use fixed offsets
// instead of named fields.
inline constexpr SnapRow kOptionRows[] = {
    {kFull, 29, -1, R::Plain, 1, {kSnapFlag}},
    {kBoth, 5, -1, R::Last, 1, {I32(last)}},
    {kBoth, 2, -1, R::Plain, 2, {I32(preClose), I32(open)}},
    {kBoth, 3, -1, R::Plain, 2, {I32(preSettle), I32(settle)}},
    {kBoth, 4, -1, R::Plain, 2, {I32(high), I32(low)}},
    {kBoth, -1, -1, R::Plain, 1, {kTime}},
    {kBoth, -1, -1, R::Plain, 1, {kDepth}},
    {kBoth, 28, -1, R::Volume, 2, {I64(volume), I64(amount)}},
    {kBoth, 27, -1, R::OpenInterest, 1, {{SnapOp::I32, kZipOptionOpenInterestOffset, 0}}},
    {kBoth, 26, -1, R::Plain, 2, {{SnapOp::I32, kZipOptionValue1Offset, 0}, {SnapOp::I64, kZipOptionValue2Offset, 0}}},
    {kFull, -1, -1, R::Plain, 1, {kOptionRaw}},
    {kIncr, 29, -1, R::Plain, 1, {kOptionRaw}},
    {kFull, -1, -1, R::Plain, 5,
     {kStatus, I64(innerVolume), I64(outerVolume), I64(currentVolume), I32(openInterestChange)}},
    {kFull, -1, -1, R::Plain, 1, {U8(tradeNature)}},
    {kBoth, -1, -1, R::Plain, 1, {kStateM6}},
    {kFull, -1, -1, R::Plain, 1, {I32(version)}},
};

#undef O
#undef I32
#undef I64
#undef U8
#undef R

// Four groups of 5 bits starting at 5, 10, 15 and 20 fill bits 5 to 24, so the stock rows resume
// at 25.
inline constexpr DepthBits kStockDepth32{10, 20, 5, 15};
// Groups of 10 fill bits 5 to 44, and the rows resume at 45.
inline constexpr DepthBits kStockDepth64{15, 35, 5, 25};
// Starts one bit later because bit 5 is taken by the last price in these families; the groups end
// at 25.
inline constexpr DepthBits kDerivativeDepth{11, 21, 6, 16};

}  // namespace tables

// The one family whose rows fill both bit columns, so it has two different depth layouts. The row
// count comes from sizeof and follows the table when rows are added.
inline constexpr SnapFamily kStockFamily{tables::kStockRows, sizeof tables::kStockRows / sizeof tables::kStockRows[0], true,
                              tables::kStockDepth32, tables::kStockDepth64, 30, 50,
                              AvgRule::StockFull, AvgRule::StockIncr, false, false, false};
inline constexpr SnapFamily kFuturesFamily{tables::kFuturesRows, sizeof tables::kFuturesRows / sizeof tables::kFuturesRows[0], false,
                                tables::kDerivativeDepth, tables::kDerivativeDepth, 5, 10,
                                AvgRule::FuturesFull, AvgRule::FuturesIncr, true, true, false};
inline constexpr SnapFamily kCommodityFamily{tables::kCommodityRows, sizeof tables::kCommodityRows / sizeof tables::kCommodityRows[0], false,
                                  tables::kDerivativeDepth, tables::kDerivativeDepth, 5, 10,
                                  AvgRule::Commodity, AvgRule::Commodity, false, true, true};
// Differs from kFuturesFamily in the rows alone.
inline constexpr SnapFamily kOptionFamily{tables::kOptionRows, sizeof tables::kOptionRows / sizeof tables::kOptionRows[0], false,
                               tables::kDerivativeDepth, tables::kDerivativeDepth, 5, 10,
                               AvgRule::FuturesFull, AvgRule::FuturesIncr, true, true, false};

}  // namespace quorzip
