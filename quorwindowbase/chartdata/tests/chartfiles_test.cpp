// The drawings files of both charts, written and read through the one codec: each chart writes the
// bytes it has always written, and a file already on a user's disk reads back as it always has.
// The files below were written by the charts' own savers before the codec was shared.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "historyfiles.h"
#include "minutefiles.h"
#include "testkit.h"

namespace {

tagStoredDrawing Drawing(int type, int period, COLORREF colour, double p0, double p1, double p2, const wchar_t* text) {
    tagStoredDrawing d;
    d.type = type;
    d.period = period;
    d.colour = colour;
    const double prices[3] = {p0, p1, p2};
    for (int p = 0; p < 3; ++p) {
        d.position[p] = p + type % 3;
        d.price[p] = prices[p];
    }
    wcsncpy(d.text, text, kDrawTextChars);
    return d;
}

// Saved first; the second save is shorter, so it also empties a graph. The prices show the two
// charts' rules apart: 12345.678 and 0.0015 (cut toward zero or rounded), a negative one, and
// prices beyond 32 bits of thousandths. Type 25 is no drawing tool. Positions from 3 on lie beyond the
// shown series of the reading below.
const std::vector<tagStoredDrawing> kFirst = {
    Drawing(1, 5, 0x0000FF, 12345.678, 10.5, 0, L"a"),
    Drawing(25, 100, 0x00FF00, 3.25, -2.5, 1e7, L""),
    Drawing(3, 0, 0xFF0000, 0.0015, 7.125, 99.999, L"0123456789abcdefghijklmnopqrstuvwxyz"),
    Drawing(2, 1, 0x808080, 1, 2, 3, L"gone"),
};
const std::vector<tagStoredDrawing> kSecond = {kFirst[1], kFirst[2], kFirst[0]};

std::string Describe(const std::vector<tagStoredDrawing>& drawings) {
    std::string out;
    for (const tagStoredDrawing& d : drawings) {
        char line[256];
        snprintf(line, sizeof line, "t%d c%lu p%d [%.0f %.3f][%.0f %.3f][%.0f %.3f] ", d.type, (unsigned long)d.colour,
                 d.period, d.position[0], d.price[0], d.position[1], d.price[1], d.position[2], d.price[2]);
        out += line;
        for (const wchar_t* c = d.text; *c; ++c) out += (char)*c;
        out += "\n";
    }
    return out;
}

std::string FileBytes(const std::wstring& file) {
    std::string out;
    if (FILE* f = _wfopen(file.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
        fclose(f);
    }
    return out;
}

void PutFile(const std::wstring& file, const std::string& bytes) {
    FILE* f = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Shown series of the reading: slots 0..2 of the minute chart on 20260105 from 09:30, bars 0..2
// of the history chart from 20260105.
void MinuteTimeOf(int slot, long* date, long* seconds) {
    *date = 20260105;
    *seconds = 34200 + 60L * slot;
}
int MinuteSlotOf(long date, long seconds) {
    const long slot = (seconds - 34200) / 60;
    return date == 20260105 && slot >= 0 && slot < 3 ? (int)slot : -1;
}
void HistoryDateOf(long* date, long* time, long position, long period) {
    *date = 20260105 + position;
    *time = period == 5 ? 930 + position : -1;
}
// A time that is a date (the third point of some tools keeps one) places the point by it.
int HistoryPositionOf(long date, long time, long) {
    const long day = time >= 20260105 ? time : date;
    return day >= 20260105 && day < 20260108 ? (int)(day - 20260105) : -1;
}

struct ChartFile {
    const char* chart;
    std::function<void(const std::wstring&, const std::vector<tagStoredDrawing>&)> write;
    std::function<std::vector<tagStoredDrawing>(const std::wstring&)> read;
    const char* written;   // the file after saving kFirst, then kSecond
    const char* readBack;  // Describe() of reading that file
    const char* oddRead;   // Describe() of reading kOddFile
};

// A file as a user's disk may hold it: a price beyond 32 bits and one beyond the 64-bit bound, a
// negative one, a date as the third point's time, a type 0, a point on a day no longer shown,
// keys in another order and a count below the graphs present.
const char kOddFile[] =
    "[Count]\r\n"
    "count=4\r\n"
    "[graph_1]\r\n"
    "dwType=2\r\n"
    "period=5\r\n"
    "penColor=16777215\r\n"
    "startDate=20260105\r\n"
    "startTradeTime=34260\r\n"
    "startPrice=5000000000\r\n"
    "endDate=20260107\r\n"
    "endTradeTime=34320\r\n"
    "endPrice=-1\r\n"
    "extDate=20260105\r\n"
    "extTradeTime=20260107\r\n"
    "extPrice=1000000000000001\r\n"
    "text=odd\r\n"
    "[graph_2]\r\n"
    "dwType=0\r\n"
    "startDate=20260105\r\n"
    "startTradeTime=34200\r\n"
    "startPrice=1500\r\n"
    "[graph_3]\r\n"
    "penColor=1\r\n"
    "dwType=4\r\n"
    "startDate=20251231\r\n"
    "startTradeTime=34200\r\n"
    "startPrice=0\r\n"
    "endDate=20260105\r\n"
    "endTradeTime=34200\r\n"
    "endPrice=2147483647\r\n"
    "[graph_4]\r\n"
    "dwType=20\r\n"
    "startDate=20251231\r\n"
    "startTradeTime=34200\r\n"
    "startPrice=1\r\n"
    "[graph_5]\r\n"
    "dwType=1\r\n";

const ChartFile kCharts[] = {
    {"minute",
     [](const std::wstring& f, const std::vector<tagStoredDrawing>& d) { minutechart::WriteDrawings(f, d, MinuteTimeOf); },
     [](const std::wstring& f) { return minutechart::ReadDrawings(f, MinuteSlotOf); },
     "[Count]\r\n"
     "count=3\r\n"
     "[graph_1]\r\n"
     "penColor=65280\r\n"
     "dwType=25\r\n"
     "text=\r\n"
     "startDate=20260105\r\n"
     "startTradeTime=34260\r\n"
     "startPrice=3250\r\n"
     "endDate=20260105\r\n"
     "endTradeTime=34320\r\n"
     "endPrice=-2500\r\n"
     "extDate=20260105\r\n"
     "extTradeTime=34380\r\n"
     "extPrice=10000000000\r\n"
     "[graph_2]\r\n"
     "penColor=16711680\r\n"
     "dwType=3\r\n"
     "text=0123456789abcdefghijklmnopqrstu\r\n"
     "startDate=20260105\r\n"
     "startTradeTime=34200\r\n"
     "startPrice=1\r\n"
     "endDate=20260105\r\n"
     "endTradeTime=34260\r\n"
     "endPrice=7125\r\n"
     "extDate=20260105\r\n"
     "extTradeTime=34320\r\n"
     "extPrice=99999\r\n"
     "[graph_3]\r\n"
     "penColor=255\r\n"
     "dwType=1\r\n"
     "text=a\r\n"
     "startDate=20260105\r\n"
     "startTradeTime=34260\r\n"
     "startPrice=12345678\r\n"
     "endDate=20260105\r\n"
     "endTradeTime=34320\r\n"
     "endPrice=10500\r\n"
     "extDate=20260105\r\n"
     "extTradeTime=34380\r\n"
     "extPrice=0\r\n"
     "[graph_4]\r\n",
     "t3 c16711680 p0 [0 0.001][1 7.125][2 99.999] 0123456789abcdefghijklmnopqrstu\n"
     "t1 c255 p0 [1 12345.678][2 10.500][-1 0.000] a\n",
     "t2 c16777215 p5 [1 5000000.000][-1 0.000][-1 0.000] odd\n"
     "t4 c1 p0 [-1 0.000][0 2147483.647][-1 0.000] \n"},
    {"history",
     [](const std::wstring& f, const std::vector<tagStoredDrawing>& d) { historychart::WriteHisDrawings(f, d, HistoryDateOf); },
     [](const std::wstring& f) { return historychart::ReadHisDrawings(f, HistoryPositionOf, 3); },
     "[Count]\r\n"
     "count=3\r\n"
     "[graph_1]\r\n"
     "penColor=65280\r\n"
     "dwType=25\r\n"
     "period=100\r\n"
     "startDate=20260106\r\n"
     "startTradeTime=-1\r\n"
     "startPrice=3250\r\n"
     "endDate=20260107\r\n"
     "endTradeTime=-1\r\n"
     "endPrice=-2500\r\n"
     "extDate=20260108\r\n"
     "extTradeTime=-1\r\n"
     "extPrice=2147483647\r\n"
     "text=\r\n"
     "[graph_2]\r\n"
     "penColor=16711680\r\n"
     "dwType=3\r\n"
     "period=0\r\n"
     "startDate=20260105\r\n"
     "startTradeTime=-1\r\n"
     "startPrice=2\r\n"
     "endDate=20260106\r\n"
     "endTradeTime=-1\r\n"
     "endPrice=7125\r\n"
     "extDate=20260107\r\n"
     "extTradeTime=-1\r\n"
     "extPrice=99999\r\n"
     "text=0123456789abcdefghijklmnopqrstu\r\n"
     "[graph_3]\r\n"
     "penColor=255\r\n"
     "dwType=1\r\n"
     "period=5\r\n"
     "startDate=20260106\r\n"
     "startTradeTime=931\r\n"
     "startPrice=12345678\r\n"
     "endDate=20260107\r\n"
     "endTradeTime=932\r\n"
     "endPrice=10500\r\n"
     "extDate=20260108\r\n"
     "extTradeTime=933\r\n"
     "extPrice=0\r\n"
     "text=a\r\n"
     "[graph_4]\r\n",
     "t25 c65280 p100 [1 3.250][2 0.000][0 2147483.647] \n"
     "t3 c16711680 p0 [0 0.002][1 7.125][2 99.999] 0123456789abcdefghijklmnopqrstu\n"
     "t1 c255 p5 [1 12345.678][2 10.500][0 0.000] a\n",
     "t2 c16777215 p5 [0 705032.704][2 0.000][2 0.000] odd\n"
     "t0 c0 p0 [0 1.500][2 0.000][0 0.000] \n"
     "t4 c1 p0 [0 0.000][0 2147483.647][0 0.000] \n"
     "t20 c0 p0 [0 0.001][2 0.000][0 0.000] \n"},
};

TEST(DrawingsFile, EachChartWritesAndReadsItsFileAsBefore) {
    testkit::TempHome home;
    for (const ChartFile& c : kCharts) {
        SCOPED_TRACE(c.chart);
        const std::wstring file = home.path() + L"0_600000.conf";
        ::DeleteFileW(file.c_str());
        c.write(file, kFirst);
        c.write(file, kSecond);
        const std::string written = FileBytes(file);
        EXPECT_EQ(written, c.written);

        // A file already on the disk, written by the chart before the codec was shared.
        const std::wstring old = home.path() + L"1_000001.conf";
        PutFile(old, c.written);
        EXPECT_EQ(Describe(c.read(old)), c.readBack);
        PutFile(old, kOddFile);
        EXPECT_EQ(Describe(c.read(old)), c.oddRead);
    }
}

// Removing a chart's drawings leaves nothing to read back: with the old count left standing the
// K-line chart read four blank figures of type 0 here, and its next save would have kept them.
TEST(DrawingsFile, RemovedDrawingsReadBackAsNone) {
    testkit::TempHome home;
    const std::wstring file = home.path() + L"0_600000.conf";
    historychart::WriteHisDrawings(file, kFirst, HistoryDateOf);
    ASSERT_EQ(historychart::ReadHisDrawings(file, HistoryPositionOf, 3).size(), kFirst.size());
    historychart::DeleteHisDrawings(file);
    EXPECT_EQ(Describe(historychart::ReadHisDrawings(file, HistoryPositionOf, 3)), "");
    EXPECT_EQ(::GetPrivateProfileIntW(L"Count", L"count", -1, file.c_str()), 0u);
    // The file takes drawings again after the removal.
    historychart::WriteHisDrawings(file, kSecond, HistoryDateOf);
    EXPECT_EQ(historychart::ReadHisDrawings(file, HistoryPositionOf, 3).size(), kSecond.size());
}

TEST(DrawingsFile, EachChartKeepsAtMostOneHundred) {
    testkit::TempHome home;
    const std::vector<tagStoredDrawing> many(101, kFirst[0]);
    for (const ChartFile& c : kCharts) {
        SCOPED_TRACE(c.chart);
        const std::wstring file = home.path() + L"0_600000.conf";
        ::DeleteFileW(file.c_str());
        c.write(file, many);
        EXPECT_EQ(::GetPrivateProfileIntW(L"Count", L"count", -1, file.c_str()), 100u);
        EXPECT_EQ(::GetPrivateProfileIntW(L"graph_101", L"dwType", -1, file.c_str()), (UINT)-1);
        EXPECT_EQ(c.read(file).size(), 100u);
    }
}

}  // namespace
