// Skin files: what is accepted, what is refused (with file and line, leaving nothing behind),
// look-up by name, clone naming, delete, MatchString and the event-table helper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorguibase.h"
#include "skin_fixture.h"
#include "testkit.h"

namespace {

using skintest::HostWindow;
using skintest::WriteUtf8;

// A small skin: one window with a list and a row template.
const wchar_t kGoodConfig[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<skin>\n"
    L"  <style name=\"red\" font=\"微软雅黑\" size=\"13\" text=\"#ff3232\" back=\"#000000\" back-pressed=\"#c80000\"/>\n"
    L"  <window name=\"w\" file=\"w.xml\"/>\n"
    L"</skin>\n";
// Later tests compute with the numbers in this layout. The window is 200 high and the button 24,
// so the button starts at 200 - 24 = 176, and the row named first covers 0 to 20. The window name
// has to equal the w declared in kGoodConfig, because a mismatch is itself a refused case in
// kBadCases. The row template starts hidden, so it can be cloned without taking room.
const wchar_t kGoodWindow[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<window name=\"w\" width=\"300\" height=\"200\" caption=\"20\">\n"
    L"  <list name=\"list\">\n"
    L"    <hlayout name=\"row_\" height=\"20\" visible=\"0\">\n"
    L"      <static name=\"cell\" text=\"行\" style=\"red\"/>\n"
    L"      <edit name=\"row_edit\" width=\"40\"/>\n"
    L"    </hlayout>\n"
    L"    <static name=\"first\" height=\"20\" text=\"第一行\"/>\n"
    L"  </list>\n"
    L"  <button name=\"btn_ok\" height=\"24\" text=\"确定\" style=\"red\"/>\n"
    L"</window>\n";

// GoogleTest builds a new fixture object for each test, so each test writes its skin files into a
// TempHome of its own and sees no files left by another test.
class SkinFiles : public ::testing::Test {
protected:
    // A picture of the demonstration skin, copied into the test's folder under `name`.
    void CopyDemoImage(const wchar_t* name) {
        // The source path is relative, so the tests have to run from the folder that holds
        // demo_skin. A failed ASSERT here returns only from this helper; the calling test goes on
        // and then fails at its own load.
        ASSERT_TRUE(::CopyFileW(L"demo_skin\\arrow.bmp", home_.File(name).c_str(), FALSE));
    }
    // Writes config.xml (and w.xml when given) and loads them.
    HSKINSTYLE Load(const std::wstring& config, const std::wstring& window = L"") {
        // config.xml is rewritten on each call, but w.xml is written only when text is given. An
        // earlier w.xml therefore stays on disk, which is why the loop over the bad cases deletes
        // it after each round.
        WriteUtf8(home_.File(L"config.xml"), config);
        if (!window.empty()) WriteUtf8(home_.File(L"w.xml"), window);
        // The handle belongs to the caller, who passes it to ReleaseStyle. On a refused load it is
        // null and the reason is read from SkinGetLastError.
        return LoadStyleW(home_.File(L"config.xml").c_str());
    }
    testkit::TempHome home_;
};

// One refused skin: the files to write and the piece of the error message that has to name the
// place. The expected text is searched for inside the message, so the wording around it is free.
struct BadCase {
    const char* what;
    const wchar_t* config;
    const wchar_t* window;      // w.xml, or null
    const wchar_t* where;       // expected "file(line)"
    // Where XML itself is broken, a reader may name the line where it noticed the fault or the
    // line of the last element it read whole (Wine's MSXML does the latter); either names it.
    const wchar_t* orWhere = nullptr;
};

const BadCase kBadCases[] = {
    {"end tag does not match", L"<skin>\n<window name=\"w\">\n<static name=\"s\">\n</window>\n</skin>\n", nullptr,
     L"config.xml(4)", L"config.xml(3)"},
    {"unknown element", L"<skin>\n<window name=\"w\">\n  <gauge name=\"g\"/>\n</window>\n</skin>\n", nullptr,
     L"config.xml(3)"},
    {"unknown attribute", L"<skin>\n<window name=\"w\">\n\n  <button name=\"b\" colour=\"1\"/>\n</window>\n</skin>\n",
     nullptr, L"config.xml(4)"},
    {"bad colour", L"<skin>\n<style name=\"s\" back=\"#12345\"/>\n</skin>\n", nullptr, L"config.xml(2)"},
    {"bad number", L"<skin>\n<window name=\"w\">\n<static name=\"s\" width=\"wide\"/>\n</window>\n</skin>\n", nullptr,
     L"config.xml(3)"},
    {"unknown style", L"<skin>\n<window name=\"w\">\n<static/>\n<static name=\"s\" style=\"nope\"/>\n</window>\n</skin>\n",
     nullptr, L"config.xml(4)"},
    {"style defined twice", L"<skin>\n<style name=\"s\"/>\n<style name=\"s\"/>\n</skin>\n", nullptr, L"config.xml(3)"},
    {"missing image", L"<skin>\n<style name=\"s\"/>\n<style name=\"t\" image=\"none.png\"/>\n</skin>\n", nullptr,
     L"config.xml(3)"},
    {"text content", L"<skin>\n<window name=\"w\">\n<static name=\"s\">hello</static>\n</window>\n</skin>\n", nullptr,
     L"config.xml(3)"},
    {"wrong root", L"<skins>\n</skins>\n", nullptr, L"config.xml(1)"},
    {"window file missing", L"<skin>\n\n<window name=\"w\" file=\"gone.xml\"/>\n</skin>\n", nullptr, L"gone.xml"},
    {"error inside a window file", L"<skin>\n<window name=\"w\" file=\"w.xml\"/>\n</skin>\n",
     L"<window name=\"w\">\n<hlayout>\n<radio name=\"r\" checked=\"maybe\"/>\n</hlayout>\n</window>\n", L"w.xml(3)"},
    {"window file names another window", L"<skin>\n<window name=\"w\" file=\"w.xml\"/>\n</skin>\n",
     L"<window name=\"x\">\n</window>\n", L"config.xml(2)"},
    {"control in a leaf", L"<skin>\n<window name=\"w\">\n<static name=\"s\">\n<button/>\n</static>\n</window>\n</skin>\n",
     nullptr, L"config.xml(4)"},
    {"truncated file", L"<skin>\n<window name=\"w\">\n<static name=\"s\"", nullptr, L"config.xml(3)",
     L"config.xml(2)"},
    {"image defined twice", L"<skin>\n<image name=\"i\" file=\"a.bmp\"/>\n<image name=\"i\" file=\"a.bmp\"/>\n</skin>\n",
     nullptr, L"config.xml(3)"},
    {"image without a file", L"<skin>\n\n<image name=\"i\"/>\n</skin>\n", nullptr, L"config.xml(3)"},
    {"declared image missing", L"<skin>\n<image name=\"i\" file=\"gone.png\"/>\n</skin>\n", nullptr, L"config.xml(2)"},
    {"scroll bar names no list",
     L"<skin>\n<window name=\"w\">\n<static name=\"l\"/>\n<scrollbar list=\"l\"/>\n</window>\n</skin>\n", nullptr,
     L"config.xml(4)"},
    {"list on a control that is no scroll bar",
     L"<skin>\n<window name=\"w\">\n<list name=\"l\"/>\n<static list=\"l\"/>\n</window>\n</skin>\n", nullptr,
     L"config.xml(4)"},
    {"alpha out of range", L"<skin>\n<window name=\"w\" alpha=\"256\">\n</window>\n</skin>\n", nullptr,
     L"config.xml(2)"},
};

TEST_F(SkinFiles, MalformedFilesAreRefusedWithTheirLineAndLeaveNothingBehind) {
    // Taken before the first load, so that a refused load which keeps even one half-built style,
    // window or image shows up as a higher count.
    const long before = SkinTest_LiveObjects();
    CopyDemoImage(L"a.bmp");
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        // The null test is needed because Load takes a std::wstring, which must not be built from
        // a null pointer. An empty string tells Load to write no w.xml.
        HSKINSTYLE h = Load(c.config, c.window ? c.window : L"");
        EXPECT_EQ(h, nullptr);
        std::wstring error = SkinGetLastError();
        // Either place is enough, but orWhere is null for most cases and must be tested before it
        // is handed to find.
        bool named = error.find(c.where) != std::wstring::npos ||
                     (c.orWhere && error.find(c.orWhere) != std::wstring::npos);
        // Each wide character is cut down to a char for the output. That keeps file names and line
        // numbers readable, while characters outside ASCII come out garbled.
        EXPECT_TRUE(named) << "message: " << std::string(error.begin(), error.end());
        // Checked inside the loop, so a leak is reported under the name of the case that caused it
        // and not only as a sum at the end.
        EXPECT_EQ(SkinTest_LiveObjects(), before);
        ::DeleteFileW(home_.File(L"w.xml").c_str());
    }
}

TEST_F(SkinFiles, MissingFilesAndBadArgumentsAreRefused) {
    EXPECT_EQ(LoadStyleW(nullptr), nullptr);
    EXPECT_EQ(LoadStyleW(L""), nullptr);
    // The folder is never created, so the file cannot be opened. The path also carries non-ASCII
    // characters, and the message must still name config.xml.
    EXPECT_EQ(LoadStyleW(home_.File(L"无此文件\\config.xml").c_str()), nullptr);
    EXPECT_NE(std::wstring(SkinGetLastError()).find(L"config.xml"), std::wstring::npos);
    EXPECT_EQ(GetStyleByName(nullptr, L"red"), nullptr);
    EXPECT_FALSE(WindowManager_Attach(nullptr, nullptr, L"w"));
    // There is no result to check; the test passes this point if the call returns without
    // crashing.
    ReleaseStyle(nullptr);
}

TEST_F(SkinFiles, AGoodSkinLoadsAndReleasesEverything) {
    const long before = SkinTest_LiveObjects();
    HSKINSTYLE h = Load(kGoodConfig, kGoodWindow);
    // The message is wide text and the test output is narrow, so only its length is printed. A
    // length of 0 would mean that the load failed without giving a reason.
    ASSERT_NE(h, nullptr) << std::wstring(SkinGetLastError()).size();
    // A successful load must leave the error text empty, so a message from an earlier refused load
    // cannot be mistaken for a new one.
    EXPECT_STREQ(SkinGetLastError(), L"");
    SkinStyle* red = GetStyleByName(h, L"red");
    ASSERT_NE(red, nullptr);
    // The skin writes colours as red, green, blue, while a COLORREF keeps red in its lowest byte:
    // #ff3232 has to arrive as 0x003232FF. Unequal red and blue parts make a swapped order
    // visible.
    EXPECT_EQ(red->GetTextColor(SKIN_STATE_NORMAL), RGB(0xff, 0x32, 0x32));
    EXPECT_EQ(red->GetBackColor(SKIN_STATE_PRESSED), RGB(0xc8, 0, 0));
    EXPECT_EQ(red->GetBackColor(SKIN_STATE_HOVER), RGB(0, 0, 0));   // unset states use the normal colour
    // Hover had no background of its own and showed the normal black. Once a colour is set for the
    // state, it must win over that fallback.
    red->SetStateColor(SKIN_STATE_HOVER, CLR_INVALID, RGB(1, 2, 3));
    EXPECT_EQ(red->GetBackColor(SKIN_STATE_HOVER), RGB(1, 2, 3));
    EXPECT_EQ(GetStyleByName(h, L"blue"), nullptr);
    ReleaseStyle(h);
    EXPECT_EQ(SkinTest_LiveObjects(), before);
    ReleaseStyle(h);   // a released handle is ignored
}

TEST_F(SkinFiles, TheDemonstrationSkinLoads) {
    HSKINSTYLE h = LoadStyleW(L"demo_skin\\config.xml");
    ASSERT_NE(h, nullptr) << "error length " << wcslen(SkinGetLastError());
    // The host is declared after the load and destroyed at the end of the test, so ReleaseStyle
    // below runs while the window is still attached to the skin.
    HostWindow host;
    EXPECT_TRUE(WindowManager_Attach(h, host.hwnd(), L"demo_wnd"));
    ReleaseStyle(h);
}

TEST_F(SkinFiles, ControlsAreFoundByNameWithTheirContents) {
    HSKINSTYLE h = Load(kGoodConfig, kGoodWindow);
    ASSERT_NE(h, nullptr);
    HostWindow host;
    // A refused attach must leave the window untouched: the attach with the right name on the next
    // line still has to succeed on the same window.
    EXPECT_FALSE(WindowManager_Attach(h, host.hwnd(), L"nowhere"));
    ASSERT_TRUE(WindowManager_Attach(h, host.hwnd(), L"w"));
    EXPECT_FALSE(WindowManager_Attach(h, host.hwnd(), L"w"));   // once per window

    SkinPlugin* ok = GetPluginByName(host.hwnd(), L"btn_ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->GetName(), L"btn_ok");
    EXPECT_STREQ(ok->GetText(), L"确定");
    EXPECT_STREQ(ok->GetStyleName(), L"red");
    EXPECT_EQ(GetPluginByName(host.hwnd(), L"btn_missing"), nullptr);
    EXPECT_EQ(GetPluginByName(nullptr, L"btn_ok"), nullptr);
    EXPECT_EQ(GetPluginByName(host.hwnd(), nullptr), nullptr);

    // The window element is a control too, found under the window's own name, and it is the parent
    // of the top-level controls.
    SkinPlugin* root = GetPluginByName(host.hwnd(), L"w");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetCaptionHeight(), 20);
    SkinPlugin* list = GetPluginByName(host.hwnd(), L"list");
    EXPECT_EQ(list->GetParentPlugin(), root);
    // The hidden template counts as a child. Visibility affects the layout, not the tree, so the
    // indices are 0 for row_ and 1 for first, and 2 is past the end.
    EXPECT_EQ(list->GetChildCount(), 2);
    EXPECT_STREQ(list->GetFirstChildPlugin()->GetName(), L"row_");
    EXPECT_STREQ(list->GetChildAt(1)->GetName(), L"first");
    EXPECT_EQ(list->GetChildAt(2), nullptr);
    EXPECT_EQ(list->GetNextPlugin(), ok);
    EXPECT_EQ(ok->GetPrevPlugin(), list);
    // With 0 the call gives back the control itself; without an argument, as two lines above, it
    // gives the next sibling.
    EXPECT_EQ(list->GetNextPlugin(0), list);

    // The window lost its system frame and took the skin's size; layout follows the client area.
    EXPECT_EQ(::GetWindowLongPtrW(host.hwnd(), GWL_STYLE) & WS_CAPTION, 0);
    RECT r{};
    ASSERT_TRUE(Plugin_GetRect(ok, &r));
    // The button is the last child and 24 high, so in a client area of 200 it starts at 176. This
    // holds only if the list, which has no height of its own, takes up the rest.
    EXPECT_EQ(r.top, 200 - 24);
    EXPECT_EQ(r.right - r.left, 300);

    SkinControlInfo info;
    ASSERT_TRUE(SkinTest_GetInfo(GetPluginByName(host.hwnd(), L"first"), &info));
    EXPECT_STREQ(info.text, L"第一行");
    EXPECT_EQ(info.visible, 1);
    EXPECT_EQ(info.rect.top, 0);
    EXPECT_EQ(info.rect.bottom, 20);   // the hidden template takes no room
    ReleaseStyle(h);
    // Released handle: the window keeps working.
    EXPECT_STREQ(GetPluginByName(host.hwnd(), L"btn_ok")->GetText(), L"确定");
}

TEST_F(SkinFiles, ClonesAreNamedFromZeroHiddenAndPlacedAfterTheChild) {
    HSKINSTYLE h = Load(kGoodConfig, kGoodWindow);
    ASSERT_NE(h, nullptr);
    // Counted after the load, so the skin's own objects are part of the base. The comparison at
    // the end runs before ReleaseStyle and therefore measures only what the window and its clones
    // held.
    const long base = SkinTest_LiveObjects();
    {
        // The inner block ends the host's life before the final count; its destructor takes the
        // window and its controls away.
        HostWindow host;
        ASSERT_TRUE(WindowManager_Attach(h, host.hwnd(), L"w"));
        SkinPlugin* list = GetPluginByName(host.hwnd(), L"list");
        SkinPlugin* templ = GetPluginByName(host.hwnd(), L"row_");
        SkinPlugin* first = GetPluginByName(host.hwnd(), L"first");

        // The third argument is the sibling the clone is placed behind. The three calls use
        // different siblings, which shows that the number in the name follows the order of cloning
        // while the position follows this argument.
        SkinPlugin* r0 = Plugin_Clone(templ, list, first);
        SkinPlugin* r1 = Plugin_Clone(templ, list, r0);
        SkinPlugin* r2 = Plugin_Clone(templ, list, templ);
        ASSERT_TRUE(r0 && r1 && r2);
        // The name is the template's name with the lowest free number added. The template is
        // called row_, so the first three clones become row_0, row_1 and row_2.
        EXPECT_STREQ(r0->GetName(), L"row_0");
        EXPECT_STREQ(r1->GetName(), L"row_1");
        EXPECT_STREQ(r2->GetName(), L"row_2");
        EXPECT_FALSE(Plugin_IsVisible(r0));
        // Order: row_, row_2, first, row_0, row_1.
        EXPECT_EQ(list->GetChildAt(1), r2);
        EXPECT_EQ(list->GetChildAt(3), r0);
        EXPECT_EQ(list->GetChildAt(4), r1);
        // Children come along with their names and texts.
        EXPECT_STREQ(r0->GetFirstChildPlugin()->GetText(), L"行");
        EXPECT_STREQ(r0->GetFirstChildPlugin()->GetName(), L"cell");
        EXPECT_EQ(GetPluginByName(host.hwnd(), L"row_1"), r1);

        // Bad arguments: a child that is not in the parent, null template or parent.
        EXPECT_EQ(Plugin_Clone(templ, list, GetPluginByName(host.hwnd(), L"btn_ok")), nullptr);
        EXPECT_EQ(Plugin_Clone(nullptr, list, nullptr), nullptr);
        EXPECT_EQ(Plugin_Clone(templ, nullptr, nullptr), nullptr);

        // Shown clones take room in the list.
        Plugin_SetVisible(r0, 1);
        RECT rf{}, rr{};
        Plugin_GetRect(first, &rf);
        Plugin_GetRect(r0, &rr);
        // The row named first covers 0 to 20, so the shown clone must start at 20. The template
        // and row_2 stand before them in the list but are hidden and add nothing.
        EXPECT_EQ(rr.top, rf.bottom);

        // Delete frees the row; its index is free again for the next clone.
        const long withRows = SkinTest_LiveObjects();
        // The list had five children: row_, row_2, first, row_0 and row_1. Four remain, and with 0
        // and 2 still taken the next clone gets the lowest gap, 1, and not 3.
        Plugin_Delete(r1);
        EXPECT_EQ(GetPluginByName(host.hwnd(), L"row_1"), nullptr);
        EXPECT_LT(SkinTest_LiveObjects(), withRows);
        EXPECT_EQ(list->GetChildCount(), 4);
        SkinPlugin* again = Plugin_Clone(templ, list, r0);
        EXPECT_STREQ(again->GetName(), L"row_1");
        Plugin_Delete(nullptr);
        // A deleted control's pointer is refused by every entry point, not followed.
        SkinPlugin* gone = Plugin_Clone(templ, list, nullptr);
        Plugin_Delete(gone);
        RECT stale{};
        EXPECT_FALSE(Plugin_GetRect(gone, &stale));
        EXPECT_EQ(Plugin_IsVisible(gone), 0);
        Plugin_SetVisible(gone, 1);
        Plugin_Redraw(gone, 1);
        Plugin_Delete(gone);
        EXPECT_EQ(Plugin_Clone(gone, list, nullptr), nullptr);
        EXPECT_EQ(Plugin_Clone(templ, list, gone), nullptr);
        EXPECT_FALSE(list->SetSel(gone));
        EXPECT_FALSE(SetFocusPlugin(host.hwnd(), gone));
        Plugin_Delete(GetPluginByName(host.hwnd(), L"w"));   // the root stays
        EXPECT_NE(GetPluginByName(host.hwnd(), L"w"), nullptr);

        // Unlink keeps a control alive outside the tree; LinkAfter puts it back; delete frees it.
        EXPECT_TRUE(r2->Unlink());
        // With row_2 taken out, first moves up from index 2 to index 1. The control itself stays
        // valid, as the LinkAfter call on it shows.
        EXPECT_EQ(list->GetChildAt(1), first);
        EXPECT_TRUE(r2->LinkAfter(list, r0));
        EXPECT_EQ(r0->GetNextPlugin(), r2);
        EXPECT_TRUE(r2->Unlink());
        // Deleted while outside the tree, so the count at the end also covers a control that no
        // parent holds.
        Plugin_Delete(r2);
    }
    // The window is gone: everything it held, clones included, is freed.
    EXPECT_EQ(SkinTest_LiveObjects(), base);
    // Released only after the count, since releasing the skin earlier would lower the number below
    // the base and could hide leaked controls.
    ReleaseStyle(h);
}

TEST_F(SkinFiles, ImagesAreFoundByTheNameTheSkinDeclares) {
    // The picture has to be in place before the load, because a declared image whose file is
    // missing makes the whole skin be refused.
    CopyDemoImage(L"up.bmp");
    const wchar_t config[] =
        L"<skin>\n"
        L"  <image name=\"chart_control_increase\" file=\"up.bmp\"/>\n"
        L"  <window name=\"w\" width=\"100\" height=\"50\">\n"
        L"    <static name=\"icon\" image=\"chart_control_increase\"/>\n"
        L"  </window>\n"
        L"</skin>\n";
    HSKINSTYLE h = Load(config);
    ASSERT_NE(h, nullptr) << std::wstring(SkinGetLastError()).size();
    HostWindow host;
    ASSERT_TRUE(WindowManager_Attach(h, host.hwnd(), L"w"));
    SkinPlugin* icon = GetPluginByName(host.hwnd(), L"icon");
    // up.bmp's corner pixel is dark grey (24, 24, 24): the image is drawn over the whole control.
    auto corner = [&] {
        // The surface has the size of the skin window, 100 by 50, and is first filled with a
        // colour that neither the image nor the background uses. An unpainted pixel would read (1,
        // 2, 3) and so could not pass for the image's (24, 24, 24) or for black.
        testkit::DibSurface dib(100, 50);
        dib.Fill(RGB(1, 2, 3));
        ::SendMessageW(host.hwnd(), WM_PRINTCLIENT, (WPARAM)dib.dc(), PRF_CLIENT);
        return dib.Pixel(1, 1);
    };
    EXPECT_EQ(corner(), RGB(24, 24, 24));
    EXPECT_TRUE(icon->SetImage(nullptr));
    // Black and not (1, 2, 3): without its image the control still paints its background, so no
    // old picture stays on the screen.
    EXPECT_EQ(corner(), RGB(0, 0, 0));
    EXPECT_TRUE(icon->SetImage(L"chart_control_increase"));
    EXPECT_EQ(corner(), RGB(24, 24, 24));
    EXPECT_FALSE(icon->SetImage(L"chart_control_lose"));   // neither declared nor a file: kept
    EXPECT_EQ(corner(), RGB(24, 24, 24));
    ReleaseStyle(h);
}

TEST_F(SkinFiles, ColourIndicesNameTheTextAndBackgroundOfEachState) {
    HSKINSTYLE h = Load(L"<skin>\n<style name=\"btn\" text=\"#101010\" back=\"#202020\" back-hover=\"#303030\""
                        L" text-disabled=\"#404040\"/>\n</skin>\n");
    ASSERT_NE(h, nullptr);
    SkinStyle* style = GetStyleByName(h, L"btn");
    ASSERT_NE(style, nullptr);
    struct Case {
        int index;
        COLORREF read;   // as loaded: a state without its own colour shows the normal one
    };
    // Each state owns two indices, the even one for text and the odd one for background, so index
    // = 2 * position of the state + 0 or 1. Index 3 is the hover background, #303030. Index 9 is
    // the disabled background, which the style does not set, so it reads the normal #202020. The
    // valid range is 0 to 9; the values on both sides of it give CLR_INVALID.
    const Case cases[] = {
        {0, RGB(0x10, 0x10, 0x10)}, {1, RGB(0x20, 0x20, 0x20)},   // normal text, background
        {2, RGB(0x10, 0x10, 0x10)}, {3, RGB(0x30, 0x30, 0x30)},   // hover
        {4, RGB(0x10, 0x10, 0x10)}, {5, RGB(0x20, 0x20, 0x20)},   // pressed
        {6, RGB(0x10, 0x10, 0x10)}, {7, RGB(0x20, 0x20, 0x20)},   // checked
        {8, RGB(0x40, 0x40, 0x40)}, {9, RGB(0x20, 0x20, 0x20)},   // disabled
        {-1, CLR_INVALID},          {10, CLR_INVALID},
    };
    for (const Case& c : cases) EXPECT_EQ(style->GetColor(c.index), c.read) << "index " << c.index;

    // The colour picker's way: one colour for the background of every state a button can show.
    for (int index : {1, 3, 5, 7}) style->SetColor(index, RGB(0xcc, 0x55, 0x11));
    EXPECT_EQ(style->GetBackColor(SKIN_STATE_NORMAL), RGB(0xcc, 0x55, 0x11));
    EXPECT_EQ(style->GetBackColor(SKIN_STATE_HOVER), RGB(0xcc, 0x55, 0x11));
    EXPECT_EQ(style->GetBackColor(SKIN_STATE_PRESSED), RGB(0xcc, 0x55, 0x11));
    EXPECT_EQ(style->GetBackColor(SKIN_STATE_CHECKED), RGB(0xcc, 0x55, 0x11));
    EXPECT_EQ(style->GetTextColor(SKIN_STATE_NORMAL), RGB(0x10, 0x10, 0x10)) << "text colours stay";
    style->SetColor(8, RGB(1, 1, 1));
    EXPECT_EQ(style->GetTextColor(SKIN_STATE_DISABLED), RGB(1, 1, 1));
    style->SetColor(9, CLR_INVALID);   // changes nothing
    style->SetColor(10, RGB(9, 9, 9));
    // The disabled background read #202020 after the load and now follows the changed normal
    // colour. The fallback is thus worked out at each read and not copied in when the skin is
    // loaded.
    EXPECT_EQ(style->GetColor(9), RGB(0xcc, 0x55, 0x11)) << "the disabled state falls back to the new normal";
    ReleaseStyle(h);
}

TEST_F(SkinFiles, ClonesCanBeRenamedAndFoundByTheirNewName) {
    HSKINSTYLE h = Load(kGoodConfig, kGoodWindow);
    ASSERT_NE(h, nullptr);
    HostWindow host;
    ASSERT_TRUE(WindowManager_Attach(h, host.hwnd(), L"w"));
    SkinPlugin* list = GetPluginByName(host.hwnd(), L"list");
    SkinPlugin* templ = GetPluginByName(host.hwnd(), L"row_");

    // A tab is found again by a name made from its page id.
    SkinPlugin* tab = Plugin_Clone(templ, list, templ);
    // The clone was row_0. Renaming has to move it in the look-up as well: the new name finds it,
    // the old one finds nothing, and number 0 can be given out again.
    ASSERT_TRUE(tab->SetName(L"row_1000"));
    EXPECT_STREQ(tab->GetName(), L"row_1000");
    EXPECT_EQ(GetPluginByName(host.hwnd(), L"row_1000"), tab);
    EXPECT_EQ(GetPluginByName(host.hwnd(), L"row_0"), nullptr);
    EXPECT_STREQ(Plugin_Clone(templ, list, tab)->GetName(), L"row_0") << "the index it left is free again";

    struct Case {
        const wchar_t* name;
        BOOL accepted;
    };
    // The order matters. The clone made just above now owns row_0, so the first case is a real
    // clash. The refused names must leave the control as it was, and only the last case changes
    // its name, which the check after the loop expects.
    const Case cases[] = {
        {L"row_0", FALSE},      // another control's name
        {L"btn_ok", FALSE},
        {L"", FALSE},
        {nullptr, FALSE},
        {L"row_1000", TRUE},    // its own name
        {L"行情_7", TRUE},
    };
    for (const Case& c : cases) EXPECT_EQ(tab->SetName(c.name), c.accepted) << (c.name ? c.name[0] : 0);
    EXPECT_STREQ(tab->GetName(), L"行情_7");
    // An unlinked control keeps its name to itself as well.
    SkinPlugin* first = GetPluginByName(host.hwnd(), L"first");
    ASSERT_TRUE(tab->Unlink());
    // The unlinked control is no longer in the tree, yet its name still counts as taken. Otherwise
    // linking it back could put two controls with one name into the window.
    EXPECT_FALSE(first->SetName(L"行情_7"));
    ReleaseStyle(h);
}

TEST(MatchString, Cases) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        int expected;
    };
    // The star may stand for nothing, so "btn_*" takes "btn_" but not "btn", which lacks the
    // underscore. An empty pattern matches only an empty name, whereas a null on either side gives
    // 0.
    const Case cases[] = {
        {L"btn_ok", L"btn_ok", 1},
        {L"btn_ok", L"btn_ok2", 0},
        {L"btn_ok", L"btn_o", 0},
        {L"btn_*", L"btn_ok", 1},
        {L"btn_*", L"btn_", 1},
        {L"btn_*", L"btn", 0},
        {L"*", L"anything", 1},
        {L"*", L"", 1},
        {L"", L"", 1},
        {L"", L"x", 0},
        {L"btn_*_close", L"btn_a_close", 0},   // only a trailing star is special
        {L"radio_按钮_*", L"radio_按钮_3", 1},
        {nullptr, L"x", 0},
        {L"x", nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchString(c.pattern, c.name), c.expected)
            << (c.pattern ? std::wstring(c.pattern).size() : 0) << " " << (c.name ? std::wstring(c.name).size() : 0);
}

// The per-class table helper, on a stand-in control.
class FakeControl final : public SkinPlugin {
public:
    // Keeps the pointer and makes no copy, so the text must outlive the control. The tests pass
    // string literals, which do.
    explicit FakeControl(const wchar_t* name) : name_(name) {}
    // The one override with real content. The name is what the table patterns are matched against
    // and what TableOwner writes into its log; the others return neutral values and do nothing.
    const wchar_t* GetName() const override { return name_; }
    const wchar_t* GetStyleName() const override { return L""; }
    const wchar_t* GetText() const override { return L""; }
    void SetText(const wchar_t*) override {}
    BOOL IsShown() const override { return TRUE; }
    void SetVisible(BOOL) override {}
    BOOL IsDisabled() const override { return FALSE; }
    void SetDisabled(BOOL) override {}
    int GetCheck() const override { return 0; }
    void SetCheck(int) override {}
    void SetPassword(BOOL) override {}
    BOOL SetStyle(const wchar_t*) override { return FALSE; }
    void ResetStyle() override {}
    DWORD GetStateFlags() const override { return 0; }
    void SetStateFlags(DWORD) override {}
    void ResetState() override {}
    RECT GetRect() override { return {}; }
    int GetWindowWidth() override { return 0; }
    int GetWindowHeight() override { return 0; }
    void SetWidth(int) override {}
    LONG_PTR GetUserData() const override { return 0; }
    void SetUserData(LONG_PTR) override {}
    SkinPlugin* GetParentPlugin() const override { return nullptr; }
    SkinPlugin* GetFirstChildPlugin() const override { return nullptr; }
    SkinPlugin* GetChildAt(int) const override { return nullptr; }
    int GetChildCount() const override { return 0; }
    SkinPlugin* GetPrevPlugin() const override { return nullptr; }
    SkinPlugin* GetNextPlugin(int) const override { return nullptr; }
    BOOL Unlink() override { return FALSE; }
    BOOL LinkAfter(SkinPlugin*, SkinPlugin*) override { return FALSE; }
    void PutWindow(HWND) override {}
    HWND GetPutWindow() const override { return nullptr; }
    int GetCaptionHeight() const override { return 0; }
    void SetCaptionHeight(int) override {}
    SkinPlugin* GetSel() const override { return nullptr; }
    BOOL SetSel(SkinPlugin*) override { return FALSE; }
    void SetListKeyboard(BOOL) override {}
    HWND GetMenuWindow() const override { return nullptr; }
    void Remeasure() override {}
    void Relayout() override {}
    BOOL SetImage(const wchar_t*) override { return FALSE; }
    void SetScrollRange(int, int, int) override {}
    int GetScrollPos() const override { return 0; }
    void SetScrollPos(int) override {}
    const wchar_t* GetTip() const override { return L""; }
    void SetTip(const wchar_t*) override {}
    BOOL SetName(const wchar_t*) override { return FALSE; }
    // The three outputs are left unwritten, so a caller that reads them must have set them
    // beforehand.
    void GetScrollRange(int*, int*, int*) const override {}
private:
    const wchar_t* name_;
};

// Records which handler ran and with what. Each handler returns its own non-zero number, so a test
// can tell from the result alone which row answered, and 0 is left to mean that none did.
class TableOwner {
public:
    LRESULT OnOk(SkinPlugin* c, int p1, int p2) { calls.push_back(L"ok " + Args(c, p1, p2)); return 11; }
    LRESULT OnAnyButton(SkinPlugin* c, int p1, int p2) { calls.push_back(L"any " + Args(c, p1, p2)); return 22; }
    LRESULT OnCheck(SkinPlugin* c, int p1, int p2) { calls.push_back(L"check " + Args(c, p1, p2)); return 33; }
    static const SkinEventRow<TableOwner> kTable[];
    std::vector<std::wstring> calls;
private:
    // Puts name, p1 and p2 into one line, so that a swapped or lost argument changes the recorded
    // text: p1 = 3 and p2 = 4 for btn_ok give "btn_ok 3 4".
    static std::wstring Args(SkinPlugin* c, int p1, int p2) {
        return std::wstring(c->GetName()) + L" " + std::to_wstring(p1) + L" " + std::to_wstring(p2);
    }
};

// Rows are tried from the top and the first one whose pattern and event both fit answers, so an
// exact name has to stand above a star pattern that covers it. The row with the null pattern ends
// the search; the table carries no length.
const SkinEventRow<TableOwner> TableOwner::kTable[] = {
    {L"btn_ok", SKIN_EVENT_CLICK, &TableOwner::OnOk},
    {L"btn_*", SKIN_EVENT_CLICK, &TableOwner::OnAnyButton},   // later rows never shadow earlier ones
    {L"chk_sound", SKIN_EVENT_CHECK, &TableOwner::OnCheck},
    {nullptr, 0, nullptr},
    {L"btn_after_end", SKIN_EVENT_CLICK, &TableOwner::OnOk},  // after the end: never reached
};

TEST(SkinEventTable, TheFirstMatchingRowAnswers) {
    TableOwner owner;
    FakeControl ok(L"btn_ok"), cancel(L"btn_cancel"), sound(L"chk_sound"), after(L"btn_after_end"), other(L"edit_x");
    auto fire = [&](FakeControl& c, int event, int p1, int p2) {
        SkinNotifyInfo info = {event, p1, p2};
        // The control travels as a WPARAM and is read back as a SkinPlugin pointer. The
        // static_cast to the base class comes first so that the number holds the address of the
        // SkinPlugin part. The info struct is a local, which is enough because the dispatch
        // finishes before the function returns.
        return DispatchSkinEvent(&owner, TableOwner::kTable, reinterpret_cast<WPARAM>(static_cast<SkinPlugin*>(&c)),
                                 reinterpret_cast<LPARAM>(&info));
    };
    EXPECT_EQ(fire(ok, SKIN_EVENT_CLICK, 3, 4), 11);
    EXPECT_EQ(fire(cancel, SKIN_EVENT_CLICK, 5, 6), 22);
    EXPECT_EQ(fire(sound, SKIN_EVENT_CHECK, 1, 0), 33);
    EXPECT_EQ(fire(sound, SKIN_EVENT_CLICK, 0, 0), 0);       // right name, other event
    EXPECT_EQ(fire(ok, SKIN_EVENT_BUTTON_DOWN, 0, 0), 0);
    EXPECT_EQ(fire(other, SKIN_EVENT_CLICK, 0, 0), 0);
    EXPECT_EQ(fire(after, SKIN_EVENT_CLICK, 0, 0), 22);      // matched by "btn_*", not by the row after the end
    // Seven events were fired but only four are listed: the three that returned 0 must not have
    // reached a handler.
    const std::vector<std::wstring> expected = {L"ok btn_ok 3 4", L"any btn_cancel 5 6", L"check chk_sound 1 0",
                                                L"any btn_after_end 0 0"};
    EXPECT_EQ(owner.calls, expected);
    EXPECT_EQ(DispatchSkinEvent(&owner, TableOwner::kTable, 0, 0), 0);   // null control or info
}

}  // namespace
