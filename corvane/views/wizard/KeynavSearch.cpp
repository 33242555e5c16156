/*
 * Turns typed text into a list of matching commands and instruments, and a chosen row into the two
 * message parameters for the frame. KeynavSearch scans the command table and then the code lists
 * of the quote store, adding pinyin from the finance store's master codes. A result row keeps a
 * position rather than a pointer, so KeynavChoose reads the table or the store again and checks
 * that the position still fits. The text must go through KeynavSearchText first, because the
 * matching is case-sensitive.
 */
#include "KeynavSearch.h"

#include <cwchar>
#include <cwctype>
#include <memory>

#include "quordatacache.h"
#include "quorfinancedata.h"

// A row's position here is the number stored in a command result, and KeynavChoose indexes the
// table with it. Table order is also the order in which matching commands are listed.
const KeynavCommand kKeynavCommands[kKeynavCommandCount] = {
    {L"91", L"日线", 1, 0, 0, nullptr},
    {L"92", L"周线", 1, 1, 0, nullptr},
    {L"93", L"月线", 1, 2, 0, nullptr},
    {L"94", L"1分钟线", 1, 3, 0, nullptr},
    {L"95", L"3分钟线", 1, 4, 0, nullptr},
    {L"96", L"5分钟线", 1, 5, 0, nullptr},
    {L"97", L"15分钟线", 1, 6, 0, nullptr},
    {L"98", L"30分钟线", 1, 7, 0, nullptr},
    {L"99", L"60分钟线", 1, 8, 0, nullptr},
    {L"03", L"现货白银", 2, 0, 8, "XAGUSD"},
    {L"04", L"黄金延期", 2, 0, 7, "AUT+D"},
    {L"05", L"上证指数", 2, 0, 0, "000001"},
    {L"06", L"自选股", 3, 0, 0, nullptr},
};

namespace {
// Offset and width of the pinyin abbreviation in a master-code record.
constexpr size_t kMasterPinyinOffset = 45;
constexpr size_t kMasterPinyinBytes = 21;

// Copies until a null, fromCapacity characters or N - 1 characters, whichever comes first, and
// then terminates. A 15-character source field without a terminator therefore fits a wchar_t[16]
// whole.
template <size_t N>
void CopyText(wchar_t (&to)[N], const wchar_t* from, size_t fromCapacity) {
    size_t n = 0;
    // The capacity test comes before from[n] is read, so a full source field is not read past its
    // end.
    while (n + 1 < N && n < fromCapacity && from[n]) {
        to[n] = from[n];
        ++n;
    }
    to[n] = 0;
}

// The master code's pinyin abbreviation as wide text, at most 19 characters (the row keeps a
// terminator); empty when the instrument has none.
void PinyinOf(int market, const char* code, wchar_t (&out)[20]) {
    out[0] = 0;
    if (!_dataFinance) return;
    const tagSecurityMasterCode* master = _dataFinance->getMasterCode(market, code);
    if (!master) return;
    const char* ansi = reinterpret_cast<const char*>(master->raw) + kMasterPinyinOffset;
    // The field may fill all its bytes without a terminator, hence the bounded length.
    const int bytes = (int)strnlen(ansi, kMasterPinyinBytes);
    if (bytes == 0) return;
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi, bytes, out, 19);
    // A failed conversion returns 0, which leaves the abbreviation empty.
    out[n > 0 ? n : 0] = 0;
}

// Markets 2 to 6 keep contract kind 2, markets 0 and 1 keep stock types 0 and 3, and the others
// (7, 8 and 9 in the search order) keep everything.
bool Listed(int market, const tagStockBaseIndex& s) {
    if (market >= 2 && market <= 6) return StockContractKind(s) == 2;
    if (market <= 1) return StockType(s) == 0 || StockType(s) == 3;
    return true;
}

// Drops type 0 records with bit 23 of the key set and type 1 records with bit 25 clear. Listed
// already turns type 1 away in markets 0 and 1, so the second rule matters for other markets.
bool Excluded(const tagStockBaseIndex& s) {
    const int type = StockType(s);
    if (type == 0 && ((s.key >> 23) & 1)) return true;
    if (type == 1 && !((s.key >> 25) & 1)) return true;
    return false;
}
}  // namespace

std::wstring KeynavSearchText(const std::wstring& typed) {
    std::wstring upper(typed);
    for (wchar_t& c : upper) c = (wchar_t)towupper(c);
    return upper;
}

void KeynavSearch(const std::wstring& text, std::vector<KeynavResult>& out) {
    out.clear();
    if (text.empty()) return;
    for (int i = 0; i < kKeynavCommandCount; ++i) {
        // The match may lie anywhere in the key: "5" finds both 95 and 05, while "9" finds 91 to
        // 99.
        if (!wcsstr(kKeynavCommands[i].key, text.c_str())) continue;
        KeynavResult r = {};
        r.kind = 0;
        r.number = i;
        CopyText(r.code, kKeynavCommands[i].key, 20);
        CopyText(r.name, kKeynavCommands[i].text, 60);
        out.push_back(r);
    }
    // Without the quote store the matching commands are still returned.
    if (!_dataQuote) return;
    std::vector<tagStockBaseIndex> list;
    for (int market : kKeynavMarketOrder) {
        const int count = _dataQuote->GetStockNumByIndex(market);
        if (count <= 0) continue;
        list.assign((size_t)count, tagStockBaseIndex{});
        if (_dataQuote->GetStockCodeList(market, list.data(), count) != 1) continue;
        for (const tagStockBaseIndex& s : list) {
            if (!Listed(market, s)) continue;
            wchar_t code[16];
            CopyText(code, s.wcode, 15);
            wchar_t pinyin[20];
            char ansiCode[16];
            memcpy(ansiCode, s.code, 15);
            ansiCode[15] = 0;
            PinyinOf(StockMarket(s), ansiCode, pinyin);
            if (!wcsstr(code, text.c_str()) && !wcsstr(pinyin, text.c_str())) continue;
            if (Excluded(s)) continue;
            KeynavResult r = {};
            r.kind = 1;
            // KeynavChoose looks here first, and compares the code because the list may have
            // changed by then.
            r.number = s.listPos;
            CopyText(r.code, s.wcode, 15);
            CopyText(r.name, s.wname, 21);
            CopyText(r.pinyin, pinyin, 20);
            r.market = StockMarket(s);
            out.push_back(r);
        }
    }
}

bool KeynavChoose(const KeynavResult& result, tagStockBaseIndex& item, WPARAM& wParam, LPARAM& lParam) {
    lParam = 0;
    if (result.kind == 1) {
        if (!_dataQuote || _dataQuote->GetStockNumByIndex(result.market) <= 0) return false;
        wchar_t code[20];
        CopyText(code, result.code, 20);
        tagStockBaseIndex found = {};
        // The position counts only if the read succeeds, the code is the same and it is not blank.
        const bool same = _dataQuote->GetStockByIndex(result.market, result.number, found) != -1 &&
                          wcsncmp(found.wcode, code, 15) == 0 && found.wcode[0];
        if (!same) {
            // The list was reloaded since the search: find the instrument by its code.
            char ansi[32] = {};
            WideCharToMultiByte(CP_ACP, 0, code, -1, ansi, (int)sizeof ansi - 1, nullptr, nullptr);
            found = {};
            // The record found by code is compared once more, so a lookup that returns some other
            // instrument posts nothing.
            if (!ansi[0] || _dataQuote->GetIndexAnsi2(result.market, ansi, found) == -1 ||
                wcsncmp(found.wcode, code, 15) != 0)
                return false;
        }
        item = found;
        wParam = 2;
        // lParam carries the address of the caller's item, which must stay alive until the
        // receiver has read it.
        lParam = reinterpret_cast<LPARAM>(&item);
        return true;
    }
    if (result.number < 0 || result.number >= kKeynavCommandCount) return false;
    const KeynavCommand& command = kKeynavCommands[result.number];
    wParam = command.wParam;
    if (command.wParam == 2) {
        item = {};
        if (!_dataQuote || _dataQuote->GetIndexAnsi2(command.market, command.code, item) == -1) return false;
        lParam = reinterpret_cast<LPARAM>(&item);
    } else if (command.wParam == 1) {
        // Choosing "92" gives wParam 1 and lParam 1. The watch list entry takes neither branch and
        // keeps the lParam of 0 set at the top.
        lParam = command.lParam;
    }
    return true;
}
