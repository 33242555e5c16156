#pragma once
// The chart title bar: the strip above the chart area of a content view. It switches between the
// minute and the history chart, picks the history period, the main-pane style and the indicator
// pane, offers two popup menus built from the watch list (switch to another watch-list instrument;
// add or remove overlays), toggles the instrument in the watch list, steps the history chart by a
// day, opens the drawing palette or an enlarged page, and shows the name, change and change ratio
// the chart reports. Skin window "right_chart_control_wnd".
#include <functional>
#include <string>
#include <vector>

#include "CWnd.h"
#include "quorcharttitle.h"
#include "quorguibase.h"
#include "quorrecords.h"

class CDlgChartControl : public CWnd {
public:
    enum { kControlId = 1001 };
    // homeMode 1: the bar of the main view (name and figures of the chart in the bar itself).
    explicit CDlgChartControl(int homeMode = 0) : m_homeMode(homeMode) {}

    BOOL CreateBar(CWnd* parent, UINT id = kControlId);

    void SetOwner(HWND owner) { m_owner = owner; }
    // The chart the bar's commands go to (the one on show) and the two charts of the view.
    void SetChart(HWND chart) { m_chart = chart; }
    void SetCharts(HWND minute, HWND history) { m_minuteChart = minute, m_historyChart = history; }
    HWND Chart() const { return m_chart; }
    const tagStockBaseIndex& Current() const { return m_current; }
    int HomeMode() const { return m_homeMode; }

    // Shows a short message to the user; the default is the program's prompt dialog. Tests
    // replace it to read the text instead of answering a modal box.
    std::function<void(HWND, const std::wstring&)> prompt;

    // The instruments of the menu built last, in item order (the item's user data is its index).
    const std::vector<tagStockBaseIndex>& MenuInstruments() const { return m_menu; }

    // Keys typed while the bar has the focus go on to the frame as plain keys: they disarm the
    // keyboard wizard for that key instead of opening it.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTitleInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnPeriodChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowStock(WPARAM wParam, LPARAM lParam);
    LRESULT OnWatchListChanged(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    LRESULT OnOverlayButton(SkinPlugin*, int, int);
    LRESULT OnOverlayFill(SkinPlugin*, int, int);
    LRESULT OnOverlaySize(SkinPlugin*, int, int);
    LRESULT OnOverlayChoice(SkinPlugin*, int, int);
    LRESULT OnOverlayRemoveAll(SkinPlugin*, int, int);
    LRESULT OnChangeStockButton(SkinPlugin*, int, int);
    LRESULT OnChangeStockFill(SkinPlugin*, int, int);
    LRESULT OnChangeStockSize(SkinPlugin*, int, int);
    LRESULT OnChangeStockChoice(SkinPlugin*, int, int);
    LRESULT OnMinuteType(SkinPlugin*, int, int);
    LRESULT OnHistoryType(SkinPlugin*, int, int);
    LRESULT OnPeriodButton(SkinPlugin*, int, int);
    LRESULT OnEnlarge(SkinPlugin*, int, int);
    LRESULT OnStyleButton(SkinPlugin*, int, int);
    LRESULT OnIndicatorToggle(SkinPlugin*, int, int);
    LRESULT OnStatistics(SkinPlugin*, int, int);
    LRESULT OnWatchToggle(SkinPlugin*, int, int);
    LRESULT OnDayStep(SkinPlugin*, int, int);
    LRESULT OnDrawPalette(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgChartControl> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    bool HistoryChecked() const;
    void ShowHistoryButtons(bool show);
    void UncheckPeriodButtons();
    void RefreshWatchButton();
    void TrackMenu(SkinPlugin* button, const wchar_t* popup, const wchar_t* menu);
    // The instrument of the chosen item: its index in the item's user data; null on a miss.
    const tagStockBaseIndex* ChosenInstrument(SkinPlugin* item) const;
    std::vector<tagStockBaseIndex> ChartOverlays() const;
    void Prompt(const std::wstring& text);

    HWND m_owner = nullptr;
    HWND m_chart = nullptr;
    HWND m_minuteChart = nullptr;
    HWND m_historyChart = nullptr;
    int m_homeMode = 0;
    tagStockBaseIndex m_current{};
    // The title record shown last and the price decimals it was written with: a chart sends its
    // title on every tick, and most leave it as it is.
    tagChartTitleInfo m_titleShown{};
    int m_titleDecimals = -1;   // -1: nothing shown yet
    // The title's controls, found by name once the bar's layout is made (it lives as long as the
    // bar and nothing deletes them): a look-up walks the whole layout, and a title comes per tick.
    struct TitleControls {
        SkinPlugin *name = nullptr, *spell = nullptr, *arrow = nullptr, *change = nullptr, *ratio = nullptr,
                   *layout = nullptr;
    } m_title;
    std::vector<tagStockBaseIndex> m_menu;
    int m_overlayItems = 0;
};

// Names of the watch-list button texts, shared with the tests.
constexpr const wchar_t* kWatchAddText = L"添加自选";
constexpr const wchar_t* kWatchRemoveText = L"删除自选";
