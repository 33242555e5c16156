#pragma once
// quormathbase: trading-session clock, merging of snapshots into minute bars, conversion of bars
// to longer periods, number and price formatting, expression evaluators and the yearly day-slot
// file. Nothing here keeps state between calls; every function may be called from any thread.
// The clock, the merge, the conversions and the formatters allocate nothing.
//
// Times: "himmss" is HHMMSS, "himmssms" is HHMMSS x 10 + tenths, "tenths" are tenths of a second
// since midnight (the time field of the snapshot and minute records), a minute label is the last
// tenth of its minute (minute m of the day: m x 600 + 599). Market arguments are market ids
// (instrument key & 0xFF).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dayslots.h"
#include "quorrecords.h"

#if !defined(_WIN32)
#define QUORMATH_API   // the native fuzz build links the sources directly
#elif defined(QUORMATHBASE_EXPORTS)
#define QUORMATH_API __declspec(dllexport)
#else
#define QUORMATH_API __declspec(dllimport)
#endif
// Plain C exports: undecorated names fixed by quormathbase.def in both builds.
#define QUORMATH_C extern "C"

// ---- time encodings and the session clock --------------------------------------------------

QUORMATH_C int himmssms_to_timestamp(int himmssms);
QUORMATH_C int timestamp_to_himmssms(int tenths);
QUORMATH_C int himmss_to_timestamp(int himmss);       // seconds since midnight
QUORMATH_C int timestamp_to_himmss(int seconds);

// breakMode for the minute-slot functions: what a time between two sessions gives.
enum { kBreakLastSlot = 0, kBreakNextSlot = 1, kBreakLastSlotNoOpen = 2 };

// The minute slot of the trading day of markets 0-6 (slot 0 is the day's first minute; markets 0
// and 1 carry ten more slots 09:15-09:24 when withAuction is true). A time inside a session gives
// its minute's slot; with rollSeconds > 0 a time at or after that second of its minute counts for
// the next minute, but never past the last minute of a session. Between sessions: breakMode 0 and
// 2 give the last slot before the break, 1 the first slot after it (market 6 between its night
// and day sessions gives the 09:00 slot and the one after it). Before the open: 0, or -1 with
// breakMode 2. After the close: the last slot, or -1 with breakMode 1. Markets above 6, negative
// times and hours of 24 or more give -1. `reserved` is not read.
QUORMATH_C int get_minute_index_from_timestamp(bool withAuction, int market, int tenths, int rollSeconds,
                                               int reserved, int breakMode);
QUORMATH_C int get_minute_index_from_himmssms(bool withAuction, int market, int himmssms, int rollSeconds,
                                              int reserved, int breakMode);

// The first trading second of a market's day (09:25:00 for 0/1, 21:00:00 for 6/7 ...), 0 for
// markets without a table entry.
QUORMATH_C int get_first_tradetime_from_market(int market);

// Whether `himmssms` lies in the trading hours of every market of the list (ids above 6 are
// ignored). A list with night market 6 is valid after midnight only up to 02:30:00.0.
QUORMATH_API bool check_valid_tradetime_from_vector(std::vector<int> markets, int himmssms);
QUORMATH_C bool check_valid_tradetime_from_market(int market, int himmssms);

// ---- merging snapshots into the day's minute bars ------------------------------------------

// Folds one snapshot into the caller's day array of minute bars and returns its slot, or -1 for
// a null record, an hour outside 0-23 or a market id of 13 or more.
// layout 1: `bars` is an array of tagMinuteDataBase; layout 0: compact records of the market's
// group (74 bytes for markets 0-1, 127 for 2-6, 86 for 7-9, 110 for 10-12); any other layout
// writes nothing. The array must hold the market's slot count (253 for 0/1 with the auction,
// 243 without, 272 for 2/11, 228 for 3-5/12, 559 for 6, 603 for 7, 1321 for 8, 1 for 9, 257 for
// 10). Empty slots before the snapshot's slot are filled by carrying the previous bar forward,
// each slot labelled with its own minute. *sessionEnd (may be null) is set to 1 when the slot
// returned is complete (the snapshot lies at or past the end of a session), else 0. Prices of 0
// in the snapshot count as absent; per-minute volume and amount never go below 0.
// `reserved` is not read; callers pass rollSeconds 0 (live snapshots are never rolled).
QUORMATH_C int merge_minute_data_from_market(int layout, bool withAuction, void* bars,
                                             const tagMARKETDATABase* snapshot,
                                             const tagStockBaseIndex* instrument, int rollSeconds, int reserved,
                                             uint8_t* sessionEnd);

// ---- period conversion -----------------------------------------------------------------------

// Builds `period`-minute bars (3, 5, 10, 15, 30, 60, 120, 180 or 240) of market 0-8 from 1-minute
// bars along the market group's fixed windows. One output bar per window touched, days after one
// another; the output is cleared bar by bar as it is started. *outCount on entry: the capacity of
// `out` in bars, or 0 (or less) when `out` holds `count` bars, which always suffices; on return
// the number of output bars written. Result: the number of those that are complete, that is whose
// window's last label was among the input (a window whose last minute never came stays
// incomplete, also when later windows follow it). *anchor set (1) on the first call of a series: output starts at the first
// bar that opens a window; it is cleared once an output bar is written. `tenths`: the bars' time
// field is in tenths of a second (true) or in seconds (false, as the history chart passes).
// Callers pass (market, period, in, count, out, &outCount, &anchor, tenths).
QUORMATH_C int convert_minute_frequency(int market, int period, const tagMinuteDataBase* in, int count,
                                        tagMinuteDataBase* out, int* outCount, uint8_t* anchor, bool tenths);

// Builds week (7), month (30), quarter (90) or year (365) bars from daily bars; any other period
// gathers all bars into one. Bars dated 0 are skipped. `out` must hold `count` bars; *outCount
// receives the number written.
QUORMATH_C void convert_daily_frequency(int period, const tagHistoryData* in, int count, tagHistoryData* out,
                                        int* outCount);

// ---- formatting ------------------------------------------------------------------------------

// Each writes at most kQuorFormatChars characters including the terminator into `out` and
// returns `out`. The invalid value, NaN and infinities print as "-", as does a number whose text
// would not fit.
enum { kQuorFormatChars = 32 };
// 0-9999 as is, then "%.02f万" and "%.02f亿"; negatives with a leading "-".
QUORMATH_C wchar_t* quorFormatString2(wchar_t* out, int64_t value);
// "%.04f", "%.03f", "%.02f" by magnitude, then "%.02f万" and "%.04f亿".
QUORMATH_C wchar_t* quorFormatString3(wchar_t* out, double value);
// As quorFormatString3, but the unit and precision are chosen by `reference`.
QUORMATH_C wchar_t* quorFormatString4(wchar_t* out, double value, double reference);
// The raw price with the instrument's decimals (0-5); a null record or 6-7 decimals leave `out`
// untouched.
QUORMATH_C wchar_t* FormatPrice(wchar_t* out, int64_t rawPrice, const tagStockBaseIndex* instrument);

// ---- expression evaluators ---------------------------------------------------------------------

// 1 unless x is a NaN.
QUORMATH_C int IsNumber(double x);
// 1 for finite x.
QUORMATH_C int IsFiniteNumber(double x);

// Operator-precedence evaluator of + - * / and parentheses over two stacks.
class QUORMATH_API quorMathExpressionParser {
public:
    quorMathExpressionParser();
    ~quorMathExpressionParser();
    quorMathExpressionParser(const quorMathExpressionParser& other);
    quorMathExpressionParser& operator=(const quorMathExpressionParser& other);

    enum { kExprChars = 500, kStackStep = 20, kOperandChars = 49 };

    int Init();          // empties both stacks and the text; 1
    int ReInit();        // as Init, then pushes the "#" sentinel; 1
    int Initstack1();    // empties the operator stack; 1
    int Initstack2();    // empties the operand stack; 1
    int Push1(char op);  // 1, or -1 when the stack cannot grow
    int Pop1(char* op);  // 1, or -1 when empty
    char Gettop1() const;  // "#" when empty
    int Push2(double v);
    int Pop2(double* v);   // 1, or -1 when empty (the value is then -1)
    int Gettop2(double* v) const;
    // Re-initialises and stores `text` followed by the "#" sentinel; -1 when it does not fit.
    int SetExprssion(const char* text);
    // '<', '=', '>' or 'n' (not allowed) for the operator on the stack against the incoming one.
    static char Precede(char top, char incoming);
    // 1 for an operator character, 0 for a digit or '.', -1 for anything else.
    static int In(char c);
    // left op right into *out: 1, or -1 for an unknown operator or a zero divisor.
    static int Operate(double left, char op, double right, double* out);
    // Evaluates the stored text: 1 with *result, or -1 for a syntax error, a missing operand, an
    // operand of more than 49 characters, a division by zero or a result that is not finite.
    int Calculator(double* result);

private:
    char* m_ops;
    int m_opCount, m_opCapacity;
    double* m_vals;
    int m_valCount, m_valCapacity;
    char m_expr[kExprChars];
};

// One entry of the shift-reduce stack of ParserSimple.
struct TokenRec {
    uint16_t state;
    double value;
    char text[8];   // function name of a function token
};

// Table-driven shift-reduce evaluator with functions, powers, MOD and named variables.
class QUORMATH_API ParserSimple {
public:
    enum TokenTypes { tkPlus, tkMinus, tkTimes, tkDivide, tkPower, tkOpen, tkClose, tkNumber, tkFunction,
                      tkEnd, tkError, tkNot, tkMod };
    enum { kStackSize = 100, kTextChars = 500 };

    ParserSimple();
    ParserSimple(const ParserSimple& other);
    ~ParserSimple();
    ParserSimple& operator=(const ParserSimple& other);

    virtual void InitCharSets() {}
    virtual void InitConst() {}
    virtual void InitFun() {}
    virtual void InitOprt() {}

    // Re-initialises and stores the text; false when it is longer than kTextChars - 1.
    bool SetExpr(const char* text);
    void ReInit();
    // The value of the stored text, or -1 after an error (see Failed()).
    double Eval();
    bool Failed() const { return m_error || m_status != 0; }
    int NextToken();
    bool IsFunc(const char* name, int length);
    bool IsVar(const char* name, int length, double* value) const;
    void Shift(int state);
    void Reduce(int rule);
    int GotoState(int rule) const;
    bool Push(int state, double value, const char* text);
    void Pop(int entries);
    static double Round(double x);   // nearest integer, a tie to the lower one
    void AddVar(double value, const char* name);
    bool GetVar(const char* name, double* value) const;

    int m_status;        // 0, or the syntax error code (3-6) / 7 for a domain error or a full stack
    int m_errorPos;      // text position of the error
    bool m_error;

private:
    char m_text[kTextChars];
    int m_pos, m_tokenStart;
    int m_token;
    double m_tokenValue;
    char m_tokenText[8];
    TokenRec m_stack[kStackSize];
    int m_depth;
    bool m_accepted;
    std::map<std::string, double> m_vars;
};

// The three evaluator wrappers: 1 with *result on success; 0 with the invalid value (all bytes
// 0xF4) in *result for an empty, null, too long (500 characters or more) or unconvertible text,
// a null evaluator, any error of the evaluator or a result that is not finite.
// `muParserHandle` is a handle from muParser's mupCreate (muParserDLL.h).
QUORMATH_C int quorParserExpression(void* muParserHandle, const wchar_t* text, double* result);
QUORMATH_C int quorParserExpressionSimple(quorMathExpressionParser* parser, const wchar_t* text, double* result);
QUORMATH_C int muParserSimple(ParserSimple* parser, const wchar_t* text, double* result);

// ---- files -----------------------------------------------------------------------------------

// Appends to `names` the bare names of the files matching `pattern` in `folder` and, through the
// sub-folders whose names match the same pattern, below it (reparse points are not entered).
// 0 when nothing matches in the folder itself or the search path would exceed 260 characters,
// else 1. Folder and pattern are ANSI (code page 936) text; so are the names.
QUORMATH_API int get_dir_files(const char* folder, const char* pattern, std::vector<std::string>& names);

// The yearly day-slot file (layout in dayslots.h).

// Stores `length` bytes as the data of `date` (YYYYMMDD) in the file, creating it with the year
// of the date and `headerTemplate` (2976 bytes, null for zeros) when empty. The data is appended
// and then the day's slot pointed at it; an older block of the day stays as dead space.
// 1 when stored; 0 for an impossible date, a file of another year, a damaged header or slot, a
// negative length, or a failed write; -1 when the file can be neither opened nor created.
QUORMATH_C int quorCacheDataForPersistent(const wchar_t* file, int date, const void* headerTemplate,
                                          const void* data, int length);

// Reads the data of `date` into `buffer`. *length on entry: the capacity of `buffer` in bytes;
// on return the bytes read. 1 when read or when the day has no data (*length 0); 0 for a missing
// or short file, another year, an impossible date, a damaged slot, a block larger than the
// capacity or a short read (*length 0).
QUORMATH_C int quorReadDataFromPersistent(const wchar_t* file, int date, void* buffer, int* length);
