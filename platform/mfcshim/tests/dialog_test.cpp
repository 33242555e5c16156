#include <gtest/gtest.h>

#include <cstring>

#include "CDataExchange.h"
#include "test_print.h"
#include "CDialog.h"
#include "CTreeCtrl.h"
#include "test_resource.h"
#include "testkit.h"

namespace {

class CValuesDlg : public CDialog {
public:
    CValuesDlg() : CDialog(IDD_VALUES) {}
    CString m_name;
    int m_count = 0;
    bool initialised = false;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        initialised = true;
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
    }
};

using testkit::TimerScript;

CString Text(HWND dlg, int id) {
    wchar_t buf[256] = {};
    GetDlgItemTextW(dlg, id, buf, 256);
    return CString(buf);
}

TEST(CDialog, ModalDialogIsFilledByDdxAndReturnsTheValues) {
    CValuesDlg dlg;
    dlg.m_name = L"黄金";
    dlg.m_count = 42;
    CString shownName, shownCount;
    TimerScript script([&] {
        HWND h = dlg.m_hWnd;
        shownName = Text(h, IDC_NAME);
        shownCount = Text(h, IDC_COUNT);
        SetDlgItemTextW(h, IDC_NAME, L"白银T+D");
        SetDlgItemTextW(h, IDC_COUNT, L" -7 ");
        PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDOK)));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(shownName, L"黄金");
    EXPECT_EQ(shownCount, L"42");
    EXPECT_EQ(dlg.m_name, L"白银T+D");
    EXPECT_EQ(dlg.m_count, -7);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the dialog window is gone after DoModal";
}

TEST(CDialog, InvalidNumberKeepsTheDialogOpen) {
    struct Case {
        const wchar_t* text;
    } cases[] = {{L"abc"}, {L"12x"}, {L""}, {L"99999999999"}, {L"-"}};
    for (const Case& c : cases) {
        CValuesDlg dlg;
        dlg.m_count = 5;
        bool stillOpen = false;
        TimerScript script([&] {
            HWND h = dlg.m_hWnd;
            SetDlgItemTextW(h, IDC_COUNT, c.text);
            SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            stillOpen = IsWindow(h) && IsWindowVisible(h);
            SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << CStringA(CString(c.text)).GetString();
        EXPECT_TRUE(stillOpen) << CStringA(CString(c.text)).GetString();
        EXPECT_EQ(dlg.m_count, 5) << "a failed exchange leaves the number alone";
    }
}

TEST(CDialog, EnterInAnEditBoxChoosesTheDefaultButton) {
    CValuesDlg dlg;
    dlg.m_name = L"x";
    TimerScript script([&] {
        HWND edit = GetDlgItem(dlg.m_hWnd, IDC_NAME);
        SetWindowTextW(edit, L"typed");
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, L"typed");
}

TEST(CDialog, QuitEndsTheModalLoopAndIsPostedAgain) {
    CValuesDlg dlg;
    TimerScript script([] { PostQuitMessage(3); });
    EXPECT_EQ(dlg.DoModal(), -1);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the outer loop still gets WM_QUIT";
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(CDialog, MissingTemplateFailsCleanly) {
    CDialog dlg(IDD_MISSING);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(IDD_MISSING));
}

TEST(CDialog, ModelessDialogLivesUntilDestroyed) {
    CValuesDlg dlg;
    dlg.m_name = L"行情";
    ASSERT_TRUE(dlg.Create(IDD_VALUES));
    ASSERT_NE(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(Text(dlg.m_hWnd, IDC_NAME), L"行情");
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    dlg.ShowWindow(SW_SHOWNA);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindow(dlg.m_hWnd)) << "ending a modeless dialog hides it";
    EXPECT_FALSE(dlg.IsWindowVisible());
    HWND h = dlg.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// The filter dialog's shape: a tree of check-box items bound by DDX_Control.
class CFilterDlg : public CDialog {
public:
    CFilterDlg() : CDialog(IDD_FILTER) {}
    CTreeCtrl tree;
    int clicks = 0;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_TREE, tree); }
protected:
    afx_msg void OnTreeClick(NMHDR*, LRESULT* result) {
        ++clicks;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFilterDlg, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_TREE, &CFilterDlg::OnTreeClick)
END_MESSAGE_MAP()

TEST(CDialog, TreeWithCheckBoxesFromTheTemplate) {
    CFilterDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FILTER));
    ASSERT_NE(dlg.tree.m_hWnd, nullptr) << "DDX_Control bound the tree";
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.tree.m_hWnd), &dlg.tree);
    HTREEITEM all = dlg.tree.InsertItem(L"");
    HTREEITEM a = dlg.tree.InsertItem(L"A");
    HTREEITEM b = dlg.tree.InsertItem(L"白银");
    dlg.tree.SetItemData(b, 2);
    EXPECT_EQ(dlg.tree.GetCount(), 3u);
    EXPECT_EQ(dlg.tree.GetRootItem(), all);
    EXPECT_EQ(dlg.tree.GetNextSiblingItem(all), a);
    EXPECT_EQ(dlg.tree.GetItemText(b), L"白银");
    EXPECT_EQ(dlg.tree.GetItemData(b), 2u);
    EXPECT_FALSE(dlg.tree.GetCheck(a));
    EXPECT_TRUE(dlg.tree.SetCheck(a, TRUE));
    EXPECT_TRUE(dlg.tree.GetCheck(a));
    EXPECT_FALSE(dlg.tree.GetCheck(b));
    dlg.tree.SetCheck(a, FALSE);
    EXPECT_FALSE(dlg.tree.GetCheck(a));

    // The check box sits left of the item's text: a click there is a click on the box.
    RECT text{};
    memcpy(&text, &a, sizeof(a));   // TVM_GETITEMRECT takes the item in the rectangle
    ASSERT_TRUE(dlg.tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)));
    UINT flags = 0;
    EXPECT_EQ(dlg.tree.HitTest(CPoint(text.left - 4, (text.top + text.bottom) / 2), &flags), a);
    EXPECT_TRUE(flags & TVHT_ONITEMSTATEICON);
    EXPECT_EQ(dlg.tree.HitTest(CPoint(text.left + 2, (text.top + text.bottom) / 2), &flags), a);
    EXPECT_FALSE(flags & TVHT_ONITEMSTATEICON);

    NMHDR nm{dlg.tree.m_hWnd, IDC_TREE, static_cast<UINT>(NM_CLICK)};
    dlg.SendMessage(WM_NOTIFY, IDC_TREE, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(dlg.clicks, 1);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.tree.m_hWnd, nullptr) << "the control object is unbound with its window";
}

}  // namespace
