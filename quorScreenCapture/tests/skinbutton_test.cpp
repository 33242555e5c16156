// CxSkinButton: which bitmap it shows in which state, check and radio modes, its tooltip, and
// what a real mouse does to it.
#include <gtest/gtest.h>

#include "CxSkinButton.h"
#include "input.h"
#include "resource.h"
#include "testkit.h"

namespace {

// A visible parent at a known place that counts the clicks its buttons report.
class CParent : public CWnd {
public:
    int clicks = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Menu commands also arrive with a high word of 0, which equals BN_CLICKED, but with
        // lParam 0. A control passes its window handle there, so the lParam test keeps the count
        // to buttons.
        if (HIWORD(wParam) == BN_CLICKED && lParam) ++clicks;
        return CWnd::OnCommand(wParam, lParam);
    }
};

const RECT kParentPlace{100, 100, 500, 260};

// The ASSERT macros return from the function they stand in, so this must return void, and a
// failure here ends the helper but not the test that called it.
void MakeParent(CParent* parent) {
    // Topmost, so that real mouse events aimed at this place are not caught by an ordinary window
    // lying over it.
    ASSERT_TRUE(parent->CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE, kParentPlace.left,
                                 kParentPlace.top, kParentPlace.right - kParentPlace.left,
                                 kParentPlace.bottom - kParentPlace.top, nullptr, nullptr));
    parent->UpdateWindow();
}

// What the button draws now, through the same WM_DRAWITEM its parent gets when it paints.
void Render(CxSkinButton& b, testkit::DibSurface* out) {
    // An unlikely colour first, so pixels the button leaves undrawn show up as a mismatch and
    // nothing remains from an earlier state.
    out->Fill(RGB(1, 2, 3));
    b.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(out->dc()), PRF_CLIENT);
}

// Whether the surface shows the bitmap resource `id` pixel for pixel.
bool Shows(const testkit::DibSurface& surface, UINT id) {
    quor::unique_hbitmap bitmap(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap.get(), sizeof bm, &bm)) return false;
    // The resource is drawn onto the same kind of surface as the button, so any colour conversion
    // affects both sides alike and an exact comparison is fair.
    testkit::DibSurface want(bm.bmWidth, bm.bmHeight);
    quor::unique_hdc source(CreateCompatibleDC(want.dc()));
    {
        quor::select_guard use(source.get(), bitmap.get());
        BitBlt(want.dc(), 0, 0, bm.bmWidth, bm.bmHeight, source.get(), 0, 0, SRCCOPY);
    }
    // Only the bitmap's own extent is compared, so the surface must be at least that large; what
    // lies beyond it is not looked at.
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            if (surface.Pixel(x, y) != want.Pixel(x, y)) return false;
    return true;
}

void MakeCancelButton(CParent* parent, CxSkinButton* b, DWORD kind = BS_OWNERDRAW) {
    // The 10 by 10 size is only a start: SizeToNormalBitmap replaces it, and it needs SetSkin
    // before it to have a bitmap to measure.
    ASSERT_TRUE(b->Create(L"", WS_CHILD | WS_VISIBLE | kind, CRect(10, 10, 20, 20), parent, IDC_BTN_CANCEL));
    b->SetSkin(IDB_CANCEL_NORMAL, IDB_CANCEL_PRESSED, IDB_CANCEL_HOVER);
    b->SizeToNormalBitmap();
}

TEST(CxSkinButton, SizesToItsBitmapAndShowsTheBitmapOfEachState) {
    CParent parent;
    MakeParent(&parent);
    CxSkinButton b;
    MakeCancelButton(&parent, &b);
    CRect rc;
    b.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 62);
    EXPECT_EQ(rc.Height(), 30);
    EXPECT_EQ(rc.left, kParentPlace.left + 10) << "sizing keeps the place";

    testkit::DibSurface s(62, 30);
    Render(b, &s);
    EXPECT_TRUE(Shows(s, IDB_CANCEL_NORMAL));

    b.SetState(TRUE);
    Render(b, &s);
    EXPECT_TRUE(Shows(s, IDB_CANCEL_PRESSED));
    b.SetState(FALSE);

    b.SetEnabled(FALSE);
    Render(b, &s);
    EXPECT_TRUE(Shows(s, IDB_CANCEL_NORMAL)) << "disabled shows the normal bitmap";
    b.SetEnabled(TRUE);

    // The pointer over the button: hover bitmap; away again: normal.
    CRect screen;
    b.GetWindowRect(&screen);
    input::MoveTo(screen.CenterPoint().x, screen.CenterPoint().y);
    // The pointer's arrival alone is not enough: the button learns of it from a mouse message,
    // which has to be handled before the picture is taken.
    ASSERT_TRUE(testkit::PumpUntil([&] { return b.hovering(); }));
    Render(b, &s);
    EXPECT_TRUE(Shows(s, IDB_CANCEL_HOVER));
    // Still inside the parent but well off the button, which covers 110..171 by 110..139 on the
    // screen.
    input::MoveTo(kParentPlace.right - 5, kParentPlace.bottom - 5);
    ASSERT_TRUE(testkit::PumpUntil([&] { return !b.hovering(); }));
    Render(b, &s);
    EXPECT_TRUE(Shows(s, IDB_CANCEL_NORMAL));
}

TEST(CxSkinButton, WithoutBitmapsItPaintsTheFaceAndItsText) {
    CParent parent;
    MakeParent(&parent);
    CxSkinButton b;
    ASSERT_TRUE(b.Create(L"保存", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, 30), &parent, 7));
    testkit::DibSurface s(80, 30);
    Render(b, &s);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(s.Pixel(1, 1), face);
    EXPECT_EQ(s.Pixel(78, 28), face);
    // Counts pixels of exactly the text colour. Smoothed glyph edges blend and are missed, so the
    // test asks for a handful, not a number tied to one font.
    int text = 0;
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 30; ++y) text += s.Pixel(x, y) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(text, 10) << "the caption is drawn";
}

TEST(CxSkinButton, PressingAndSlidingOffSendsNoClick) {
    CParent parent;
    MakeParent(&parent);
    CxSkinButton b;
    MakeCancelButton(&parent, &b);
    CRect rc;
    b.GetWindowRect(&rc);
    const CPoint centre = rc.CenterPoint();

    input::MoveTo(centre.x, centre.y);
    input::Button(MOUSEEVENTF_LEFTDOWN, centre.x, centre.y);
    ASSERT_TRUE(testkit::PumpUntil([&] { return b.pressed(); }));
    input::MoveTo(kParentPlace.right - 5, kParentPlace.bottom - 5);
    // Waiting before the release matters: let go while still marked as pushed, the button could
    // take it for a click.
    ASSERT_TRUE(testkit::PumpUntil([&] { return !(b.GetState() & BST_PUSHED); })) << "off the button: not pushed";
    input::Button(MOUSEEVENTF_LEFTUP, kParentPlace.right - 5, kParentPlace.bottom - 5);
    ASSERT_TRUE(testkit::PumpUntil([&] { return !b.pressed(); }));
    // A click message still in the queue would be counted only once handled, so the queue is
    // emptied before a count of 0 means anything.
    testkit::PumpPending();
    EXPECT_EQ(parent.clicks, 0);
    EXPECT_FALSE(b.GetState() & BST_PUSHED);

    input::Click(centre.x, centre.y);
    EXPECT_TRUE(testkit::PumpUntil([&] { return parent.clicks == 1; })) << "a plain click still clicks";
}

TEST(CxSkinButton, CheckBoxAndRadioModes) {
    CParent parent;
    MakeParent(&parent);
    CxSkinButton check;
    MakeCancelButton(&parent, &check, BS_AUTOCHECKBOX);
    // BS_OWNERDRAW takes the place of the check box type in the style bits, so the style no longer
    // tells the mode; the toggling below shows that the button remembers it elsewhere.
    EXPECT_EQ(check.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW)) << "drawn by itself in any mode";
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    CRect rc;
    check.GetWindowRect(&rc);
    input::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    ASSERT_TRUE(testkit::PumpUntil([&] { return parent.clicks == 1; }));
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    testkit::DibSurface s(62, 30);
    Render(check, &s);
    EXPECT_TRUE(Shows(s, IDB_CANCEL_PRESSED)) << "checked looks pressed";
    // Sent straight to the button, so it is handled before the next line without pumping. The
    // space key toggles on key down, and the click above left the box checked.
    check.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);

    // A button made elsewhere (a dialog template's) and then subclassed keeps its mode.
    HWND plain = CreateWindowExW(0, L"BUTTON", L"模板", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 300, 10, 60, 20,
                                 parent.m_hWnd, reinterpret_cast<HMENU>(60), nullptr, nullptr);
    CxSkinButton fromTemplate;
    ASSERT_TRUE(fromTemplate.SubclassWindow(plain));
    EXPECT_EQ(fromTemplate.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    fromTemplate.SetCheck(BST_CHECKED);
    EXPECT_EQ(fromTemplate.GetCheck(), BST_CHECKED);

    CxSkinButton first, second, push;
    // WS_GROUP opens a group that second, created next without it, joins; the exclusion checked
    // below depends on that creation order.
    ASSERT_TRUE(first.Create(L"一", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(100, 10, 150, 30),
                             &parent, 51));
    ASSERT_TRUE(second.Create(L"二", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(160, 10, 210, 30), &parent, 52));
    first.SetCheck(BST_CHECKED);
    testkit::PumpPending();
    EXPECT_EQ(second.GetCheck(), BST_UNCHECKED);
    second.SetCheck(BST_CHECKED);
    EXPECT_TRUE(testkit::PumpUntil([&] { return first.GetCheck() == BST_UNCHECKED; })) << "one radio of a group";
    EXPECT_EQ(second.GetCheck(), BST_CHECKED);

    ASSERT_TRUE(push.Create(L"三", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(220, 10, 270, 30), &parent, 53));
    push.SetCheck(BST_CHECKED);
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED) << "a push button has no checked state";
}

TEST(CxSkinButton, TooltipInTheDarkLook) {
    CParent parent;
    MakeParent(&parent);
    CxSkinButton b;
    MakeCancelButton(&parent, &b);
    // The first SetToolTipText makes the tooltip window, so tooltip() is null until then.
    EXPECT_EQ(b.tooltip(), nullptr);
    b.SetToolTipText(L"取消截图");
    ASSERT_NE(b.tooltip(), nullptr);
    EXPECT_EQ(b.tooltip()->GetToolCount(), 1);
    EXPECT_EQ(b.tooltip()->GetText(&b), L"取消截图");
    EXPECT_EQ(b.tooltip()->SendMessage(TTM_GETTIPBKCOLOR), static_cast<LRESULT>(RGB(0x20, 0x20, 0x20)));
    EXPECT_EQ(b.tooltip()->SendMessage(TTM_GETTIPTEXTCOLOR), static_cast<LRESULT>(RGB(0xC8, 0xC8, 0xC8)));
    b.SetToolTipText(L"保存截图");
    // A new text must replace the old one; adding a second tool for the same button would raise
    // the count to 2.
    EXPECT_EQ(b.tooltip()->GetToolCount(), 1);
    EXPECT_EQ(b.tooltip()->GetText(&b), L"保存截图");
}

}  // namespace
