/*
 * Manages a vertical strip of page tabs inside a skin layout and decides which of them fit. No tab
 * list is stored: the layout's children are the state, and tabs are found again by control name.
 * AddTab clones the template, then goes through MoveToFront, which applies the height rule, and
 * Check. RemoveTab deletes a tab, applies the same rule and suggests the page to show next;
 * switching to it is left to the caller.
 */
#include "PageTabs.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace {
const wchar_t kBar[] = L"layout_mainframe_left_tabbtns";
const wchar_t kFixedTab[] = L"radio_mainframe_left_tabbtns_index";
const wchar_t kTemplate[] = L"radio_mainframe_left_tabbtns_template_";
const wchar_t kCloseButton[] = L"btn_mainframe_left_tabbtns_template_";

std::wstring TabName(int pageId) { return kTemplate + std::to_wstring(pageId); }

int Height(SkinPlugin* c) {
    RECT r = c->GetRect();
    return r.bottom - r.top;
}
}  // namespace

std::wstring BreakTabTitle(const std::wstring& title) {
    std::wstring s;
    for (wchar_t c : title)
        if (!iswspace(c)) s += c;   // trimming is part of it: no space is kept anywhere
    auto breakAfter = [&s](size_t chars) {
        if (s.size() > chars) s.insert(chars, 1, L'\r');
    };
    if (!s.empty() && s[0] == L'*') {
        breakAfter(1);
    } else if (s.compare(0, 3, L"300") == 0 || s.compare(0, 3, L"100") == 0 || s.compare(0, 3, L"180") == 0) {
        breakAfter(3);
    } else if (s.size() > 4) {
        breakAfter(2);
        // The first break is counted: ABCDEF has seven characters by now and becomes AB\rCD\rEF,
        // while ABCDE has six and stays AB\rCDE.
        if (s.size() > 6) breakAfter(5);
    }
    return s;
}

int TakeEnlargedPageId(int& next, const std::function<bool(int)>& inUse) {
    if (next < kFirstEnlargedPageId) next = kFirstEnlargedPageId;
    // After handing out 9999, next rests at 10000, so later calls fall through to the search.
    if (next <= kLastPageId) return next++;
    // Numbering ran out: an id whose page was closed is taken again, never one that is open.
    for (int id = kFirstEnlargedPageId; id <= kLastPageId; ++id)
        if (!inUse(id)) return id;
    return 0;
}

SkinPlugin* PageTabBar::Bar() const { return GetPluginByName(m_frame, kBar); }
SkinPlugin* PageTabBar::FixedTab() const { return GetPluginByName(m_frame, kFixedTab); }

SkinPlugin* PageTabBar::TabOf(int pageId) const {
    if (pageId == kMainPageId) return FixedTab();
    return GetPluginByName(m_frame, TabName(pageId).c_str());
}

int PageTabBar::PageOf(SkinPlugin* tab) {
    if (!tab) return 0;
    const wchar_t* name = tab->GetName();
    // The fixed tab is known by its name, so its user data is not consulted.
    if (name && wcscmp(name, kFixedTab) == 0) return kMainPageId;
    return (int)tab->GetUserData();
}

SkinPlugin* PageTabBar::AddTab(int pageId, const std::wstring& title) {
    SkinPlugin* bar = Bar();
    SkinPlugin* templ = GetPluginByName(m_frame, kTemplate);
    if (!bar || !templ) return nullptr;
    SkinPlugin* tab = Plugin_Clone(templ, bar, FixedTab());
    if (!tab) return nullptr;
    const std::wstring name = TabName(pageId);
    // TabOf and ForEachPageTab find tabs by this name, so a copy that cannot take it is deleted
    // instead of staying in the bar unreachable.
    if (wcscmp(tab->GetName(), name.c_str()) != 0 && !tab->SetName(name.c_str())) {
        Plugin_Delete(tab);
        return nullptr;
    }
    tab->SetText(title.c_str());
    tab->SetTip(title.c_str());
    tab->SetUserData(pageId);
    tab->SetVisible(TRUE);
    MoveToFront(tab);
    Check(tab);
    return tab;
}

void PageTabBar::MoveToFront(SkinPlugin* tab) {
    SkinPlugin* bar = Bar();
    SkinPlugin* fixed = FixedTab();
    if (!bar || !tab || tab == fixed) return;
    // A tab already in first place is not relinked, but the height rule below still runs.
    if (tab->GetPrevPlugin() != fixed) {
        tab->Unlink();
        tab->LinkAfter(bar, fixed);
    }
    tab->SetVisible(TRUE);
    ApplyHeightRule();
}

void PageTabBar::ApplyHeightRule() {
    SkinPlugin* bar = Bar();
    SkinPlugin* fixed = FixedTab();
    if (!bar || !fixed) return;
    // Heights are those the skin gives each tab; a hidden tab is measured as the template is.
    SkinPlugin* templ = GetPluginByName(m_frame, kTemplate);
    const int barHeight = Height(bar), fixedHeight = Height(fixed);
    int used = 0;
    ForEachPageTab([&](SkinPlugin* tab) {
        // Each tab is shown and laid out before measuring, so one hidden by an earlier pass can
        // return when there is room.
        tab->SetVisible(TRUE);
        bar->Relayout();
        int h = Height(tab);
        if (h <= 0 && templ) h = Height(templ);
        used += h;
        // The sum also includes hidden tabs, so a later, shorter tab does not slip into the gap.
        // With a bar of 300, a fixed tab of 60 and tabs of 100, two fit (200 of 240) and the third
        // (300) is hidden.
        if (used > barHeight - fixedHeight) tab->SetVisible(FALSE);
    });
    bar->Relayout();
}

void PageTabBar::Check(SkinPlugin* tab) {
    // A null tab matches nothing, so it leaves every tab unchecked.
    if (SkinPlugin* fixed = FixedTab()) fixed->SetCheck(fixed == tab ? 1 : 0);
    ForEachPageTab([tab](SkinPlugin* t) { t->SetCheck(t == tab ? 1 : 0); });
}

SkinPlugin* PageTabBar::Checked() const {
    SkinPlugin* fixed = FixedTab();
    if (fixed && fixed->GetCheck()) return fixed;
    SkinPlugin* found = nullptr;
    ForEachPageTab([&found](SkinPlugin* t) {
        // The walk cannot be stopped early, so this test keeps the first match.
        if (!found && t->GetCheck()) found = t;
    });
    return found;
}

int PageTabBar::RemoveTab(int pageId) {
    SkinPlugin* tab = TabOf(pageId);
    if (!tab || tab == FixedTab()) return 0;
    // The check state and both neighbours must be read before Plugin_Delete, after which the tab
    // can no longer be asked.
    const bool wasChecked = tab->GetCheck() != 0;
    SkinPlugin* next = tab->GetNextPlugin();
    SkinPlugin* prev = tab->GetPrevPlugin();
    Plugin_Delete(tab);
    // Runs before the neighbours are tested, since the freed height may bring a hidden next tab
    // into view.
    ApplyHeightRule();
    if (!wasChecked) return 0;
    const wchar_t* name = next ? next->GetName() : nullptr;
    // The hidden template ends the bar: it is no page's tab.
    if (next && next->IsShown() && name && wcscmp(name, kTemplate) != 0) return PageOf(next);
    // This can be the fixed tab, which gives page 100.
    if (prev && prev->IsShown()) return PageOf(prev);
    return 0;
}

SkinPlugin* PageTabBar::TabAt(POINT client) const {
    SkinPlugin* bar = Bar();
    if (!bar) return nullptr;
    for (int i = 0; i < bar->GetChildCount(); ++i) {
        SkinPlugin* t = bar->GetChildAt(i);
        if (!t || !t->IsShown()) continue;
        RECT r = t->GetRect();
        if (PtInRect(&r, client)) return t;
    }
    return nullptr;
}

void PageTabBar::ForEachPageTab(const std::function<void(SkinPlugin*)>& visit) const {
    SkinPlugin* bar = Bar();
    if (!bar) return;
    // The visitor may hide tabs: take the list first.
    std::vector<SkinPlugin*> tabs;
    const size_t prefix = wcslen(kTemplate);
    for (int i = 0; i < bar->GetChildCount(); ++i) {
        SkinPlugin* t = bar->GetChildAt(i);
        const wchar_t* name = t ? t->GetName() : nullptr;
        // The bare template shares the prefix, so a name must continue past it to count as a
        // page's tab.
        if (name && wcsncmp(name, kTemplate, prefix) == 0 && name[prefix] != L'\0') tabs.push_back(t);
    }
    for (SkinPlugin* t : tabs) visit(t);
}

void PageTabBar::Redraw() const { Plugin_Redraw(Bar(), 1); }

SkinPlugin* TabCloseButton(SkinPlugin* tab) {
    for (SkinPlugin* c = tab ? tab->GetFirstChildPlugin() : nullptr; c; c = c->GetNextPlugin()) {
        const wchar_t* name = c->GetName();
        // Only the prefix is compared, so whatever follows it in the button's name does not
        // matter.
        if (name && wcsncmp(name, kCloseButton, wcslen(kCloseButton)) == 0) return c;
    }
    return nullptr;
}
