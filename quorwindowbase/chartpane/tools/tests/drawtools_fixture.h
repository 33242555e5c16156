#pragma once
// A chart pane window with its drawing tools, driven by mouse messages the way a user would:
// 600 x 400, default margins (plot x 60..550, y 6..386), bars 4 px wide with 2 px gaps (bar k
// centred at x 64 + 6k), one price unit per pixel (price = 386 - y). The palette state is a
// record of the test's own; the notify window records what the pane posts.
#include <windows.h>

#include <string>

#include "quorChartBase.h"
#include "quorChartDrawing.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "testkit.h"

namespace drawtest {

// Saves a picture for docs/screens as `name`.png when CORVANE_SCREENS_DIR names the folder
// (scripts/screens); otherwise nothing. False only when a save fails.
inline bool SaveDocsPicture(const testkit::DibSurface& picture, const wchar_t* name) {
    const wchar_t* folder = _wgetenv(L"CORVANE_SCREENS_DIR");
    if (!folder || !*folder) return true;
    std::wstring path = folder;
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return testkit::SavePng(picture, path + name + L".png");
}

// Makes the pane's window: a hidden popup of the given client size.
inline void OpenPane(quorChartBase& pane, int width, int height) {
    pane.CreateEx(0, nullptr, L"pane", WS_POPUP, 0, 0, width, height, nullptr, nullptr);
    pane.width = width;
    pane.height = height;
    pane.clientRect = RECT{0, 0, width, height};
}

// The tools with a text answered by the test instead of the dialog.
struct ScriptedDrawing : quorChartDrawing {
    using quorChartDrawing::quorChartDrawing;
    std::wstring answer = L"支撑位";
    bool confirm = true;
    int asked = 0;
    bool AskDrawText(HWND, wchar_t (&text)[kDrawTextChars + 1]) override {
        ++asked;
        if (!confirm) return false;
        wcsncpy(text, answer.c_str(), kDrawTextChars);
        text[kDrawTextChars] = 0;
        return text[0] != 0;
    }
};

struct PaneFixture {
    quorChartBase pane;
    ScriptedDrawing* tools = nullptr;
    testkit::RecorderWindow notify;
    quorDrawToolState palette;

    explicit PaneFixture(int kind = kPaneKindCandles, int width = 600, int height = 400) {
        OpenPane(pane, width, height);
        pane.paneKind = kind;
        pane.barWidth = 4;
        pane.barGap = 2;
        pane.valueMin = 0;
        pane.valueMax = 380;
        pane.drawingEnabled = 1;
        pane.notifyWnd = notify.hwnd();
        tools = new ScriptedDrawing(&pane);
        tools->SetDrawToolState(&palette);
        pane.SetDrawing(tools);
        palette.m_crDrawColor = 0x00FFFF;
    }

    void Arm(int type, COLORREF colour = 0x00FFFF) {
        palette.m_bDrawArmed = 1;
        palette.m_bDrawErase = 0;
        palette.m_nDrawType = type;
        palette.m_crDrawColor = colour;
    }
    void ArmErase() {
        palette.m_bDrawArmed = 1;
        palette.m_bDrawErase = 1;
    }
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
    void Down(POINT p) {
        ::SendMessageW(pane.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
        ::SendMessageW(pane.m_hWnd, WM_LBUTTONUP, 0, At(p));
    }
    void Move(POINT p, UINT flags = 0) { ::SendMessageW(pane.m_hWnd, WM_MOUSEMOVE, flags, At(p)); }
    // Paints into a surface of the pane's size (the tools rebuild their regions).
    void Paint(testkit::DibSurface& dib) { pane.DrawChart(dib.dc()); }
    void Paint() {
        testkit::DibSurface dib(pane.width, pane.height);
        Paint(dib);
    }
    // Forgets what was posted so far (queued messages included).
    void Clear() {
        testkit::PumpPending();
        notify.Clear();
    }
    size_t Posted(UINT msg) {
        testkit::PumpPending();
        return notify.Count(msg);
    }
    // The wParam values of every `msg` posted so far.
    std::vector<WPARAM> Params(UINT msg) {
        testkit::PumpPending();
        std::vector<WPARAM> out;
        for (const auto& m : notify.messages())
            if (m.msg == msg) out.push_back(m.wParam);
        return out;
    }
    tagDrawGDI* Object(int i) const { return tools->DrawGDI_GetAt(i); }
};

// Pixel of bar k's centre and of a price.
inline int BarX(int k) { return 64 + 6 * k; }
inline int PriceY(double price) { return static_cast<int>(386 - price); }

}  // namespace drawtest
