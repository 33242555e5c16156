// The rules of the capture program that need no screen: selection, button places, keys, the
// grey formula and the sizes of a BMP file.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BitmapFile.h"
#include "Geometry.h"
#include "HotKeys.h"
#include "ScreenCopies.h"

namespace {

// NormalisedRect has to sort x and y separately. Swapping the two points whole would mend only the
// up-and-left drag; from {300, 50} to {100, 120} only the x values are out of order.
TEST(Selection, EveryDragDirectionGivesTheSameArea) {
    const RECT want{100, 50, 300, 120};
    const POINT corners[][2] = {
        {{100, 50}, {300, 120}},   // down and right
        {{300, 120}, {100, 50}},   // up and left
        {{300, 50}, {100, 120}},   // down and left
        {{100, 120}, {300, 50}},   // up and right
    };
    for (const auto& c : corners) {
        const RECT r = capture::NormalisedRect(c[0], c[1]);
        EXPECT_TRUE(EqualRect(&r, &want)) << c[0].x << "," << c[0].y << " -> " << c[1].x << "," << c[1].y;
    }
    // A RECT's right and bottom edges lie outside it, so a click without a drag has no area, and
    // neither has a drag straight across. One pixel each way is the smallest area that counts.
    EXPECT_TRUE(capture::IsEmptyArea(capture::NormalisedRect({10, 10}, {10, 10})));
    EXPECT_TRUE(capture::IsEmptyArea(capture::NormalisedRect({10, 10}, {90, 10})));
    EXPECT_FALSE(capture::IsEmptyArea(capture::NormalisedRect({10, 10}, {11, 11})));
}

// The row is 190 wide and 30 high and keeps 2 pixels from the selection. Below comes first: 500 +
// 2 = 502. With the bottom at 1000 the row would end at 1032, past 1024, so it goes above: 300 - 2
// - 30 = 268. When above would be negative too, it goes inside: 1024 - 2 - 30 = 992.
TEST(Selection, ButtonsSitUnderTheBottomRightCornerAndStayOnTheScreen) {
    const SIZE screen{1280, 1024};
    struct Case {
        const char* what;
        RECT selection;
        // Normally the selection's own right edge. A selection ending at x = 50 would put the
        // row's left end at -140, so the row shifts right until cancel starts at 0, which makes
        // this 190.
        LONG rowRight;   // right edge of the finish button
        LONG rowTop;
    } cases[] = {
        {"room below", {200, 300, 700, 500}, 700, 502},
        {"at the bottom: above", {200, 300, 700, 1000}, 700, 268},
        {"whole screen: inside", {0, 0, 1280, 1024}, 1280, 992},
        {"narrow at the left edge", {0, 100, 50, 200}, 190, 202},
        {"tall at the bottom-left", {10, 5, 60, 1024}, 190, 992},
    };
    for (const Case& c : cases) {
        const capture::ButtonRow row = capture::PlaceButtons(c.selection, screen);
        EXPECT_EQ(row.finish.right, c.rowRight) << c.what;
        EXPECT_EQ(row.finish.top, c.rowTop) << c.what;
        // The fixed shape of the row: cancel 62, gap 2, save 62, finish 64; all 30 high.
        EXPECT_EQ(row.finish.left, c.rowRight - 64) << c.what;
        EXPECT_EQ(row.save.right, c.rowRight - 64) << c.what;
        EXPECT_EQ(row.save.left, c.rowRight - 126) << c.what;
        EXPECT_EQ(row.cancel.right, c.rowRight - 128) << c.what;
        EXPECT_EQ(row.cancel.left, c.rowRight - 190) << c.what;
        for (const RECT& b : {row.cancel, row.save, row.finish}) {
            EXPECT_EQ(b.bottom - b.top, 30) << c.what;
            EXPECT_GE(b.left, 0) << c.what;
            EXPECT_GE(b.top, 0) << c.what;
            EXPECT_LE(b.right, screen.cx) << c.what;
            EXPECT_LE(b.bottom, screen.cy) << c.what;
        }
    }
}

TEST(HotKeys, KeyUpActions) {
    using capture::KeyAction;
    struct Case {
        DWORD vk;
        bool ctrl, shift, alt;
        // Starting a capture needs this false and both ways of ending one need it true, so each
        // shortcut is listed with the flag either way.
        bool capturing;
        KeyAction want;
    } cases[] = {
        {'D', true, true, false, false, KeyAction::StartCapture},
        {'D', true, true, false, true, KeyAction::None},     // one capture at a time
        {'D', true, false, false, false, KeyAction::None},
        {'D', false, true, false, false, KeyAction::None},
        {VK_ESCAPE, false, false, false, true, KeyAction::EndCapture},
        {VK_ESCAPE, false, false, false, false, KeyAction::None},   // hidden: Esc is someone else's
        {'Q', true, false, true, true, KeyAction::EndCapture},
        {'Q', true, false, false, true, KeyAction::None},
        {'Q', false, false, true, true, KeyAction::None},
        {'Q', true, false, true, false, KeyAction::None},
        {VK_RETURN, false, false, false, true, KeyAction::None},   // Enter is the window's own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture::KeyUpAction(c.vk, {c.ctrl, c.shift, c.alt}, c.capturing), c.want)
            << "vk " << c.vk << " ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt << " capturing "
            << c.capturing;
    }
}

TEST(HotKeys, ModifiersSeenByTheHookOrReportedByTheSystem) {
    capture::ModifierKeys keys;
    const capture::Modifiers none{false, false, false};
    // Notes come with the left or right key's own code, yet Held answers per modifier, whichever
    // side is down.
    keys.Note(VK_LCONTROL, true);
    keys.Note(VK_RMENU, true);
    keys.Note('Q', true);
    capture::Modifiers held = keys.Held(none);
    EXPECT_TRUE(held.ctrl);
    EXPECT_TRUE(held.alt);
    EXPECT_FALSE(held.shift);
    // No shift was noted, so this true comes from the system's report alone: Held counts a
    // modifier as down when either source says so.
    EXPECT_TRUE(keys.Held({false, true, false}).shift) << "held before the program started";
    // A release under the side-neutral code has to clear what the left or right code set;
    // otherwise ctrl and alt would look held from then on.
    keys.Note(VK_CONTROL, false);
    keys.Note(VK_MENU, false);
    held = keys.Held(none);
    EXPECT_FALSE(held.ctrl);
    EXPECT_FALSE(held.alt);
}

TEST(GreyCopy, EachColourByteBecomesTheMeanAndTheFourthStays) {
    struct Case {
        uint32_t in;   // 0xXXRRGGBB as the bits hold it
        uint32_t want;
    } cases[] = {
        {0x00000000, 0x00000000}, {0x00FFFFFF, 0x00FFFFFF}, {0x00FF0000, 0x00555555},
        {0x0000FF00, 0x00555555}, {0x000000FF, 0x00555555}, {0x00C81E1E, 0x00565656},   // (200+30+30)/3 = 86
        {0x00010101, 0x00010101}, {0x00020100, 0x00010101},   // 3/3 = 1, rounded down
        {0x00FFFFFE, 0x00FEFEFE},   // 764/3 = 254
        {0xAB123456, 0xAB343434},   // (0x12+0x34+0x56)/3 = 0x34; the fourth byte untouched
    };
    std::vector<uint32_t> pixels;
    for (const Case& c : cases) pixels.push_back(c.in);
    // Works in place; the second argument counts pixels, not bytes.
    capture::MakeGrey(pixels.data(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i], cases[i].want) << std::hex << cases[i].in;
    }
}

TEST(BitmapFile, DepthPaletteAndImageSize) {
    struct Depth {
        int display;
        WORD file;
        DWORD palette;
    } depths[] = {{1, 1, 2}, {2, 4, 16}, {4, 4, 16}, {8, 8, 256}, {15, 24, 0}, {16, 24, 0}, {24, 24, 0}, {32, 32, 0}};
    for (const Depth& d : depths) {
        EXPECT_EQ(capture::FileBitsPerPixel(d.display), d.file) << d.display;
        // Asked with the file's depth, not the display's: a 2-bit display is saved at 4 bits and
        // so needs 16 entries, not 4.
        EXPECT_EQ(capture::PaletteEntries(d.file), d.palette) << d.display;
    }
    struct Size {
        LONG w, h;
        WORD bits;
        // Each row is padded to a multiple of 4 bytes: 33 pixels at 1 bit need 5 bytes and take 8,
        // so two rows give 16; 5 pixels at 24 bits need 15 and take 16, so three rows give 48. A
        // zero width or a negative height gives 0.
        uint64_t bytes;
    } sizes[] = {
        {1, 1, 1, 4},       {33, 2, 1, 16},     {3, 1, 24, 12},        {5, 3, 24, 48},     {7, 2, 4, 8},
        {9, 1, 8, 12},      {1920, 1080, 32, 8294400},                {0, 10, 32, 0},     {10, -1, 32, 0},
    };
    for (const Size& s : sizes) {
        EXPECT_EQ(capture::ImageBytes(s.w, s.h, s.bits), s.bytes) << s.w << "x" << s.h << "x" << s.bits;
    }
}

}  // namespace
