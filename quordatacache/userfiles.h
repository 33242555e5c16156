#pragma once
// The user's own files as bytes, read and written without Windows: the watch list (one entry a
// line) and account.data (trading accounts, each followed by its margin and commission
// entries). quorCommonData does the file I/O and keeps the results; these only parse and format.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#pragma pack(push, 1)
// One trading account (455 bytes in account.data).
struct tagTradingAccount {
    char name[20];            // NUL-terminated; the map key
    int32_t kind;             // 1 futures account, 2 account with conversion rates
    uint8_t stored[427];      // written back unchanged
    uint32_t entriesLength;   // bytes of entries that follow: count x 107
};

// One margin and commission entry of an account (107 bytes).
struct tagMarginCommissionData {
    int32_t market;
    int32_t type;             // type byte of the instrument key
    char code[15];            // instrument code, or the product code in futures accounts
    double rate;              // default 0.12
    uint8_t stored[40];
    int32_t value71;          // default 0
    double feeRate1;          // default 0.00002
    double feeRate2;          // default 0.00002
    double multiplier;        // contract multiplier
    double conversionRate;
};
#pragma pack(pop)

static_assert(sizeof(tagTradingAccount) == 455 && offsetof(tagTradingAccount, kind) == 20 &&
              offsetof(tagTradingAccount, entriesLength) == 451, "account record");
static_assert(sizeof(tagMarginCommissionData) == 107 && offsetof(tagMarginCommissionData, rate) == 23 &&
              offsetof(tagMarginCommissionData, value71) == 71 && offsetof(tagMarginCommissionData, feeRate1) == 75 &&
              offsetof(tagMarginCommissionData, multiplier) == 91 &&
              offsetof(tagMarginCommissionData, conversionRate) == 99, "account entry");

enum { kWatchLineMax = 255 };

// A watch-list entry as the lists write it ("%I64d_%s_%d") and read it back: a market number, a
// code of printable ASCII characters other than the underscore, and an instrument type byte.
bool IsWatchKey(const char* text, size_t length);

// The entries of a watch-list file in order: lines end in LF or CR LF; a bad line (empty, longer
// than kWatchLineMax, or not an entry at all, such as junk left by a damaged disk) is skipped,
// so the next rewrite drops it; the rest still loads.
std::list<std::string> ParseWatchList(const char* bytes, size_t size);
// The file of the entries: each followed by CR LF.
std::string FormatWatchList(const std::list<std::string>& entries);

// The key of an account entry: market, type and (kind 1, futures products) the code.
std::string TradingEntryKey(int kind, int market, int type, const char* code);

using TradingEntries = std::map<std::string, tagMarginCommissionData>;
struct TradingAccounts {
    std::map<std::string, tagTradingAccount> accounts;   // by name
    std::map<std::string, TradingEntries> entries;       // by account name, then entry key
};
// Reads account.data: every whole account record with the entries it announces, never more than
// the bytes that remain (the file ending inside an account's entries ends the read). Accounts
// without a name, or whose name fills its field, are skipped with their entries; an account whose
// name comes again is replaced, entries and all, by the later record.
TradingAccounts ParseTradingAccounts(const char* bytes, size_t size);
// The file of the accounts, each record's entriesLength set to the entries that follow it.
std::string FormatTradingAccounts(const std::map<std::string, tagTradingAccount>& accounts,
                                  const std::map<std::string, TradingEntries>& entries);
