// Seeds of the user-file targets, written by the terminal's own writers (userfiles.h): a watch
// list of stocks, indexes and futures, and account.data with a stock and a futures account.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_seedfile.h"
#include "userfiles.h"

namespace {

// Writes the starting inputs for the two user-file fuzz targets into the folder given as the first
// argument. Account and Entry build zeroed records, the Format functions turn them into file
// bytes, and WriteSeedFile stores each result under its target's name.
tagTradingAccount Account(const char* name, int kind) {
    tagTradingAccount a;
    memset(&a, 0, sizeof a);
    // Copying one byte less than the field leaves the zeroed last byte as terminator, however long
    // the name.
    strncpy(a.name, name, sizeof a.name - 1);
    a.kind = kind;
    return a;
}

tagMarginCommissionData Entry(int market, int type, const char* code) {
    tagMarginCommissionData e;
    memset(&e, 0, sizeof e);
    e.market = market;
    e.type = type;
    strncpy(e.code, code, sizeof e.code - 1);
    e.rate = 0.12;
    e.feeRate1 = e.feeRate2 = 0.00002;
    e.multiplier = 300;
    e.conversionRate = 1;
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    fuzzsupport::WriteSeedFile(folder, "files_watch_list", "stocks", FormatWatchList({"0_600000_1", "1_000001_1", "0_000001_0"}));
    fuzzsupport::WriteSeedFile(folder, "files_watch_list", "futures",
          FormatWatchList({"2_IF2406_5", "5_rb2410_6", "-1_X_255", "11_10006789_10"}));

    std::map<std::string, tagTradingAccount> accounts;
    std::map<std::string, TradingEntries> entries;
    // The map key repeats the name inside the record, and entries below uses the same keys; the
    // account fuzz target checks both relations after parsing.
    accounts["stock"] = Account("stock", 2);
    accounts["futures"] = Account("futures", 1);
    for (const auto& e : {Entry(2, 5, "IF"), Entry(5, 6, "rb")})
        entries["futures"][TradingEntryKey(1, e.market, e.type, e.code)] = e;
    entries["stock"][TradingEntryKey(2, 0, 1, nullptr)] = Entry(0, 1, "");
    fuzzsupport::WriteSeedFile(folder, "files_account_data", "accounts", FormatTradingAccounts(accounts, entries));
    return 0;
}
