// Scroll bars: a bar bound to its list shows the list's view over its rows and scrolls it when
// the program sets its position or the user drags its thumb or presses its track; a free bar
// moves under the pointer the same way.
#include <gtest/gtest.h>

#include "quorguibase.h"
#include "skin_fixture.h"

namespace {

using skintest::HostWindow;
using skintest::TempSkin;

// 200 x 120: a list with 20-pixel rows, its bar (10 wide) and a free bar beside it.
const wchar_t kConfig[] =
    L"<skin>\n"
    L"  <style name=\"bar\" back=\"#101010\" bar=\"#808080\"/>\n"
    L"  <window name=\"w\" width=\"200\" height=\"120\">\n"
    L"    <hlayout>\n"
    L"      <list name=\"list\">\n"
    L"        <static name=\"row_\" height=\"20\" visible=\"0\"/>\n"
    L"      </list>\n"
    L"      <scrollbar name=\"bar\" width=\"10\" list=\"list\" style=\"bar\"/>\n"
    L"      <scrollbar name=\"free\" width=\"10\" min=\"0\" max=\"100\" page=\"20\" style=\"bar\"/>\n"
    L"    </hlayout>\n"
    L"  </window>\n"
    L"</skin>\n";

class BoundScrollBar : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(skin_.Load(kConfig), nullptr) << std::wstring(SkinGetLastError()).size();
        ASSERT_TRUE(WindowManager_Attach(skin_.handle(), host_.hwnd(), L"w"));
        list_ = GetPluginByName(host_.hwnd(), L"list");
        bar_ = GetPluginByName(host_.hwnd(), L"bar");
        SkinPlugin* templ = GetPluginByName(host_.hwnd(), L"row_");
        SkinPlugin* after = templ;
        for (int i = 0; i < 15; ++i) {   // 300 pixels of rows in a 120-pixel view
            after = Plugin_Clone(templ, list_, after);
            Plugin_SetVisible(after, 1);
        }
    }
    struct Range {
        int min, max, page;
        bool operator==(const Range& o) const { return min == o.min && max == o.max && page == o.page; }
    };
    Range RangeOf(SkinPlugin* bar) const {
        Range r{-1, -1, -1};
        bar->GetScrollRange(&r.min, &r.max, &r.page);
        return r;
    }
    int FirstRowTop() const { return GetPluginByName(host_.hwnd(), L"row_0")->GetRect().top; }
    int LastRowBottom() const { return list_->GetChildAt(list_->GetChildCount() - 1)->GetRect().bottom; }

    TempSkin skin_;
    HostWindow host_;
    SkinPlugin* list_ = nullptr;
    SkinPlugin* bar_ = nullptr;
};

TEST_F(BoundScrollBar, TheRangeIsTheListsRowsAndThePageItsView) {
    EXPECT_EQ(RangeOf(bar_), (Range{0, 300, 120}));
    EXPECT_EQ(bar_->GetScrollPos(), 0);
    bar_->SetScrollRange(0, 5, 1);   // the list decides
    EXPECT_EQ(RangeOf(bar_), (Range{0, 300, 120}));
    // Rows deleted: the range follows at once, and a view beyond the rows comes back.
    bar_->SetScrollPos(180);
    for (int i = 14; i >= 3; --i) Plugin_Delete(GetPluginByName(host_.hwnd(), (L"row_" + std::to_wstring(i)).c_str()));
    EXPECT_EQ(RangeOf(bar_), (Range{0, 60, 120}));
    EXPECT_EQ(bar_->GetScrollPos(), 0);
    EXPECT_EQ(FirstRowTop(), 0);
}

TEST_F(BoundScrollBar, SettingThePositionToTheEndShowsTheLastRow) {
    // The tick list's way: read the range, set the position to its end.
    int min = 0, max = 0;
    bar_->GetScrollRange(&min, &max, nullptr);
    bar_->SetScrollPos(max);
    EXPECT_EQ(bar_->GetScrollPos(), 180);
    EXPECT_EQ(LastRowBottom(), 120);
    EXPECT_EQ(FirstRowTop(), -180);
    bar_->SetScrollPos(-20);
    EXPECT_EQ(FirstRowTop(), 0);
    // Rows put back just before, with no layout since: the end is the end of those rows too.
    SkinPlugin* last = GetPluginByName(host_.hwnd(), L"row_14");
    SkinPlugin* before = last->GetPrevPlugin();
    ASSERT_TRUE(last->Unlink());
    EXPECT_EQ(RangeOf(bar_), (Range{0, 280, 120}));
    ASSERT_TRUE(last->LinkAfter(list_, before));
    bar_->SetScrollPos(100000);
    EXPECT_EQ(bar_->GetScrollPos(), 180);
    EXPECT_EQ(LastRowBottom(), 120);
}

TEST_F(BoundScrollBar, TheWheelOnTheListMovesTheBar) {
    POINT inside = {50, 60};
    ::ClientToScreen(host_.hwnd(), &inside);
    ::SendMessageW(host_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(bar_->GetScrollPos(), -FirstRowTop());
    EXPECT_GT(bar_->GetScrollPos(), 0);
}

TEST_F(BoundScrollBar, DraggingTheThumbScrollsTheList) {
    // Track 120 px, thumb 120 * 120 / 300 = 48 px: 72 px of travel for 180 px of rows.
    RECT bar = bar_->GetRect();
    const int x = (bar.left + bar.right) / 2;
    host_.Press({x, 24});
    host_.MoveTo({x, 24 + 36});   // half the travel
    EXPECT_EQ(bar_->GetScrollPos(), 90);
    EXPECT_EQ(FirstRowTop(), -90);
    host_.MoveTo({x, 500});        // far past the end: stops there
    EXPECT_EQ(bar_->GetScrollPos(), 180);
    host_.Release({x, 500});
    host_.MoveTo({x, 24});         // released: the pointer no longer moves it
    EXPECT_EQ(bar_->GetScrollPos(), 180);

    // A press on the track above the thumb moves one page (the view's height) up.
    host_.Press({x, 5});
    host_.Release({x, 5});
    EXPECT_EQ(bar_->GetScrollPos(), 60);
    EXPECT_EQ(FirstRowTop(), -60);
}

TEST_F(BoundScrollBar, TheThumbIsDrawnWhereTheViewStands) {
    bar_->SetScrollPos(90);
    RECT bar = bar_->GetRect();
    auto dib = host_.Render();
    const int x = (bar.left + bar.right) / 2;
    EXPECT_EQ(dib->Pixel(x, 36 + 1), RGB(0x80, 0x80, 0x80));    // thumb from 36 to 84
    EXPECT_EQ(dib->Pixel(x, 84 - 1), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(dib->Pixel(x, 36 - 2), RGB(0x10, 0x10, 0x10));    // track
    EXPECT_EQ(dib->Pixel(x, 84 + 2), RGB(0x10, 0x10, 0x10));
}

TEST_F(BoundScrollBar, AFreeBarMovesUnderThePointerToo) {
    SkinPlugin* free = GetPluginByName(host_.hwnd(), L"free");
    free->SetScrollPos(0);
    RECT r = free->GetRect();
    const int x = (r.left + r.right) / 2;
    // Track 120, thumb 120 * 20 / 100 = 24: 96 px of travel for 80 positions.
    host_.Press({x, 10});
    host_.MoveTo({x, 10 + 48});
    host_.Release({x, 10 + 48});
    EXPECT_EQ(free->GetScrollPos(), 40);
    EXPECT_EQ(bar_->GetScrollPos(), 0) << "the list's bar is another bar";
}

}  // namespace
