/*
 * Maps window-class names to functions that make the module objects. Registration passes
 * createModuleWindow to the window library for every row of kModuleClasses, and that function
 * later looks the name up in the same table. A maker installed with SetModuleMaker takes
 * precedence over its row's own, and affects only objects made after the call.
 */
#include "ModuleFactory.h"

#include <cwchar>
#include <new>

#include "corvaneMinuteChart.h"
#include "unique_handle.h"

namespace {
// The chart classes come from the window library; both sides share one C++ runtime, so the
// object this program allocates is freed by the same allocator whichever module deletes it.
quorModuleWnd* MakeMinuteChart() { return new (std::nothrow) corvaneMinuteChart(); }
quorModuleWnd* MakeHistoryChart() { return new (std::nothrow) PlaceholderModule(L"日线图"); }
quorModuleWnd* MakeBasicList() { return new (std::nothrow) PlaceholderModule(L"行情列表"); }
quorModuleWnd* MakeMultiList() { return new (std::nothrow) PlaceholderModule(L"多市场行情列表"); }

// Makers installed in place of the table's, by row.
quorModuleWnd* (*g_installed[kModuleClassCount])() = {};
}  // namespace

// The row number also indexes g_installed, so a row's position ties a class to its replacement
// maker.
const ModuleClass kModuleClasses[kModuleClassCount] = {
    {L"@MinuteChart_corvane", &MakeMinuteChart, 0, 0},
    {L"@HistoryChart_corvane", &MakeHistoryChart, 0, 0},
    {L"@QUORBASICLIST", &MakeBasicList, 0, 0},
    {L"@QUORBASICMUTILLIST", &MakeMultiList, 0, 0},
};

int registerModuleWindowClasses() {
    int registered = 0;
    for (const ModuleClass& c : kModuleClasses)
        registered += uwpMyRegister(c.name, &createModuleWindow, c.defaultWidth, c.defaultHeight);
    return registered;
}

// A null name skips the loop and gives false. A null maker for a known name is accepted and brings
// the table's maker back.
bool SetModuleMaker(const wchar_t* className, quorModuleWnd* (*make)()) {
    for (int i = 0; className && i < kModuleClassCount; ++i) {
        if (_wcsicmp(className, kModuleClasses[i].name) != 0) continue;
        g_installed[i] = make;
        return true;
    }
    return false;
}

quorModuleWnd* createModuleWindow(const wchar_t* className) {
    for (int i = 0; className && i < kModuleClassCount; ++i)
        if (_wcsicmp(className, kModuleClasses[i].name) == 0) return (g_installed[i] ? g_installed[i] : kModuleClasses[i].make)();
    return nullptr;
}

void PlaceholderModule::OnPaint(HDC dc) {
    quor::unique_hbrush black(CreateSolidBrush(RGB(0, 0, 0)));
    FillRect(dc, &clientRect, black.get());
    // The negative height asks for a character height of 16 units, without internal leading.
    quor::unique_hfont font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                                        L"微软雅黑"));
    // Declared after the font, so it is destroyed first and the font is no longer selected when it
    // is deleted.
    quor::select_guard selected(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(140, 140, 140));
    RECT r = clientRect;
    const std::wstring text = std::wstring(m_caption) + L"（建设中）";
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
