#include "ModuleFactory.h"

#include <cwchar>
#include <new>

#include "corvaneMinuteChart.h"

namespace {
// The chart classes come from the window library; both sides share one C++ runtime, so the
// object this program allocates is freed by the same allocator whichever module deletes it.
quorModuleWnd* MakeMinuteChart() { return new (std::nothrow) corvaneMinuteChart(); }

// Makers installed in place of the table's, by row.
quorModuleWnd* (*g_installed[kModuleClassCount])() = {};
}  // namespace

const ModuleClass kModuleClasses[kModuleClassCount] = {
    {L"@MinuteChart_corvane", &MakeMinuteChart, 0, 0},
    {L"@HistoryChart_corvane", nullptr, 0, 0},
    {L"@QUORBASICLIST", nullptr, 0, 0},
    {L"@QUORBASICMUTILLIST", nullptr, 0, 0},
};

int registerModuleWindowClasses() {
    int registered = 0;
    for (const ModuleClass& c : kModuleClasses)
        registered += uwpMyRegister(c.name, &createModuleWindow, c.defaultWidth, c.defaultHeight);
    return registered;
}

bool SetModuleMaker(const wchar_t* className, quorModuleWnd* (*make)()) {
    for (int i = 0; className && i < kModuleClassCount; ++i) {
        if (_wcsicmp(className, kModuleClasses[i].name) != 0) continue;
        g_installed[i] = make;
        return true;
    }
    return false;
}

quorModuleWnd* createModuleWindow(const wchar_t* className) {
    for (int i = 0; className && i < kModuleClassCount; ++i) {
        if (_wcsicmp(className, kModuleClasses[i].name) != 0) continue;
        quorModuleWnd* (*make)() = g_installed[i] ? g_installed[i] : kModuleClasses[i].make;
        return make ? make() : nullptr;
    }
    return nullptr;
}
