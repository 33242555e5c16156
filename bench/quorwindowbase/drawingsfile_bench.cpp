// Saving a chart's drawings, which happens on the user-interface thread when an instrument is
// left: 100 drawings (the most a chart keeps) written over a file that already holds 100, for
// the history and the minute chart, against replacing a file of the same bytes in the same run.
// The save should stay well under 50 ms: the window does not move while it runs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "historyfiles.h"
#include "minutefiles.h"
#include "quorcommondata.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double Time(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        f(i);
        t.push_back(Millis(start));
    }
    return Median(t);
}

std::string ReadAll(const std::wstring& path) {
    std::string out;
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    ::CloseHandle(f);
    return out;
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"corvane_drawings_bench\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"1_600000.conf", plain = folder + L"plain.conf";

    std::vector<tagStoredDrawing> drawings(100);
    for (int i = 0; i < 100; ++i) {
        tagStoredDrawing& d = drawings[(size_t)i];
        d.type = 1 + i % 20;
        d.colour = 0x00FF00u + (COLORREF)i;
        d.period = 100;
        for (int p = 0; p < 3; ++p) {
            d.position[p] = i + p;
            d.price[p] = 10.0 + i * 0.125 + p;
        }
        swprintf(d.text, 32, L"注释 %d", i);
    }
    const int kRuns = 21;
    const auto hisDateOf = [](long* date, long* time, long position, long) {
        *date = 20200101 + position;
        *time = -1;
    };
    const auto minTimeOf = [](int slot, long* date, long* seconds) {
        *date = 20260105;
        *seconds = 34200 + 60 * slot;
    };
    ::DeleteFileW(file.c_str());
    historychart::WriteHisDrawings(file, drawings, hisDateOf);
    const double history = Time(kRuns, [&](int run) {
        drawings[0].price[0] = 10.0 + run;   // a changed drawing each time
        historychart::WriteHisDrawings(file, drawings, hisDateOf);
    });
    const std::string bytes = ReadAll(file);
    const double reference = Time(kRuns, [&](int) { quorWriteFileReplacing(plain, bytes); });
    ::DeleteFileW(file.c_str());
    minutechart::WriteDrawings(file, drawings, minTimeOf);
    const double minute = Time(kRuns, [&](int run) {
        drawings[0].price[0] = 10.0 + run;
        minutechart::WriteDrawings(file, drawings, minTimeOf);
    });
    std::printf("history_drawings_save_100 %.2f ms (median of %d) reference file_replace_%zu_bytes %.2f ms ratio %.1f\n",
                history, kRuns, bytes.size(), reference, reference > 0 ? history / reference : 0.0);
    std::printf("minute_drawings_save_100 %.2f ms (median of %d) reference file_replace_%zu_bytes %.2f ms ratio %.1f\n",
                minute, kRuns, bytes.size(), reference, reference > 0 ? minute / reference : 0.0);
    ::DeleteFileW(file.c_str());
    ::DeleteFileW(plain.c_str());
    ::RemoveDirectoryW(folder.c_str());
    return 0;
}
