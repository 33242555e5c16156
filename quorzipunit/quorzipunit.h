#pragma once
// quorzipunit: the market-data codec. Packs numbers, instrument codes and the four shared records
// (include/quorrecords.h) into the compact streams the quote server sends, and unpacks them.
//
// Status convention of every function here: a count >= 0 is success (bytes written or consumed,
// or records decoded where said so); -1 is failure. No function allocates, keeps state or locks.
//
// Reading. Every payload comes from the network, so every decoder has a bounded form taking the
// input and the number of bytes available (`..._bounded`). It fails with -1 when the input ends
// early or carries something no writer produces (a packed integer longer than its reader allows,
// a market id above 29, a count the payload cannot hold, ...). On failure a record decoder leaves
// its record exactly as the caller passed it; the list decoders may have filled the records
// before the failing one (code list) or cleared them (daily bars).
// Text fields are copied to at most their size minus one and always terminated; stream text
// longer than that is skipped. The unbounded exports take no length (callers that have none use
// them) and are thin wrappers: the snapshot and minute decoders still stop at the body length of their header
// word, the others trust the caller to hand over a complete stream.
//
// Writing. The writers serve the quote server and the tests. They write whole bytes, so the output
// need not be zero-filled. Each has a bounded form taking the room in the output; it fails with -1
// when the room is too small or a record cannot be expressed (market id above 29, snapshot body
// over 511 bytes, text symbol over 31 bytes). The unbounded writers assume room enough: 32 bytes
// for a symbol, 16 for an integer, 600 for a snapshot or minute bar, 120 per instrument of a code
// list, 200 per daily bar.
#include <cstddef>
#include <cstdint>

#include "quorrecords.h"

#if !defined(_WIN32)
#define QUORZIP_API   // the native fuzz build links the sources directly
#elif defined(QUORZIPUNIT_EXPORTS)
#define QUORZIP_API __declspec(dllexport)
#else
#define QUORZIP_API __declspec(dllimport)
#endif

// Limits shared by the decoders and their callers.
enum {
    kZipMaxMarket = 29,          // market ids 0-29
    kZipMaxCodeListCount = 8191, // instruments per market code list
    kZipMaxSymbolText = 31,      // longest text symbol
    kZipOptionMultiplierOffset = 226,   // int32 contract multiplier inside an option instrument record
    kZipOptionRecordMinSize = 230,
    // Option layout of tagMARKETDATABase bytes 293-320.
    kZipOptionValue1Offset = 293,       // int32
    kZipOptionValue2Offset = 297,       // int64
    kZipOptionOpenInterestOffset = 305, // int32
    kZipOptionRawOffset = 309,          // 12 raw bytes
};

extern "C" {

// ---- packed integers, symbols, rounding --------------------------------------------------------
// Packed integer: sign bit and continuation bit in the first byte with 6 value bits, then 7 value
// bits and a continuation bit per further byte, least significant group first, shortest form.
// Writes 1-10 bytes.
QUORZIP_API int32_t zip_int2buffer(int64_t value, unsigned char* out);
QUORZIP_API int32_t zip_int2buffer_bounded(int64_t value, unsigned char* out, size_t room);
// 64-bit reader: at most 10 bytes. 32-bit reader: at most 5 bytes, groups added modulo 2^32.
QUORZIP_API int32_t zip_buffer2bigint(int64_t* out, const unsigned char* in);
QUORZIP_API int32_t zip_buffer2long(int32_t* out, const unsigned char* in);
QUORZIP_API int32_t zip_buffer2bigint_bounded(int64_t* out, const unsigned char* in, size_t avail);
QUORZIP_API int32_t zip_buffer2long_bounded(int32_t* out, const unsigned char* in, size_t avail);

// Packed symbol. `previous` is the stream's previous numeric code (0 at the start of a stream),
// read and updated by every numeric symbol. A code of 1-9 digits is sent as a difference to it
// (one byte when 4-6 digits follow closely); other codes as text of at most 31 bytes. The empty
// code is numeric: it reads back as "0".
QUORZIP_API int32_t zip_symbol2buffer(unsigned char* out, const char* symbol, int32_t* previous);
QUORZIP_API int32_t zip_symbol2buffer_bounded(unsigned char* out, size_t room, const char* symbol,
                                              int32_t* previous);
// The unbounded reader's output must hold 32 bytes. The bounded reader writes at most `outSize`
// bytes, terminator included (outSize >= 1); modes 5-7 consume their byte and change nothing.
QUORZIP_API int32_t zip_buffer2symbol(const unsigned char* in, char* out, int32_t* previous);
QUORZIP_API int32_t zip_buffer2symbol_bounded(const unsigned char* in, size_t avail, char* out,
                                              size_t outSize, int32_t* previous);

// Half away from zero, 0 within +-1e-5; values beyond the int32 range clamp to it, NaN gives 0.
QUORZIP_API int32_t zip_float2long(float x);
QUORZIP_API int32_t zip_double2long(double x);

// ---- code list ----------------------------------------------------------------------------------
// Records are `recordSize` (>= 172) bytes apart. The writer picks extra fields by each record's
// own market byte; the reader by `market`, which also replaces bits 0-7 of every key word.
// The reader accepts count <= 8191 that the payload can hold, market <= 29 and list positions
// below count. Empty codes read back as "0" (an empty symbol travels as the number 0). It fills code, key, name (at most 20 bytes, terminated), wide code and name, the
// reference values and the list position; the custom flag, and futures fields of markets outside
// 2-9, stay as the caller filled them (zero-fill first). Markets 0 and 1 get multiplier 1 and
// sixth value 1. Result: bytes consumed / written.
QUORZIP_API int32_t zip_codelist(const tagStockBaseIndex* records, int32_t recordSize, int32_t count,
                                 unsigned char* out);
QUORZIP_API int32_t zip_codelist_bounded(const tagStockBaseIndex* records, int32_t recordSize,
                                         int32_t count, unsigned char* out, size_t room);
QUORZIP_API int32_t unzip_codelist(int32_t market, tagStockBaseIndex* records, int32_t recordSize,
                                   int32_t count, const unsigned char* packed);
QUORZIP_API int32_t unzip_codelist_bounded(int32_t market, tagStockBaseIndex* records, int32_t recordSize,
                                           int32_t count, const unsigned char* packed, size_t avail);

// ---- batches --------------------------------------------------------------------------------------
// Length of the packed snapshot or minute bar at `in` as its header word declares it (4 + body
// length), or -1 when fewer bytes are available. Batch walkers advance by this, never by what a
// decoder consumed, and skip items whose decoder fails.
QUORZIP_API int32_t zip_item_length(const unsigned char* in, size_t avail);

// ---- full snapshots (stocks: markets 0-1, futures: 2-6, commodities: 7 and up) -------------------
// Decoders: `packed` starts at the header word; the record is zero-filled by the caller; absent
// fields keep the caller's values. The instrument gives type, decimals, multiplier (and for
// futures the previous open interest). Result: bytes consumed including the header word.
QUORZIP_API int32_t unzip_snapshot_client(int32_t tradeDate, const unsigned char* packed,
                                          tagMARKETDATABase* record, const tagStockBaseIndex* instrument);
QUORZIP_API int32_t unzip_future_client(int32_t tradeDate, const unsigned char* packed,
                                        tagMARKETDATABase* record, const tagStockBaseIndex* instrument);
QUORZIP_API int32_t unzip_commodity_client(int32_t tradeDate, const unsigned char* packed,
                                           tagMARKETDATABase* record, const tagStockBaseIndex* instrument);
QUORZIP_API int32_t unzip_snapshot_client_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                                  tagMARKETDATABase* record, const tagStockBaseIndex* instrument);
QUORZIP_API int32_t unzip_future_client_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                                tagMARKETDATABase* record, const tagStockBaseIndex* instrument);
QUORZIP_API int32_t unzip_commodity_client_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                                   tagMARKETDATABase* record, const tagStockBaseIndex* instrument);
// Writers: header word with form 1, the record's market id and the low 13 bits of `listPos`.
// Stocks use the 64-bit mask (10 depth levels) when levels 6-10 hold anything; the others always
// send 5 levels. The writers do not read the instrument (it may be null).
QUORZIP_API int32_t zip_snapshot_client(uint32_t listPos, const tagMARKETDATABase* record,
                                        const tagStockBaseIndex* instrument, unsigned char* out);
QUORZIP_API int32_t zip_future_client(uint32_t listPos, const tagMARKETDATABase* record,
                                      const tagStockBaseIndex* instrument, unsigned char* out);
QUORZIP_API int32_t zip_commodity_client(uint32_t listPos, const tagMARKETDATABase* record,
                                         const tagStockBaseIndex* instrument, unsigned char* out);
QUORZIP_API int32_t zip_snapshot_client_bounded(uint32_t listPos, const tagMARKETDATABase* record,
                                                const tagStockBaseIndex* instrument, unsigned char* out, size_t room);
QUORZIP_API int32_t zip_future_client_bounded(uint32_t listPos, const tagMARKETDATABase* record,
                                              const tagStockBaseIndex* instrument, unsigned char* out, size_t room);
QUORZIP_API int32_t zip_commodity_client_bounded(uint32_t listPos, const tagMARKETDATABase* record,
                                                 const tagStockBaseIndex* instrument, unsigned char* out, size_t room);

// Short last-market form: snapshot flag, previous close, then open, high, low, last as
// differences to it. Touches nothing else of the record.
QUORZIP_API int32_t zip_marketdata_spohlc(unsigned char* out, const tagMARKETDATABase* record);
QUORZIP_API int32_t unzip_marketdata_spohlc(const unsigned char* packed, tagMARKETDATABase* record);
QUORZIP_API int32_t unzip_marketdata_spohlc_bounded(const unsigned char* packed, size_t avail,
                                                    tagMARKETDATABase* record);
// A lone header word (form 1, body length 0): an instrument without a snapshot. Writes 4 bytes.
QUORZIP_API int32_t zip_empty_marketdata(int32_t market, uint32_t listPos, unsigned char* out);

// ---- incremental snapshots ------------------------------------------------------------------------
// Apply one update in place to the instrument's current record; derive trade side, inner/outer
// split, current volume, flags, open-interest change and trade nature (futures, commodities),
// average price, and version += 1 when `countFlag` is not 0. A failed update leaves the record
// untouched.
QUORZIP_API int32_t unzip_snapshot_incre(int32_t tradeDate, const unsigned char* packed, tagMARKETDATABase* record,
                                         const tagStockBaseIndex* instrument, uint8_t countFlag);
QUORZIP_API int32_t unzip_future_incre(int32_t tradeDate, const unsigned char* packed, tagMARKETDATABase* record,
                                       const tagStockBaseIndex* instrument, uint8_t countFlag);
QUORZIP_API int32_t unzip_commodity_incre(int32_t tradeDate, const unsigned char* packed, tagMARKETDATABase* record,
                                          const tagStockBaseIndex* instrument, uint8_t countFlag);
QUORZIP_API int32_t unzip_snapshot_incre_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                                 tagMARKETDATABase* record, const tagStockBaseIndex* instrument,
                                                 uint8_t countFlag);
QUORZIP_API int32_t unzip_future_incre_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                               tagMARKETDATABase* record, const tagStockBaseIndex* instrument,
                                               uint8_t countFlag);
QUORZIP_API int32_t unzip_commodity_incre_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                                  tagMARKETDATABase* record, const tagStockBaseIndex* instrument,
                                                  uint8_t countFlag);
// The incremental writers: the update that takes a client holding `before` to `after` in every
// transmitted field. A field group is sent when any of its values differs (the last price also
// when after->lastPriceFlag is set). The time goes as a shorthand when it advanced by exactly one
// of the family's steps (stocks 30 or 50, others 5 or 10 tenths). Derived fields (trade side,
// inner/outer/current volume, flags, open-interest change, trade nature, average price, version)
// are not sent: the reader derives them. Header word: form 1, after->market, low 13 bits of listPos.
QUORZIP_API int32_t zip_snapshot_incre(uint32_t listPos, const tagMARKETDATABase* before,
                                       const tagMARKETDATABase* after, unsigned char* out);
QUORZIP_API int32_t zip_future_incre(uint32_t listPos, const tagMARKETDATABase* before,
                                     const tagMARKETDATABase* after, unsigned char* out);
QUORZIP_API int32_t zip_commodity_incre(uint32_t listPos, const tagMARKETDATABase* before,
                                        const tagMARKETDATABase* after, unsigned char* out);
QUORZIP_API int32_t zip_snapshot_incre_bounded(uint32_t listPos, const tagMARKETDATABase* before,
                                               const tagMARKETDATABase* after, unsigned char* out, size_t room);
QUORZIP_API int32_t zip_future_incre_bounded(uint32_t listPos, const tagMARKETDATABase* before,
                                             const tagMARKETDATABase* after, unsigned char* out, size_t room);
QUORZIP_API int32_t zip_commodity_incre_bounded(uint32_t listPos, const tagMARKETDATABase* before,
                                                const tagMARKETDATABase* after, unsigned char* out, size_t room);
// Money-flow snapshots are not decoded: always 0, reads and writes nothing. A batch walker must
// advance by zip_item_length, not by this result.
QUORZIP_API int32_t unzip_mflow_snapshot();

// ---- option snapshots (a fourth family; the instrument is an option record: key word at 0,
// int32 multiplier at 226, at least 230 bytes) ------------------------------------------------------
QUORZIP_API int32_t unzip_option_client(int32_t tradeDate, const unsigned char* packed, tagMARKETDATABase* record,
                                        const void* optionInstrument);
QUORZIP_API int32_t unzip_option_client_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                                tagMARKETDATABase* record, const void* optionInstrument);
QUORZIP_API int32_t zip_option_client(uint32_t listPos, const tagMARKETDATABase* record,
                                      const void* optionInstrument, unsigned char* out);
QUORZIP_API int32_t zip_option_client_bounded(uint32_t listPos, const tagMARKETDATABase* record,
                                              const void* optionInstrument, unsigned char* out, size_t room);
QUORZIP_API int32_t unzip_option_incre(int32_t tradeDate, const unsigned char* packed, tagMARKETDATABase* record,
                                       const void* optionInstrument, uint8_t countFlag);
QUORZIP_API int32_t unzip_option_incre_bounded(int32_t tradeDate, const unsigned char* packed, size_t avail,
                                               tagMARKETDATABase* record, const void* optionInstrument,
                                               uint8_t countFlag);
QUORZIP_API int32_t zip_option_incre(uint32_t listPos, const tagMARKETDATABase* before,
                                     const tagMARKETDATABase* after, unsigned char* out);
QUORZIP_API int32_t zip_option_incre_bounded(uint32_t listPos, const tagMARKETDATABase* before,
                                             const tagMARKETDATABase* after, unsigned char* out, size_t room);

// ---- minute bars ----------------------------------------------------------------------------------
// `market` (0-29) chooses the extension, `type` (the instrument type byte) leaves out the average
// for indexes (3). The decoder stores the minute index in *minuteIndex and the trade date, sets
// the bar state to 2 unless the stream carries it; fields absent from the stream keep the
// caller's values. Result: bytes consumed including the header word.
QUORZIP_API int32_t unzip_minutedata(int32_t market, int32_t type, tagMinuteDataBase* record, int32_t tradeDate,
                                     int32_t* minuteIndex, const unsigned char* packed);
QUORZIP_API int32_t unzip_minutedata_bounded(int32_t market, int32_t type, tagMinuteDataBase* record,
                                             int32_t tradeDate, int32_t* minuteIndex, const unsigned char* packed,
                                             size_t avail);
// Header word: form 2, bit 13 clear, `market`, low 13 bits of listPos.
QUORZIP_API int32_t zip_minutedata(int32_t market, int32_t type, uint32_t listPos, const tagMinuteDataBase* record,
                                   int32_t minuteIndex, unsigned char* out);
QUORZIP_API int32_t zip_minutedata_bounded(int32_t market, int32_t type, uint32_t listPos,
                                           const tagMinuteDataBase* record, int32_t minuteIndex,
                                           unsigned char* out, size_t room);
// A lone header word (form 2, body length 0): an instrument without a bar. Writes 4 bytes.
QUORZIP_API int32_t zip_empty_minutedata(int32_t market, uint32_t listPos, unsigned char* out);

// ---- daily bars -----------------------------------------------------------------------------------
// `type` is the instrument type byte; it chooses the extension. The decoder zero-fills the
// `count` records first. unzip_hisdata returns the number of bars decoded (-1 on failure);
// the bounded form returns the bytes consumed, so a caller finds the end of the run.
QUORZIP_API int32_t unzip_hisdata(int32_t type, tagHistoryData* records, int32_t count, const unsigned char* packed);
QUORZIP_API int32_t unzip_hisdata_bounded(int32_t type, tagHistoryData* records, int32_t count,
                                          const unsigned char* packed, size_t avail);
QUORZIP_API int32_t zip_hisdata(int32_t type, const tagHistoryData* records, int32_t count, unsigned char* out);
QUORZIP_API int32_t zip_hisdata_bounded(int32_t type, const tagHistoryData* records, int32_t count,
                                        unsigned char* out, size_t room);

}  // extern "C"
