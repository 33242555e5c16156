#pragma once
// The main frame's pages and their vertical tabs. Page ids:
//   1..99       web pages (the title buttons, the service menu),
//   100         the main market-data view, whose tab is fixed,
//   1000        the keyboard-wizard page "键盘精灵",
//   1001..9999  enlarged pages "放大窗口", numbered upward; once 9999 is passed, the lowest id no
//               open page holds is used again.
// The tab bar is the skin layout "layout_mainframe_left_tabbtns": the fixed tab first, then one
// copy of the hidden template per open page, named "radio_mainframe_left_tabbtns_template_%d"
// after its page id (kept as the tab's user data too), each with its close button as a child.
// Tabs that do not fit into the bar's height are hidden; the newest page's tab comes first.
#include <windows.h>

#include <functional>
#include <string>

#include "quorguibase.h"

constexpr int kMainPageId = 100;
constexpr int kWizardPageId = 1000;
constexpr int kFirstEnlargedPageId = 1001;
constexpr int kLastPageId = 9999;

inline bool IsWebPageId(int id) { return id >= 1 && id <= 99; }
inline bool IsMarketPageId(int id) { return id >= kWizardPageId && id <= kLastPageId; }

// The title broken into short lines ("\r") for the narrow vertical tab, after trimming it and
// removing its spaces: after the first character when it begins with "*"; after the third when
// it begins with "300", "100" or "180"; otherwise after the second when it is longer than four
// characters and, counting that break, after the fifth when it is then longer than six. A break
// is only made where text follows it.
std::wstring BreakTabTitle(const std::wstring& title);

// The id for a new enlarged page: `next` (then moved on) while it is within 1001..9999,
// afterwards the lowest id in that range for which `inUse` is false; 0 when every id is taken.
int TakeEnlargedPageId(int& next, const std::function<bool(int)>& inUse);

// The tab bar of a skinned main-frame window.
class PageTabBar {
public:
    explicit PageTabBar(HWND frame) : m_frame(frame) {}

    SkinPlugin* Bar() const;
    SkinPlugin* FixedTab() const;
    // The tab of a page: the fixed tab for page 100, else the page's copy of the template; null
    // when the page has no tab.
    SkinPlugin* TabOf(int pageId) const;
    // Page id of a tab (its user data; 100 for the fixed tab).
    static int PageOf(SkinPlugin* tab);

    // A new tab for the page (a copy of the template) with its title as text and tip, put first
    // after the fixed tab and checked. Null when the skin has no template.
    SkinPlugin* AddTab(int pageId, const std::wstring& title);
    // Moves the tab directly after the fixed tab and applies the height rule.
    void MoveToFront(SkinPlugin* tab);
    // Walking from the first tab after the fixed one, tabs stay visible while their heights fit
    // into the bar's height less the fixed tab's; the rest are hidden.
    void ApplyHeightRule();
    // Checks `tab` and unchecks every other tab.
    void Check(SkinPlugin* tab);
    // The checked tab, or null.
    SkinPlugin* Checked() const;
    // Deletes the tab of the page; returns the page of the tab that should be shown instead (the
    // next visible tab, else the previous one), or 0 when there is none or the tab was not checked.
    int RemoveTab(int pageId);
    // The tab visible at a client point (the fixed one included), or null.
    SkinPlugin* TabAt(POINT client) const;
    // Every page tab (not the fixed one), in bar order.
    void ForEachPageTab(const std::function<void(SkinPlugin*)>& visit) const;
    void Redraw() const;

private:
    HWND m_frame;
};

// The tab close button inside a tab, or null.
SkinPlugin* TabCloseButton(SkinPlugin* tab);
