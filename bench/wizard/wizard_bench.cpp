// The keyboard wizard's latency per keystroke over quotesim's whole universe (every market's
// code list and master codes loaded, as after the login): the search alone, and the search with
// the popup's rows rebuilt (when a display is there). The reference is the least any search
// must do in the same run: copy the ten code lists and compare each code with the text.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "CDlgKeynav.h"
#include "SkinHelpers.h"
#include "keynav_universe.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; ::QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)frequency.QuadPart;
}

// Every prefix of the typed samples, as the box's text after each key.
std::vector<std::wstring> Keystrokes() {
    std::vector<std::wstring> keys;
    for (const wchar_t* word : {L"000001", L"pa", L"AU", L"hj", L"600", L"XAG", L"9", L"sz"})
        for (size_t n = 1; n <= wcslen(word); ++n) keys.emplace_back(word, n);
    return keys;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5))];
}

void Print(const char* name, const std::vector<double>& ms, const std::vector<double>& ref) {
    printf("%-36s p50 %8.3f ms  p99 %8.3f ms   reference p50 %8.3f ms  p99 %8.3f ms  (goal: under 16 ms)\n", name,
           Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ref, 0.5), Percentile(ref, 0.99));
}

size_t ReferenceScan(const std::wstring& text) {
    size_t hits = 0;
    std::vector<tagStockBaseIndex> list;
    for (int market : kKeynavMarketOrder) {
        const int count = _dataQuote->GetStockNumByIndex(market);
        if (count <= 0) continue;
        list.assign((size_t)count, tagStockBaseIndex{});
        if (_dataQuote->GetStockCodeList(market, list.data(), count) != 1) continue;
        for (const tagStockBaseIndex& s : list) hits += wcsstr(s.wcode, text.c_str()) != nullptr;
    }
    return hits;
}

}  // namespace

int main() {
    keynavtest::LoadUniverse();
    size_t instruments = 0;
    for (int m : kKeynavMarketOrder) instruments += (size_t)std::max(0, _dataQuote->GetStockNumByIndex(m));
    printf("universe: %zu instruments in markets 8, 7, 9, 0..6\n", instruments);

    const std::vector<std::wstring> keys = Keystrokes();
    constexpr int kRounds = 30;
    std::vector<double> search, reference;
    std::vector<KeynavResult> results;
    size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::wstring& key : keys) {
            double t0 = Now();
            KeynavSearch(KeynavSearchText(key), results);
            double t1 = Now();
            sink += ReferenceScan(KeynavSearchText(key));
            double t2 = Now();
            search.push_back((t1 - t0) * 1000);
            reference.push_back((t2 - t1) * 1000);
            sink += results.size();
        }
    }
    Print("wizard search per keystroke", search, reference);

    // With the popup: the rows deleted and rebuilt from the skin for each key.
    HSKINSTYLE style = LoadStyleW(L"fskin\\config.xml");
    SetSkinStyle(style);
    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeynavBenchHost";
    ::RegisterClassExW(&wc);
    HWND host = ::CreateWindowExW(0, L"KeynavBenchHost", L"", WS_POPUP | WS_VISIBLE, 0, 400, 1400, 400, nullptr,
                                  nullptr, nullptr, nullptr);
    if (style && host && WindowManager_Attach(style, host, L"mainframe")) {
        SkinPlugin* edit = GetPluginByName(host, L"edit_self_choose_stock");
        CDlgKeynav wizard;
        wizard.SetMainFrame(host);
        std::vector<double> popup;
        for (int round = 0; round < kRounds; ++round) {
            for (const std::wstring& key : keys) {
                edit->SetText(key.c_str());
                if (!wizard.Anchor()) wizard.SetAnchor(edit, host);
                double t0 = Now();
                if (wizard.IsOpen()) wizard.Search();
                else wizard.Open();
                ::UpdateWindow(wizard.m_hWnd);
                popup.push_back((Now() - t0) * 1000);
            }
        }
        wizard.Close();
        Print("wizard search + rows per keystroke", popup, reference);
    } else {
        printf("wizard search + rows per keystroke: skipped (no display or no skin)\n");
    }
    if (host) ::DestroyWindow(host);
    SetSkinStyle(nullptr);
    if (style) ReleaseStyle(style);
    return sink == 0 ? 1 : 0;
}
