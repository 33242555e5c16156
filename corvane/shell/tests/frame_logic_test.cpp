// The rules of the main frame that need no window: how a page tab's title is broken into lines,
// which id a new enlarged page gets, what the bottom index bar shows for a snapshot, and which
// module object the factory makes for a window-class name, and where a saved frame layout is
// shown on the monitors there are.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "BottomBar.h"
#include "FramePlacement.h"
#include "ModuleFactory.h"
#include "PageTabs.h"
#include "corvaneMinuteChart.h"
#include "stand_in_views.h"

// Each row gives a title and its broken form. Spaces go first, inner ones too, so length is
// counted on what is left. A leading star or one of the three prefixes then outranks the length
// rule: the nine characters of 300沪深指数成份 get one break, not two. The prefix is matched as
// characters, not as a number, so 3001ABCDE splits inside its digits. Six and seven characters
// both break after the second and fourth title characters; "the fifth" counts the first \r as
// well.
TEST(TabTitle, IsTrimmedAndBrokenForTheNarrowTab) {
    struct Case {
        const wchar_t* title;
        const wchar_t* broken;
    } cases[] = {
        {L"黄金", L"黄金"},
        {L"上证指数", L"上证指数"},                      // four characters: no break
        {L" 上 证指数 ", L"上证指数"},                    // spaces do not count
        {L"上海黄金T", L"上海\r黄金T"},                   // five: one break after the second
        {L"上海黄金现货", L"上海\r黄金\r现货"},            // six: the second break after the fifth
        {L"ABCDEFG", L"AB\rCD\rEFG"},                    // seven: after the second and the fourth
        {L"*自选股列表", L"*\r自选股列表"},                // a star: after the first only
        {L"300沪深指数成份", L"300\r沪深指数成份"},         // the three prefixes: after the third only
        {L"100ABCDEFG", L"100\rABCDEFG"},
        {L"180成份股票", L"180\r成份股票"},
        {L"3001ABCDE", L"300\r1ABCDE"},
        {L"*", L"*"},                                    // nothing follows: no break
        {L"300", L"300"},
        {L"", L""},
        {L"   ", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(BreakTabTitle(c.title), c.broken) << testing::PrintToString(std::wstring(c.title));
}

// TakeEnlargedPageId takes the counter by reference and moves it on, and asks the predicate which
// ids are open. It has two phases: counting up to kLastPageId, then searching for a free id.
TEST(EnlargedPageIds, CountUpThenReuseWhatWasClosed) {
    std::set<int> open;
    // Captured by reference, so the ids inserted and erased below are seen by later calls.
    auto inUse = [&open](int id) { return open.count(id) != 0; };
    int next = kFirstEnlargedPageId;
    EXPECT_EQ(TakeEnlargedPageId(next, inUse), 1001);
    EXPECT_EQ(TakeEnlargedPageId(next, inUse), 1002);
    // Nothing was put into the open set, yet 1001 was not handed out twice: while counting up, the
    // counter alone decides.
    EXPECT_EQ(next, 1003);

    // Past 9999 the ids of closed pages are used again, lowest first, never an open one.
    next = kLastPageId;
    EXPECT_EQ(TakeEnlargedPageId(next, inUse), 9999);
    // Fills the whole range 1001 to 9999, so that the two ids erased next are the only free ones.
    for (int id = kFirstEnlargedPageId; id <= kLastPageId; ++id) open.insert(id);
    open.erase(4321);
    open.erase(5000);
    EXPECT_EQ(TakeEnlargedPageId(next, inUse), 4321);
    // The caller records the id as open; without this insert the next call would find 4321 free
    // again.
    open.insert(4321);
    EXPECT_EQ(TakeEnlargedPageId(next, inUse), 5000);
    open.insert(5000);
    EXPECT_EQ(TakeEnlargedPageId(next, inUse), 0) << "every id taken: no page";
    // The counter has to stay past the last id, as that is what keeps later calls searching for a
    // free id instead of counting.
    EXPECT_GT(next, kLastPageId) << "never wraps into ids that may be open";
}

namespace {
// The number of decimals sits in the key from bit 16 upwards; the cell formatter reads its price
// scale from there.
tagStockBaseIndex Record(const wchar_t* name, int decimals) {
    tagStockBaseIndex r = {};
    r.key = (uint64_t)decimals << 16;
    wcsncpy(r.wname, name, 20);
    return r;
}
// Prices are whole numbers scaled by the record's decimals: 10250 with two decimals is 102.50.
tagMARKETDATABase Snapshot(int32_t last, int32_t preClose) {
    tagMARKETDATABase s = {};
    s.last = last;
    s.preClose = preClose;
    return s;
}
}  // namespace

// The texts have two decimals whatever the scale, but the direction comes from the unrounded
// numbers: 1001 against 1000 with three decimals shows 1.00 and +0.00, yet counts as up. For 3650
// against 3600 the change is 50, and 50 / 3600 gives +1.39%. A last price of 0 is replaced by the
// previous close, and a previous close of 0 gives +0.00% instead of a division.
TEST(BottomBarCell, ShowsPriceChangeAndPercentInTheirColours) {
    struct Case {
        const char* what;
        int decimals;
        int32_t last, preClose;
        const wchar_t *price, *change, *percent;
        int direction;
    } cases[] = {
        {"up", 2, 10250, 10000, L"102.50", L"+2.50", L"+2.50%", 1},
        {"down", 2, 9900, 10000, L"99.00", L"-1.00", L"-1.00%", -1},
        {"unchanged", 2, 10000, 10000, L"100.00", L"0.00", L"+0.00%", 0},
        {"no trade yet: the previous close", 2, 0, 10000, L"100.00", L"0.00", L"+0.00%", 0},
        {"one unit up", 3, 1001, 1000, L"1.00", L"+0.00", L"+0.10%", 1},
        {"no decimals", 0, 3650, 3600, L"3650.00", L"+50.00", L"+1.39%", 1},
        {"no previous close to divide by", 2, 500, 0, L"5.00", L"+5.00", L"+0.00%", 1},
        {"all decimals", 7, 123456789, 123456789, L"12.35", L"0.00", L"+0.00%", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BottomCellText t = FormatBottomCell(Record(L"白银延期", c.decimals), Snapshot(c.last, c.preClose));
        EXPECT_EQ(t.name, L"白银延期");
        EXPECT_EQ(t.price, c.price);
        EXPECT_EQ(t.change, c.change);
        EXPECT_EQ(t.percent, c.percent);
        EXPECT_EQ(t.direction, c.direction);
    }
}

TEST(ModuleFactory, MakesTheModuleOfEachClassIgnoringCase) {
    // The makers are kept for the whole process, so they are set here rather than relied on from
    // another test.
    installStandInViews();
    struct Case {
        const wchar_t* name;
        bool minuteChart;
        const wchar_t* placeholder;   // null: no placeholder
    } cases[] = {
        {L"@MinuteChart_corvane", true, nullptr},
        {L"@minutechart_CORVANE", true, nullptr},
        {L"@HistoryChart_corvane", false, L"日线图"},
        {L"@quorbasiclist", false, L"行情列表"},
        {L"@QUORBASICMUTILLIST", false, L"多市场行情列表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        // The factory returns a bare pointer that the caller owns.
        std::unique_ptr<quorModuleWnd> module(createModuleWindow(c.name));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(dynamic_cast<corvaneMinuteChart*>(module.get()) != nullptr, c.minuteChart);
        auto* placeholder = dynamic_cast<PlaceholderModule*>(module.get());
        EXPECT_EQ(placeholder != nullptr, c.placeholder != nullptr);
        if (placeholder) {
            EXPECT_STREQ(placeholder->caption(), c.placeholder);
        }
    }
    // A name must match as a whole, apart from case: one character more or a missing suffix gives
    // null, not a default module.
    for (const wchar_t* unknown : {L"@QUORBASICLIST2", L"@MinuteChart", L"", L"corvaneWnd"})
        EXPECT_EQ(createModuleWindow(unknown), nullptr) << testing::PrintToString(std::wstring(unknown));
    EXPECT_EQ(createModuleWindow(nullptr), nullptr);
}

TEST(ModuleFactory, RegistersTheFourClassesWithTheWindowLibrary) {
    EXPECT_EQ(registerModuleWindowClasses(), kModuleClassCount);
    for (const ModuleClass& c : kModuleClasses) {
        // GetClassInfoExW needs the structure's size filled in before the call.
        WNDCLASSEXW wc = {sizeof wc};
        // The library registers the classes for the program's own instance.
        EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), c.name, &wc)) << testing::PrintToString(std::wstring(c.name));
        // Starting from -1 shows that the call really writes both zeros.
        long width = -1, height = -1;
        uwpGetDefaultWH(c.name, width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
}

namespace {
// A type of its own, so that dynamic_cast can tell this maker's module from a placeholder.
class InstalledList : public quorModuleWnd {};
quorModuleWnd* MakeInstalledList() { return new InstalledList; }
}  // namespace

TEST(ModuleFactory, TheViewsInstallTheirOwnMakers) {
    installStandInViews();
    // Installed under a lower-case name and created below under an upper-case one: both sides
    // ignore case.
    ASSERT_TRUE(SetModuleMaker(L"@quorbasiclist", &MakeInstalledList));
    std::unique_ptr<quorModuleWnd> list(createModuleWindow(L"@QUORBASICLIST"));
    EXPECT_NE(dynamic_cast<InstalledList*>(list.get()), nullptr);
    std::unique_ptr<quorModuleWnd> other(createModuleWindow(L"@QUORBASICMUTILLIST"));
    EXPECT_NE(dynamic_cast<PlaceholderModule*>(other.get()), nullptr) << "only that class";
    EXPECT_FALSE(SetModuleMaker(L"@SomethingElse", &MakeInstalledList));
    // Without a maker the views' classes make nothing; the minute chart is the library's own.
    for (const wchar_t* name : {L"@HistoryChart_corvane", L"@QUORBASICLIST", L"@QUORBASICMUTILLIST"}) {
        // A null maker is accepted for a known class and removes its maker, whereas an unknown
        // class is refused with false.
        ASSERT_TRUE(SetModuleMaker(name, nullptr));
        EXPECT_EQ(createModuleWindow(name), nullptr) << testing::PrintToString(std::wstring(name));
    }
    std::unique_ptr<quorModuleWnd> chart(createModuleWindow(L"@MinuteChart_corvane"));
    EXPECT_NE(dynamic_cast<corvaneMinuteChart*>(chart.get()), nullptr);
    installStandInViews();
}

// The size is kept where it fits and only the position moves. The far-off 900 by 600 rectangle
// ends at the right monitor's corner: 3200 - 900 = 2300 and 1040 - 600 = 440. The one over both
// covers 280 columns of the left monitor and 720 of the right, so it moves to 1280. A side longer
// than the area is cut to it.
TEST(FramePlacement, ASavedRectangleIsFittedOntoAMonitor) {
    const RECT left = {0, 0, 1280, 1000}, right = {1280, 0, 3200, 1040};
    struct Case {
        const char* what;
        RECT saved;
        std::vector<RECT> areas;
        RECT want;
    } cases[] = {
        {"wholly on a monitor: kept", {100, 80, 1000, 700}, {left}, {100, 80, 1000, 700}},
        {"on the second monitor: kept", {1500, 100, 2500, 900}, {left, right}, {1500, 100, 2500, 900}},
        {"far off every screen: onto the nearest", {5000, 4000, 5900, 4600}, {left, right}, {2300, 440, 3200, 1040}},
        {"above and left of the screen", {-3000, -2000, -2100, -1400}, {left}, {0, 0, 900, 600}},
        {"half off the right edge: pulled in", {900, 100, 1800, 700}, {left}, {380, 100, 1280, 700}},
        {"over both: onto the one it covers most", {1000, 100, 2000, 700}, {left, right}, {1280, 100, 2280, 700}},
        {"larger than the screen: cut to it", {-50, -50, 1500, 1200}, {left}, {0, 0, 1280, 1000}},
        {"a screen that got smaller", {700, 500, 1900, 1300}, {RECT{0, 0, 1024, 728}}, {0, 0, 1024, 728}},
        {"no monitor known: as it is", {5000, 4000, 5900, 4600}, {}, {5000, 4000, 5900, 4600}},
    };
    for (const Case& c : cases) {
        const RECT got = FitOnWorkAreas(c.saved, c.areas);
        EXPECT_TRUE(EqualRect(&got, &c.want)) << c.what << ": " << got.left << "," << got.top << "," << got.right << ","
                                              << got.bottom;
    }
}

TEST(FramePlacement, IsReadOnlyWhenWholeAndSane) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // A full path, because the Windows profile functions look for a bare file name in the Windows
    // folder; the process id keeps parallel runs apart.
    const std::wstring file = std::wstring(folder) + L"corvane_frame_placement_" + std::to_wstring(GetCurrentProcessId()) + L".conf";
    FramePlacement written;
    // A negative left edge is valid, since a monitor may lie to the left of the primary one.
    written.normal = RECT{-120, 40, 900, 700};
    written.maximized = true;
    ASSERT_TRUE(WriteFramePlacement(file.c_str(), written));
    FramePlacement read;
    ASSERT_TRUE(ReadFramePlacement(file.c_str(), &read));
    EXPECT_TRUE(EqualRect(&read.normal, &written.normal));
    EXPECT_TRUE(read.maximized);

    // With left at -120 and top at 40, a right of -200 is inverted, a right of -100 leaves a width
    // of 20 and a bottom of 50 a height of 10. The other rows are a missing key, text that is not
    // wholly a number, and a number too large for 32 bits.
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
    } damaged[] = {
        {L"left", nullptr},          {L"maximized", nullptr},   {L"top", L"abc"},  {L"right", L"900px"},
        {L"right", L"-200"},         {L"bottom", L"50"},        {L"right", L"-100"},   // narrower than a frame
        {L"bottom", L"99999999999"},
    };
    for (const Case& c : damaged) {
        // Writes the good file again, so that each case has exactly one damaged key.
        ASSERT_TRUE(WriteFramePlacement(file.c_str(), written));
        // A null value deletes the key, which makes the "missing" cases.
        WritePrivateProfileStringW(L"mainframe", c.key, c.value, file.c_str());
        FramePlacement none;
        EXPECT_FALSE(ReadFramePlacement(file.c_str(), &none)) << (c.key) << "=" << (c.value ? "value" : "missing");
    }
    FramePlacement none;
    EXPECT_FALSE(ReadFramePlacement(L"", &none));
    DeleteFileW(file.c_str());
}
