#pragma once
// A main frame for the views' tests that has nothing and does nothing: a test frame derives from
// it and gives only what the views under test ask of it.
#include "WorkspaceFrame.h"

class QuietWorkspaceFrame : public WorkspaceFrame {
public:
    HWND FrameWindow() const override { return nullptr; }
    int OpenEnlargedPage(const std::wstring&, bool, bool) override { return 0; }
    void OpenHtmlPage(const std::wstring&, int, const std::wstring&) override {}
    HWND DrawPaletteWindow() const override { return nullptr; }
    HWND PageWindow(int) const override { return nullptr; }
    int CurrentPageId() const override { return 0; }
    void SelectPage(int) override {}
    int ClosePage(int) override { return 0; }
    void AddIndependentWindow(int, HWND) override {}
    void RemoveIndependentWindow(int) override {}
};
