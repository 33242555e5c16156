/*
 * Builds a made-up market from a seed: stocks, indices, funds, bonds, futures and metals with
 * their price levels, ex-right events and index members. The constructor runs its steps in a fixed
 * order: the adders append to one list, Finish sorts it, gives each instrument its place and seed
 * and fills the lookup keys, and only then are events and index members drawn. Positions in the
 * sorted list are the handles that lookups return and member lists hold. The random streams derive
 * from the seed, so equal seeds repeat the same universe. SharedUniverse builds one universe per
 * seed under a lock and keeps it.
 */
#include "universe.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "calendar.h"
#include "pricepath.h"

namespace quotesim {

namespace {

// A character of our name table with the initial of its syllable.
struct Syllable {
    wchar_t ch;
    char initial;
};

// First halves of made-up company names (place and quality words) and second halves (trades).
const Syllable kHeads[] = {
    {L'华', 'H'}, {L'中', 'Z'}, {L'东', 'D'}, {L'南', 'N'}, {L'北', 'B'}, {L'西', 'X'}, {L'新', 'X'},
    {L'金', 'J'}, {L'宏', 'H'}, {L'海', 'H'}, {L'天', 'T'}, {L'长', 'C'}, {L'泰', 'T'}, {L'安', 'A'},
    {L'恒', 'H'}, {L'永', 'Y'}, {L'光', 'G'}, {L'明', 'M'}, {L'瑞', 'R'}, {L'鑫', 'X'}, {L'盛', 'S'},
    {L'信', 'X'}, {L'达', 'D'}, {L'通', 'T'}, {L'嘉', 'J'}, {L'丰', 'F'}, {L'润', 'R'}, {L'宇', 'Y'},
    {L'远', 'Y'}, {L'力', 'L'}, {L'科', 'K'}, {L'创', 'C'}, {L'鼎', 'D'}, {L'晨', 'C'}, {L'康', 'K'},
    {L'智', 'Z'},
};
const Syllable kTrades[][2] = {
    {{L'科', 'K'}, {L'技', 'J'}}, {{L'电', 'D'}, {L'子', 'Z'}}, {{L'电', 'D'}, {L'气', 'Q'}},
    {{L'能', 'N'}, {L'源', 'Y'}}, {{L'药', 'Y'}, {L'业', 'Y'}}, {{L'医', 'Y'}, {L'疗', 'L'}},
    {{L'银', 'Y'}, {L'行', 'H'}}, {{L'证', 'Z'}, {L'券', 'Q'}}, {{L'股', 'G'}, {L'份', 'F'}},
    {{L'控', 'K'}, {L'股', 'G'}}, {{L'实', 'S'}, {L'业', 'Y'}}, {{L'材', 'C'}, {L'料', 'L'}},
    {{L'机', 'J'}, {L'械', 'X'}}, {{L'化', 'H'}, {L'工', 'G'}}, {{L'食', 'S'}, {L'品', 'P'}},
    {{L'传', 'C'}, {L'媒', 'M'}}, {{L'地', 'D'}, {L'产', 'C'}}, {{L'物', 'W'}, {L'流', 'L'}},
    {{L'环', 'H'}, {L'保', 'B'}}, {{L'汽', 'Q'}, {L'车', 'C'}}, {{L'钢', 'G'}, {L'铁', 'T'}},
    {{L'建', 'J'}, {L'设', 'S'}}, {{L'智', 'Z'}, {L'能', 'N'}}, {{L'软', 'R'}, {L'件', 'J'}},
    {{L'通', 'T'}, {L'信', 'X'}}, {{L'航', 'H'}, {L'空', 'K'}}, {{L'矿', 'K'}, {L'业', 'Y'}},
    {{L'生', 'S'}, {L'物', 'W'}}, {{L'精', 'J'}, {L'工', 'G'}}, {{L'纺', 'F'}, {L'织', 'Z'}},
    {{L'农', 'N'}, {L'业', 'Y'}}, {{L'旅', 'L'}, {L'游', 'Y'}},
};

// Wide text to code page 936 in at most `room` - 1 bytes, never splitting a double-byte character.
void ToAnsi(const std::wstring& text, char* out, size_t room) {
    // The size passed on is one byte short of the zeroed buffer, so the text stays terminated. If
    // the conversion fails, the length is taken as 0 and the caller gets an empty string.
    char buffer[128] = {};
    int n = ::WideCharToMultiByte(936, 0, text.c_str(), -1, buffer, (int)sizeof buffer - 1, nullptr, nullptr);
    const size_t length = n > 0 ? strlen(buffer) : 0;
    size_t keep = 0;
    while (keep < length) {
        // In code page 936 a byte from 0x81 up opens a two-byte character. With room for 6 and
        // three Chinese characters, the loop keeps 2, then 4 bytes, and stops because 6 would
        // leave no place for the terminator. room must be at least 1.
        const size_t step = ((unsigned char)buffer[keep] >= 0x81) ? 2 : 1;
        if (keep + step > room - 1) break;
        keep += step;
    }
    memcpy(out, buffer, keep);
    out[keep] = '\0';
}

// Cuts text that is too long and still terminates it, which a plain strncpy would not do.
void Copy(char* out, size_t room, const char* text) {
    snprintf(out, room, "%s", text);
}

// Starts from a zeroed instrument, so whatever an adder does not set stays 0 or false; a limit of
// 0 then means no price limit. The level is not set here, so each adder has to supply it.
Instrument Blank(uint8_t market, uint8_t type, uint8_t decimals, const char* code, const std::wstring& name,
                 const char* pinyin) {
    Instrument in{};
    in.market = market;
    in.type = type;
    in.decimals = decimals;
    Copy(in.code, sizeof in.code, code);
    in.name = name;
    Copy(in.pinyin, sizeof in.pinyin, pinyin);
    // Prices are integers in units of the last decimal, so a tick of 1 is the smallest step the
    // decimals can show.
    in.tick = 1;
    in.multiplier = 1;
    in.swing = 1.0;
    return in;
}

// Indices: market, code, name, pinyin, level (points).
struct IndexRow {
    uint8_t market;
    const char* code;
    const wchar_t* name;
    const char* pinyin;
    // In index points with two decimals; AddIndicesFundsBonds multiplies by 100, so 3385.12
    // becomes 338512.
    double points;
};
const IndexRow kIndices[] = {
    {0, "000001", L"上证指数", "SZZS", 3385.12}, {0, "000009", L"上证380", "SZ380", 5120.4},
    {0, "000010", L"上证180", "SZ180", 9630.8},   {0, "000011", L"基金指数", "JJZS", 6810.3},
    {0, "000012", L"国债指数", "GZZS", 212.6},    {0, "000013", L"企债指数", "QZZS", 268.9},
    {0, "000016", L"上证50", "SZ50", 2745.2},     {0, "000300", L"沪深300", "HS300", 3950.7},
    {0, "000905", L"中证500", "ZZ500", 5830.1},   {1, "399001", L"深证成指", "SZCZ", 10856.2},
    {1, "399002", L"深成指R", "SCZR", 12910.5},   {1, "399003", L"成份Ｂ指", "CFBZ", 6321.4},
    {1, "399005", L"中小板指", "ZXBZ", 7020.9},   {1, "399006", L"创业板指", "CYBZ", 2210.6},
    {1, "399106", L"深证综指", "SZZZ", 1920.3},   {1, "399300", L"沪深300", "HS300", 3950.7},
};

// Futures products: market, product code, name, pinyin, decimals, tick, multiplier, level.
struct Product {
    uint8_t market;
    const char* code;
    const wchar_t* name;
    const char* pinyin;
    uint8_t decimals;
    // In units of the last decimal: with one decimal, a tick of 2 is 0.2 points; with three
    // decimals, a tick of 5 is 0.005.
    int32_t tick;
    int32_t multiplier;
    // In natural price units, unlike the tick; AddFutures scales it by the decimals.
    double level;
    // Selects the much smaller swing and the 2 % limit in AddFutures, and is passed on as flag23.
    bool bond;
};
const Product kProducts[] = {
    {2, "IF", L"沪深", "HS", 1, 2, 300, 3950.0, false},     {2, "IH", L"上证", "SZ", 1, 2, 300, 2740.0, false},
    {2, "IC", L"中证", "ZZ", 1, 2, 200, 5830.0, false},     {2, "IM", L"中证千", "ZZQ", 1, 2, 200, 6210.0, false},
    {2, "TS", L"二债", "EZ", 3, 2, 20000, 102.3, true},      {2, "TF", L"五债", "WZ", 3, 5, 10000, 104.6, true},
    {2, "T", L"十债", "SZ", 3, 5, 10000, 106.2, true},
    {3, "CU", L"沪铜", "HT", 0, 10, 5, 76500, false},        {3, "AL", L"沪铝", "HL", 0, 5, 5, 20300, false},
    {3, "ZN", L"沪锌", "HX", 0, 5, 5, 23600, false},         {3, "PB", L"沪铅", "HQ", 0, 5, 5, 16900, false},
    {3, "NI", L"沪镍", "HN", 0, 10, 1, 128000, false},       {3, "SN", L"沪锡", "HX", 0, 10, 1, 265000, false},
    {3, "AU", L"沪金", "HJ", 2, 2, 1000, 614.0, false},      {3, "AG", L"沪银", "HY", 0, 1, 15, 7702, false},
    {3, "RB", L"螺纹", "LW", 0, 1, 10, 3520, false},         {3, "HC", L"热卷", "RJ", 0, 1, 10, 3690, false},
    {3, "SS", L"不锈", "BX", 0, 5, 5, 13900, false},         {3, "RU", L"橡胶", "XJ", 0, 5, 10, 15200, false},
    {4, "M", L"豆粕", "DP", 0, 1, 10, 2980, false},          {4, "Y", L"豆油", "DY", 0, 2, 10, 7800, false},
    {4, "A", L"豆一", "DY", 0, 1, 10, 4300, false},          {4, "C", L"玉米", "YM", 0, 1, 10, 2380, false},
    {4, "P", L"棕榈", "ZL", 0, 2, 10, 7600, false},          {4, "I", L"铁矿", "TK", 1, 5, 100, 780.5, false},
    {4, "J", L"焦炭", "JT", 1, 5, 100, 2110.5, false},       {4, "JM", L"焦煤", "JM", 1, 5, 60, 1480.5, false},
    {4, "L", L"塑料", "SL", 0, 5, 5, 8100, false},           {4, "V", L"PVC", "PVC", 0, 5, 5, 6100, false},
    {4, "PP", L"聚丙烯", "JBX", 0, 1, 5, 7500, false},       {4, "EG", L"乙二醇", "YEC", 0, 1, 10, 4500, false},
    {5, "SR", L"白糖", "BT", 0, 1, 10, 6200, false},         {5, "CF", L"棉花", "MH", 0, 5, 5, 15600, false},
    {5, "TA", L"PTA", "PTA", 0, 2, 5, 5800, false},          {5, "MA", L"甲醇", "JC", 0, 1, 10, 2480, false},
    {5, "RM", L"菜粕", "CP", 0, 1, 10, 2500, false},         {5, "OI", L"菜油", "CY", 0, 1, 10, 8900, false},
    {5, "FG", L"玻璃", "BL", 0, 1, 20, 1480, false},         {5, "AP", L"苹果", "PG", 0, 1, 10, 7900, false},
    {5, "SA", L"纯碱", "CJ", 0, 1, 20, 1900, false},         {5, "UR", L"尿素", "NS", 0, 1, 20, 2100, false},
    {6, "SC", L"原油", "YY", 1, 1, 1000, 560.5, false},      {6, "LU", L"低硫油", "DLY", 0, 1, 10, 4100, false},
    {6, "NR", L"20号胶", "20HJ", 0, 5, 10, 12800, false},    {6, "BC", L"国际铜", "GJT", 0, 10, 5, 69800, false},
    {6, "FU", L"燃油", "RY", 0, 1, 10, 3200, false},         {6, "BU", L"沥青", "LQ", 0, 2, 10, 3600, false},
    {6, "EC", L"集运指数", "JYZS", 1, 1, 50, 1820.5, false},
};

// Precious metals: market, code, name, pinyin, decimals, multiplier, level.
struct Metal {
    uint8_t market;
    const char* code;
    const wchar_t* name;
    const char* pinyin;
    uint8_t decimals;
    int32_t multiplier;
    // In natural price units. There is no tick column, so metals keep the tick of 1 that Blank
    // sets.
    double level;
};
const Metal kMetals[] = {
    {7, "AUT+D", L"黄金T+D", "HJTD", 2, 1000, 612.50},     {7, "AGT+D", L"白银T+D", "BYTD", 0, 1, 7650},
    {7, "MAUT+D", L"迷你黄金T+D", "MNHJTD", 2, 100, 612.40}, {7, "Au99.99", L"黄金99.99", "HJ9999", 2, 1000, 611.80},
    {7, "Au99.95", L"黄金99.95", "HJ9995", 2, 1000, 611.20}, {7, "Au100g", L"黄金100克", "HJ100K", 2, 100, 612.00},
    {7, "Ag99.99", L"白银99.99", "BY9999", 0, 1, 7610},    {7, "Pt99.95", L"铂金99.95", "BJ9995", 2, 1000, 238.60},
    {7, "AUTN1", L"黄金TN1", "HJTN1", 2, 1000, 613.10},     {7, "AUTN2", L"黄金TN2", "HJTN2", 2, 1000, 613.60},
    {8, "XAGUSD", L"现货白银", "XHBY", 3, 1, 30.125},       {8, "XAUUSD", L"现货黄金", "XHHJ", 2, 1, 2650.30},
    {8, "XPTUSD", L"现货铂金", "XHBJ", 2, 1, 965.40},       {8, "XPDUSD", L"现货钯金", "XHBJ", 2, 1, 1010.80},
    {8, "AG1KG", L"白银1千克", "BY1QK", 0, 1, 7580},        {8, "AU100G", L"黄金100克", "HJ100K", 2, 1, 611.50},
    {9, "GDAG15", L"粤贵银15", "YGY15", 0, 15, 7590},       {9, "GDAG01", L"粤贵银1", "YGY1", 0, 1, 7595},
    {9, "GDAU10", L"粤贵金10", "YGJ10", 2, 10, 611.90},     {9, "GDPT10", L"粤贵铂10", "YGB10", 2, 10, 237.90},
};

const char* const kMonths[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};

// A metal's quotation unit and currency, as its quote list shows them: dollar contracts per
// ounce, silver in yuan per kilogram, gold and platinum in yuan per gram.
void PutQuotation(const Metal& m, Instrument* in) {
    // The search is done in upper case because the table mixes spellings such as AGT+D and
    // Ag99.99.
    std::string code(m.code);
    for (char& c : code) c = (char)toupper((unsigned char)c);
    // Dollars take precedence over silver in the choices below, because XAGUSD contains both USD
    // and AG.
    const bool dollars = code.find("USD") != std::string::npos;
    const bool silver = code.find("AG") != std::string::npos;
    // Metals use code2 for the quotation unit and productCode for the currency, whereas futures
    // keep the lower-case code and the product there.
    ToAnsi(dollars ? L"美元/盎司" : silver ? L"元/千克" : L"元/克", in->code2, sizeof in->code2);
    ToAnsi(dollars ? L"美元" : L"人民币", in->productCode, sizeof in->productCode);
}

}  // namespace

// Folds the four values in one after another, so their order matters: Mix(1, 2) and Mix(2, 1)
// differ. The arithmetic is unsigned and wraps by design of the type. Changing a constant here
// changes every generated name, level and event.
uint64_t Mix(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    uint64_t h = 0x243F6A8885A308D3ull;
    for (uint64_t v : {a, b, c, d}) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h = (h ^ (h >> 31)) * 0x7FB5D329728EA185ull;
        h ^= h >> 27;
    }
    return h;
}

// At most 15 characters of the code are used. This form, such as 0_600000, differs from the
// zero-padded keys with a bar that Find searches.
std::string InstrumentKey(int market, const char* code) {
    char text[40];
    snprintf(text, sizeof text, "%d_%.*s", market, 15, code);
    return text;
}

// A seed of 0 stands for the default. Finish has to follow all the adders, since sorting would
// invalidate positions taken earlier; AddEvents needs the instrument seeds set there, and
// AddComponents needs the final positions and market lists.
Universe::Universe(uint32_t seed) : seed_(seed ? seed : kDefaultSeed), markets_(kServedMarkets) {
    AddStocks();
    AddIndicesFundsBonds();
    AddFutures();
    AddPreciousMetals();
    Finish();
    AddEvents();
    AddComponents();
}

void Universe::AddStocks() {
    // Each builder has its own stream, numbered by the second argument, so an extra draw in one
    // does not shift the results of another. Within a stream the order of draws counts: an added
    // draw changes every stock after it.
    Random r(Mix(seed_, 1));
    const size_t heads = sizeof kHeads / sizeof kHeads[0], trades = sizeof kTrades / sizeof kTrades[0];
    // One flag per combination, numbered (first head * heads + second head) * trades + trade. With
    // 36 heads and 32 trades, pick 1000 splits into trade 8, second head 31 and first head 0.
    std::vector<bool> usedName(heads * heads * trades, false);
    // Code ranges: Shanghai main board and science board, Shenzhen main board, SME and growth boards.
    struct Range { uint8_t market; int first, count, step; };
    // The ranges must not overlap each other or the index, fund and bond codes of the same market,
    // because Find expects one entry per key. The first one, for example, ends at 600000 + 1499 *
    // 2 = 602998, just below 603000.
    const Range ranges[] = {{0, 600000, 1500, 2}, {0, 603000, 450, 2}, {0, 688001, 320, 1},
                            {1, 1, 900, 2},       {1, 2001, 900, 1},   {1, 300001, 850, 1}};
    for (const Range& range : ranges) {
        for (int i = 0; i < range.count; ++i) {
            const int number = range.first + i * range.step;
            char code[8];
            snprintf(code, sizeof code, "%06d", number);
            // A name not used before: two head characters and a trade.
            size_t pick;
            // Draws again while the name is taken or both heads are the same character. Of 41472
            // combinations 40320 have different heads, far more than the 4920 stocks need, so the
            // loop finds a free one quickly.
            do pick = r.Below((uint32_t)usedName.size());
            while (usedName[pick] || pick / trades % heads == pick / trades / heads);
            usedName[pick] = true;
            const Syllable& h1 = kHeads[pick / trades / heads];
            const Syllable& h2 = kHeads[pick / trades % heads];
            const Syllable* t = kTrades[pick % trades];
            const bool st = r.Below(60) == 0;
            std::wstring name = std::wstring(st ? L"ST" : L"") + h1.ch + h2.ch + t[0].ch + t[1].ch;
            char pinyin[12];
            snprintf(pinyin, sizeof pinyin, "%s%c%c%c%c", st ? "ST" : "", h1.initial, h2.initial, t[0].initial,
                     t[1].initial);
            Instrument in = Blank(range.market, kTypeStock, 2, code, name, pinyin);
            in.st = st;
            // ST is tested first, so an ST stock has the 5 % limit even on the boards that
            // otherwise allow 20 %.
            in.limit = st ? 0.05 : (number >= 300000 && number < 400000) || number >= 688000 ? 0.20 : 0.10;
            // The power pushes most prices towards the low end of 3 to 63 yuan: a draw of 0.5
            // gives 3 + 60 * 0.218 = 16.06 yuan, stored as 1606.
            in.level = std::round((3.0 + 60.0 * std::pow(r.Uniform(), 2.2)) * 100.0);
            in.swing = st ? 0.45 : 0.8 + 0.4 * r.Uniform();
            in.minuteVolume = 100 * (int64_t)(40 + r.Below(600));
            all_.push_back(in);
        }
    }
}

void Universe::AddIndicesFundsBonds() {
    Random r(Mix(seed_, 2));
    for (const IndexRow& row : kIndices) {
        Instrument in = Blank(row.market, kTypeIndex, 2, row.code, row.name, row.pinyin);
        in.level = row.points * 100.0;
        in.swing = 0.6;
        in.minuteVolume = 100 * (int64_t)(200000 + r.Below(800000));
        all_.push_back(in);
    }
    // Exchange-traded funds (prices to 0.001) and treasury bonds (prices to 0.001).
    const wchar_t* fundHeads[] = {L"50", L"180", L"300", L"500", L"创业", L"科创", L"红利", L"黄金", L"医药", L"券商"};
    const char* fundPinyin[] = {"50", "180", "300", "500", "CY", "KC", "HL", "HJ", "YY", "QS"};
    for (int i = 0; i < 30; ++i) {
        // The first twenty funds go to market 0 as 510010 to 510200. The other ten go to market 1,
        // and as i runs on from 20 their codes are 159921 to 159930.
        const bool sh = i < 20;
        char code[8], pinyin[16];
        snprintf(code, sizeof code, "%06d", sh ? 510010 + 10 * i : 159901 + i);
        // Ten heads serve thirty funds, so each name occurs three times; only the codes tell those
        // funds apart.
        snprintf(pinyin, sizeof pinyin, "%sETF", fundPinyin[i % 10]);
        Instrument in = Blank(sh ? 0 : 1, kTypeFund, 3, code, std::wstring(fundHeads[i % 10]) + L"ETF", pinyin);
        in.limit = 0.10;
        in.level = std::round((0.8 + 4.0 * r.Uniform()) * 1000.0);
        in.swing = 0.6;
        in.minuteVolume = 100 * (int64_t)(500 + r.Below(5000));
        all_.push_back(in);
    }
    for (int i = 0; i < 12; ++i) {
        char code[8], pinyin[16];
        snprintf(code, sizeof code, "%06d", 19601 + 3 * i);
        wchar_t name[16];
        // Four issues a year, three months apart: i = 5 gives year 20 + 1 = 21 and month 1 + 1 * 3
        // = 4, so the name ends in 2104. The pinyin below must use the same numbers.
        swprintf(name, 16, L"国债%02d%02d", 20 + i / 4, 1 + (i % 4) * 3);
        snprintf(pinyin, sizeof pinyin, "GZ%02d%02d", 20 + i / 4, 1 + (i % 4) * 3);
        Instrument in = Blank(0, kTypeBond, 3, code, name, pinyin);
        in.level = std::round((99.0 + 4.0 * r.Uniform()) * 1000.0);
        in.swing = 0.08;
        in.minuteVolume = 10 * (int64_t)(20 + r.Below(200));
        all_.push_back(in);
    }
}

void Universe::AddFutures() {
    Random r(Mix(seed_, 3));
    for (const Product& p : kProducts) {
        // Each product gets 24 monthly contracts, January 2026 to December 2027.
        for (int year = 26; year <= 27; ++year) {
            for (int m = 0; m < 12; ++m) {
                char code[16], pinyin[24], code2[16];
                snprintf(code, sizeof code, "%s%02d%s", p.code, year, kMonths[m]);
                snprintf(pinyin, sizeof pinyin, "%s%02d%s", p.pinyin, year, kMonths[m]);
                // The type follows from the market, which works because the futures markets 2 to 6
                // and their types are numbered in the same order.
                Instrument in = Blank(p.market, (uint8_t)(kTypeIndexFutures + p.market - 2), p.decimals, code,
                                      std::wstring(p.name) + std::to_wstring(year * 100 + m + 1), pinyin);
                // The exchange's own spelling travels as the second code.
                for (size_t i = 0; code[i]; ++i) code2[i] = (char)tolower((unsigned char)code[i]), code2[i + 1] = 0;
                Copy(in.code2, sizeof in.code2, code2);
                Copy(in.productCode, sizeof in.productCode, p.code);
                in.contractKind = 2;
                in.flag23 = p.bond;
                in.tick = p.tick;
                in.multiplier = p.multiplier;
                // Third Friday-ish of the month: the 15th, moved to a trade date.
                in.expiry = TradeDateOnOrBefore((2000 + year) * 10000 + (m + 1) * 100 + 15);
                // Later contracts cost 0.4 % more per month, counted from January 2026.
                const double contango = 1.0 + 0.004 * ((year - 26) * 12 + m);
                // Scales to integer units and rounds to a whole number of ticks. For IF2606: 3950
                // * 10 * 1.02 = 40290, which is 20145 ticks of 2.
                in.level = std::round(p.level * Pow10(p.decimals) * contango / p.tick) * p.tick;
                in.swing = p.bond ? 0.05 : 0.5;
                in.limit = p.bond ? 0.02 : 0.07;
                in.minuteVolume = (int64_t)(30 + r.Below(400));
                in.openInterest = (int32_t)(20000 + r.Below(180000));
                all_.push_back(in);
            }
        }
    }
}

// Nothing is drawn at random here, so the levels of the metals are the same for every seed; only
// the seed that Finish assigns differs.
void Universe::AddPreciousMetals() {
    for (const Metal& m : kMetals) {
        Instrument in = Blank(m.market, (uint8_t)(kTypeSpotExchange + m.market - 7), m.decimals, m.code, m.name,
                              m.pinyin);
        PutQuotation(m, &in);
        in.multiplier = m.multiplier;
        in.level = std::round(m.level * Pow10(m.decimals));
        in.swing = 0.45;
        // Only market 7 has a daily limit; 0 leaves the others without one.
        in.limit = m.market == 7 ? 0.07 : 0.0;
        in.minuteVolume = m.market == 7 ? 60 : 40;
        in.openInterest = m.market == 7 ? 120000 : 0;
        all_.push_back(in);
    }
}

void Universe::Finish() {
    // The order is by market, then by bytes of the code, so upper-case letters come before
    // lower-case ones. Market lists filled in this order are themselves ascending by code.
    std::stable_sort(all_.begin(), all_.end(), [](const Instrument& a, const Instrument& b) {
        return a.market != b.market ? a.market < b.market : strcmp(a.code, b.code) < 0;
    });
    for (uint32_t i = 0; i < all_.size(); ++i) {
        Instrument& in = all_[i];
        auto& members = markets_[in.market];
        in.listPos = (uint16_t)members.size();
        members.push_back(i);
        // The seed depends on market and code, not on the position, so adding an instrument leaves
        // the seeds of the others alone. std::hash may differ between standard libraries, so the
        // generated data repeats only with the same one.
        in.seed = (uint32_t)Mix(seed_, in.market, std::hash<std::string>()(in.code));
        ToAnsi(in.name, in.nameAnsi, sizeof in.nameAnsi);
        char key[24];
        // The market is padded to two digits and the format has to match the one in Find, or no
        // lookup would succeed.
        snprintf(key, sizeof key, "%02d|%s", in.market, in.code);
        sortedKeys_.emplace_back(key, (int)i);
    }
    std::sort(sortedKeys_.begin(), sortedKeys_.end());
}

// Roughly a third of the stocks had ex-right days: cash dividends, bonus shares, transfers.
// Each event's forward step keeps the forward-adjusted series continuous (see pricepath.h).
void Universe::AddEvents() {
    const auto& dates = TradeDates();
    // Events are placed by index into the trade dates, so the end of the history is needed as an
    // index too.
    const int lastIndex = TradeDayIndex(kHistoryLastDate);
    for (Instrument& in : all_) {
        if (in.type != kTypeStock) continue;
        Random r(Mix(in.seed, 7));
        if (r.Below(3) != 0) continue;
        const int count = 1 + (int)r.Below(4);
        std::vector<int> days;
        // Days lie between index 40 and lastIndex - 21, which leaves trade days with bars before
        // the first event and after the last.
        for (int i = 0; i < count; ++i) days.push_back(40 + (int)r.Below((uint32_t)(lastIndex - 60)));
        std::sort(days.begin(), days.end());
        // Two draws may hit the same day. Dropping the repeat leaves strictly ascending dates, and
        // possibly fewer events than count.
        days.erase(std::unique(days.begin(), days.end()), days.end());
        for (int day : days) {
            ExRight e{};
            e.date = dates[(size_t)day];
            // Kind 0 pays cash only, 1 gives bonus shares only, 2 cash and a transfer, 3 cash and
            // bonus shares. Every event therefore changes the price in some way.
            const uint32_t kind = r.Below(4);
            if (kind != 1) e.cash = std::round((0.2 + 1.5 * r.Uniform()) * 100.0) / 100.0;
            if (kind == 1 || kind == 3) e.bonus = (1 + r.Below(5)) / 10.0;
            if (kind == 2) e.transfer = (2 + r.Below(9)) / 10.0;
            in.events.push_back(e);
        }
        // Called once the list is complete and in date order; the loop above sets only the date
        // and the amounts, not the forward step.
        ResolveExRights(in);
    }
}

void Universe::AddComponents() {
    Random r(Mix(seed_, 5));
    // All calls share the stream r, so the order of the picks below decides which stocks each
    // index gets.
    auto pick = [&](const char* index, int indexMarket, std::vector<std::pair<int, int>> from) {
        Component c{index, indexMarket, {}};
        for (auto [market, count] : from) {
            // A fresh list of the market's stocks; drawn entries are erased from it, so no stock
            // enters an index twice. If count exceeds the number of stocks, all of them are taken.
            std::vector<uint32_t> stocks;
            for (uint32_t i : markets_[(size_t)market])
                if (all_[i].type == kTypeStock) stocks.push_back(i);
            for (int k = 0; k < count && !stocks.empty(); ++k) {
                const size_t at = r.Below((uint32_t)stocks.size());
                c.members.emplace_back(stocks[at], 0.0);
                stocks.erase(stocks.begin() + (ptrdiff_t)at);
            }
        }
        double total = 0;
        // Assigns each raw weight and adds it up in one step; the total must be complete before
        // the next loop can scale.
        for (auto& m : c.members) total += (m.second = 0.2 + r.Uniform());
        // Turns raw weights into percent with four decimals: 0.7 of a total of 35 becomes 2.0.
        // Because each is rounded on its own, the sum is only close to 100.
        for (auto& m : c.members) m.second = std::round(m.second * 100.0 / total * 10000.0) / 10000.0;
        // Orders by position in the universe; positions are unique here, so the weights never
        // decide.
        std::sort(c.members.begin(), c.members.end());
        components_.push_back(std::move(c));
    };
    pick("000016", 0, {{0, 50}});
    pick("000010", 0, {{0, 180}});
    pick("000009", 0, {{0, 380}});
    pick("000300", 0, {{0, 150}, {1, 150}});
    pick("399300", 1, {{0, 150}, {1, 150}});
    pick("399001", 1, {{1, 500}});
    pick("399005", 1, {{1, 100}});
    pick("399006", 1, {{1, 100}});
    std::sort(components_.begin(), components_.end(),
              [](const Component& a, const Component& b) { return a.index < b.index; });
}

const std::vector<uint32_t>& Universe::Market(int market) const {
    // Static, so the reference returned for an unknown market stays valid after the call.
    static const std::vector<uint32_t> none;
    return market >= 0 && market < (int)markets_.size() ? markets_[(size_t)market] : none;
}

// Returns the position in the universe, or -1 for a null code, a market outside the served range
// or an unknown code. The code is matched with its case.
int Universe::Find(int market, const char* code) const {
    if (market < 0 || market >= kServedMarkets || !code) return -1;
    char key[24];
    snprintf(key, sizeof key, "%02d|%.15s", market, code);
    // Stored positions start at 0, so pairing the key with -1 lands exactly on its entry if there
    // is one. Otherwise the search stops at a neighbour: NOPE in market 7 lands on Pt99.95, and
    // the key comparison below rejects it.
    auto it = std::lower_bound(sortedKeys_.begin(), sortedKeys_.end(), std::make_pair(std::string(key), -1));
    return it != sortedKeys_.end() && it->first == key ? it->second : -1;
}

// The type check matters because stocks and indices share the code space: 600000 is found in
// market 0 but is a stock, so the search goes on and ends at -1.
int Universe::FindIndex(const char* code) const {
    for (int market : {0, 1}) {
        const int at = Find(market, code);
        if (at >= 0 && all_[(size_t)at].type == kTypeIndex) return at;
    }
    return -1;
}

// The pointer refers into the universe itself and is valid as long as that lives; null means that
// no members are kept for this index.
const Component* Universe::ComponentsOf(int indexMarket, const char* code) const {
    for (const Component& c : components_)
        if (c.indexMarket == indexMarket && c.index == code) return &c;
    return nullptr;
}

const Universe& SharedUniverse(uint32_t seed) {
    static std::mutex lock;
    static std::map<uint32_t, std::unique_ptr<Universe>> built;
    // The lock is held while a universe is built, so threads asking for the same seed at once wait
    // and then share the one result.
    std::lock_guard<std::mutex> guard(lock);
    // Seed 0 is mapped as in the constructor, otherwise the default universe would be built twice.
    // Entries are never removed, so returned references stay valid while the program runs.
    auto& slot = built[seed ? seed : kDefaultSeed];
    if (!slot) slot.reset(new Universe(seed));
    return *slot;
}

}  // namespace quotesim
