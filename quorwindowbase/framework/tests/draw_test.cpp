// The drawing toolkit as pixel tables on memory bitmaps.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "quorDraw.h"
#include "quorIconStamp.h"
#include "quorResources.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

using testkit::DibSurface;

// Reads a pixel of any bitmap as COLORREF.
COLORREF PixelOfBitmap(HBITMAP bitmap, int x, int y) {
    // GetObjectW supplies the size, so the helper works on a bitmap of any dimensions and not only
    // on those made in these tests.
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof info, &info);
    // The whole bitmap is copied for each pixel read, which is fine for a few probes but slow for
    // full scans.
    DibSurface copy(info.bmWidth, info.bmHeight);
    quor::unique_hdc source(::CreateCompatibleDC(nullptr));
    // A bitmap can be selected into only one device context at a time, so the one passed in must
    // be free. The old object goes back afterwards so that the caller can delete the bitmap.
    HGDIOBJ old = ::SelectObject(source.get(), bitmap);
    ::BitBlt(copy.dc(), 0, 0, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
    ::SelectObject(source.get(), old);
    return copy.Pixel(x, y);
}

// A top-down 32-bit DIB section; *bits gets its pixels.
HBITMAP DibSectionOf(int width, int height, DWORD** bits) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // The negative height puts the top row first, so pixel (x, y) is at bits[y * width + x];
    // 32-bit rows have no padding.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    // The pixel memory belongs to the section and goes away with the bitmap, so *bits must not be
    // used after that.
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<DWORD*>(p);
    return bitmap;
}

// A 32-bit bitmap filled row by row from a table of colours.
HBITMAP BitmapOf(int width, int height, const std::vector<COLORREF>& pixels) {
    DWORD* p = nullptr;
    HBITMAP bitmap = DibSectionOf(width, height, &p);
    // The table's length drives the loop, so it must not hold more than width x height colours.
    for (size_t i = 0; i < pixels.size(); ++i) {
        COLORREF c = pixels[i];
        // A COLORREF keeps red in the low byte, a 32-bit DIB keeps blue there. 0x0000FA, red 250,
        // is therefore stored as 0xFA0000.
        p[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    return bitmap;
}

TEST(ColorRun, Cases) {
    struct Case {
        int count;
        COLORREF from, to;
        std::vector<COLORREF> expected;
    };
    // Both ends belong to the run, so n colours make n - 1 steps: the four-colour case goes down
    // by 255 / 3 = 85 each time, 0xFF, 0xAA, 0x55, 0x00.
    const Case cases[] = {
        {1, 0x102030, 0xFFFFFF, {0x102030}},                         // one colour: the from colour
        {3, 0x445566, 0x445566, {0x445566, 0x445566, 0x445566}},      // equal ends
        {3, 0x000000, 0x0000FF, {0x000000, 0x00007F, 0x0000FF}},      // 127.5 truncates
        {4, 0xFF0000, 0x000000, {0xFF0000, 0xAA0000, 0x550000, 0x000000}},
        {2, 0x00FF00, 0x000010, {0x00FF00, 0x000010}},
    };
    for (const Case& c : cases) {
        // One element more than the run is allocated and filled with a sentinel, so a write past
        // the end shows up as a changed last value.
        std::vector<COLORREF> out(static_cast<size_t>(c.count) + 1, 0xDEADBEEF);
        quordraw::ColorRun(c.count, out.data(), c.from, c.to);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(out.back(), 0xDEADBEEFu) << "past the run";
    }
    // A count of zero must write nothing, not even the first colour.
    COLORREF untouched = 7;
    quordraw::ColorRun(0, &untouched, 0, 0xFFFFFF);
    EXPECT_EQ(untouched, 7u);
}

TEST(ColorRun, SecondRunStepsTheBlueChannelInWholeSteps) {
    // Two colours, then four, then one sentinel.
    COLORREF out[2 + 4 + 1];
    std::fill(std::begin(out), std::end(out), 0xDEADBEEF);
    quordraw::ColorRuns2(out, 2, 4, 0x000000, 0x000000, 0x000000, 0x0A000A);
    // Red runs exactly (0, 3, 6, 10); blue steps by 10 / 3 = 3 and stops at 9.
    const COLORREF expected[] = {0, 0, 0x000000, 0x030003, 0x060006, 0x09000A};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(out[6], 0xDEADBEEFu);
    // A second run of one colour is not written.
    COLORREF short2[3] = {1, 1, 0xDEADBEEF};
    // The first run fills entries 0 and 1. The second has room for one colour only and is skipped,
    // so entry 2 keeps its sentinel.
    quordraw::ColorRuns2(short2, 2, 1, 0x10, 0x20, 0x30, 0x40);
    EXPECT_EQ(short2[2], 0xDEADBEEFu);
}

TEST(RecolorBitmap, PairsApplyInOrder) {
    quor::unique_hbitmap source(BitmapOf(3, 1, {0x0000FA, 0x00FA00, 0x123456}));
    // The first replacement is also the second marker. Pixel 0 thus goes 0x0000FA, 0x00FA00,
    // 0xE0E0E0; a lookup that stopped at the first match would leave it at 0x00FA00.
    const COLORREF from[] = {0x0000FA, 0x00FA00};
    const COLORREF to[] = {0x00FA00, 0xE0E0E0};
    quor::unique_hbitmap out(quordraw::RecolorBitmap(source.get(), 2, from, to));
    ASSERT_TRUE(out.valid());
    EXPECT_EQ(PixelOfBitmap(out.get(), 0, 0), 0xE0E0E0u);   // changed twice
    EXPECT_EQ(PixelOfBitmap(out.get(), 1, 0), 0xE0E0E0u);
    EXPECT_EQ(PixelOfBitmap(out.get(), 2, 0), 0x123456u);   // no pair
    EXPECT_EQ(PixelOfBitmap(source.get(), 0, 0), 0x0000FAu);  // the source stays as it was
    // A null source must give null, not a crash or an empty bitmap.
    EXPECT_EQ(quordraw::RecolorBitmap(nullptr, 2, from, to), nullptr);
}

// A 6 x 6 frame (two frames side by side) whose corners, edges and centre have their own colours.
HBITMAP NineGridSource() {
    std::vector<COLORREF> pixels(12 * 6);
    for (int frame = 0; frame < 2; ++frame) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Each frame splits into three bands of 2 pixels both ways: 0-1, 2-3 and 4-5
                // become zones 0, 1 and 2.
                int col = x < 2 ? 0 : (x < 4 ? 1 : 2), row = y < 2 ? 0 : (y < 4 ? 1 : 2);
                // Red tells the column, green the row and blue the frame. Column 2, row 1 of frame
                // 0 is RGB(90, 50, 100), so a wrong pixel shows where it was taken from.
                COLORREF c = RGB(10 + 40 * col, 10 + 40 * row, frame ? 200 : 100);
                pixels[static_cast<size_t>(y * 12 + frame * 6 + x)] = c;
            }
        }
    }
    return BitmapOf(12, 6, pixels);
}

// Repeats the colour formula of NineGridSource; the two must change together.
COLORREF Zone(int col, int row, int frame) { return RGB(10 + 40 * col, 10 + 40 * row, frame ? 200 : 100); }

TEST(NineGrid, CornersUnscaledEdgesStretchedCentreOnRequest) {
    quor::unique_hbitmap source(NineGridSource());
    for (int frame = 0; frame < 2; ++frame) {
        for (bool centre : {false, true}) {
            // The target covers x 2 to 21 and y 1 to 14 of this 24 x 16 surface, which leaves a
            // margin on every side for the checks outside it.
            DibSurface dest(24, 16);
            dest.Fill(0x000000);
            quordraw::DrawNineGrid(dest.dc(), 2, 1, 20, 14, 2, 2, 2, 2, source.get(), frame, 6, 6, centre);
            struct Probe {
                int x, y;
                int col, row;
            };
            // Corners keep their 2 x 2 size, so they sit at x 2-3 and 20-21, y 1-2 and 13-14. The
            // edge probes lie at or near the ends of the stretched parts, where a wrong border
            // width would show first.
            const Probe probes[] = {
                {2, 1, 0, 0},   {3, 2, 0, 0},   {20, 1, 2, 0},  {21, 2, 2, 0},   // top corners, 2 x 2 each
                {2, 13, 0, 2},  {21, 14, 2, 2},                                  // bottom corners
                {4, 1, 1, 0},   {19, 2, 1, 0},  {11, 14, 1, 2},                  // top and bottom edges
                {2, 3, 0, 1},   {21, 12, 2, 1},                                  // left and right edges
            };
            for (const Probe& p : probes) {
                EXPECT_EQ(dest.Pixel(p.x, p.y), Zone(p.col, p.row, frame)) << p.x << "," << p.y << " frame " << frame;
            }
            // Without the centre, the black ground must still be visible in the middle.
            EXPECT_EQ(dest.Pixel(11, 7), centre ? Zone(1, 1, frame) : 0u);
            EXPECT_EQ(dest.Pixel(1, 1), 0u);    // nothing outside the destination
            EXPECT_EQ(dest.Pixel(22, 15), 0u);
        }
    }
}

TEST(NineGrid, TransparentBordersKeepTheKeyColour) {
    // Top-left corner zone in the key colour: it must not reach the destination.
    std::vector<COLORREF> pixels(6 * 6, 0x00FF00);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) pixels[static_cast<size_t>(y * 6 + x)] = 0xFFFFFF;
    // Only the top-left corner holds the key colour, so the red ground must show through there
    // while the opposite corner and the centre turn green.
    quor::unique_hbitmap source(BitmapOf(6, 6, pixels));
    DibSurface dest(10, 10);
    dest.Fill(0x0000FF);
    quordraw::DrawNineGridTransparent(dest.dc(), 0, 0, 10, 10, 2, 2, 2, 2, source.get(), 0, 6, 6, true, 0xFFFFFF);
    EXPECT_EQ(dest.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(dest.Pixel(9, 0), 0x00FF00u);
    EXPECT_EQ(dest.Pixel(5, 5), 0x00FF00u);
}

TEST(GradientBitmap, BorderCornersAndRuns) {
    // Vertical, split 2: rows 1-2 run e -> f, rows 3.. run g -> h.
    quor::unique_hbitmap b(quordraw::GradientBitmap(8, 12, 0x0000FF, 0x00FF00, 2, 0x000010, 0x000020, 0x100000,
                                                    0xA00000, false, true));
    ASSERT_TRUE(b.valid());
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    const Probe probes[] = {
        {0, 0, 0x0000FF}, {2, 0, 0x0000FF}, {1, 1, 0x0000FF}, {0, 2, 0x0000FF},   // cut corner
        {3, 0, 0x00FF00}, {2, 1, 0x00FF00}, {1, 2, 0x00FF00},                     // rounded border line
        {7, 11, 0x0000FF}, {4, 0, 0x00FF00}, {0, 6, 0x00FF00}, {7, 6, 0x00FF00},   // edges
        {3, 1, 0x000010}, {3, 2, 0x000020},                                        // first run, e to f
        {3, 3, 0x100000}, {3, 10, 0xA00000},                                       // second run, g to h
    };
    // Of the 12 rows, 0 and 11 are border. The split of 2 gives rows 1 and 2 to the first run,
    // which leaves rows 3 to 10 for the second.
    for (const Probe& p : probes) EXPECT_EQ(PixelOfBitmap(b.get(), p.x, p.y), p.expected) << p.x << "," << p.y;

    // With the next-to-last argument true the corner is not cut, so the border colour reaches
    // pixel (0, 0).
    quor::unique_hbitmap square(quordraw::GradientBitmap(8, 12, 0x0000FF, 0x00FF00, 2, 1, 2, 3, 4, true, true));
    EXPECT_EQ(PixelOfBitmap(square.get(), 0, 0), 0x00FF00u);
}

TEST(GradientBitmap, SplitBeyondTheExtentIsOneReversedRun) {
    // The split of 50 exceeds the width of 10, so the first pair of colours covers all inner
    // columns, 1 to 8, and the second pair (1 and 2) must not appear.
    quor::unique_hbitmap b(quordraw::GradientBitmap(10, 6, 0, 0x808080, 50, 0x0000F0, 0x000010, 1, 2, true, false));
    EXPECT_EQ(PixelOfBitmap(b.get(), 1, 3), 0x000010u);   // f first
    EXPECT_EQ(PixelOfBitmap(b.get(), 8, 3), 0x0000F0u);   // e last
}

TEST(GradientBitmap, WideAndDegenerateSizes) {
    // Wider than any fixed table: the run reaches its end colour at the last inner column.
    quor::unique_hbitmap wide(quordraw::GradientBitmap(5000, 4, 0, 0x808080, 0, 0, 0, 0x0000FF, 0x000000, true, false));
    ASSERT_TRUE(wide.valid());
    // A horizontal run goes backwards: its last colour argument is at the left and its first at
    // the right. Columns 0 and 4999 are border, so the ends are read at 1 and 4998.
    EXPECT_EQ(PixelOfBitmap(wide.get(), 1, 2), 0x000000u);
    EXPECT_EQ(PixelOfBitmap(wide.get(), 4998, 2), 0x0000FFu);
    // At these sizes there is no inner area at all, only border; the test asks merely that a
    // bitmap still comes back.
    for (int side : {1, 2}) {
        quor::unique_hbitmap tiny(quordraw::GradientBitmap(side, side, 0x111111, 0x808080, 0, 1, 2, 3, 4, false, true));
        ASSERT_TRUE(tiny.valid()) << side;
    }
    // A zero or negative size gives null.
    EXPECT_EQ(quordraw::GradientBitmap(0, 5, 0, 0, 0, 0, 0, 0, 0, true, true), nullptr);
    EXPECT_EQ(quordraw::GradientBitmap(5, -1, 0, 0, 0, 0, 0, 0, 0, true, true), nullptr);
}

TEST(AlphaBlend, ChannelFormula) {
    // The channels of A and B are chosen to include 0 and 255, so both ends of the range are
    // exercised at every weight.
    DibSurface a(3, 1), b(3, 1), dest(3, 1);
    a.Fill(RGB(200, 0, 255));
    b.Fill(RGB(100, 255, 0));
    struct Case {
        int weight;
        COLORREF expected;
    };
    // (A x (255 - w) + B x w) >> 8 per channel: even weight 0 gives a little less than A.
    const Case cases[] = {
        {0, RGB(199, 0, 254)},
        {128, RGB(149, 127, 126)},
        {255, RGB(99, 254, 0)},
        {300, RGB(99, 254, 0)},   // weights are clamped to 0..255
    };
    // Weight 128 for red: (200 x 127 + 100 x 128) >> 8 = 38200 >> 8 = 149. A weight of 300 must
    // match 255 exactly.
    for (const Case& c : cases) {
        quordraw::AlphaBlendBoth(dest.dc(), 0, 0, 3, 1, a.dc(), 0, 0, b.dc(), 0, 0, c.weight);
        EXPECT_EQ(dest.Pixel(1, 0), c.expected) << c.weight;
    }
}

TEST(IconSilhouette, PaintsTheShapeOnly) {
    quor::unique_hicon icon(quordraw::LoadIconResource(IDI_TREND_UP));   // through the resource chain
    ASSERT_TRUE(icon.valid());
    DibSurface dest(8, 10);
    dest.Fill(0xFFFFFF);
    // As a COLORREF, 0xFF0000 is blue.
    quordraw::DrawIconSilhouette(dest.dc(), 0, 0, icon.get(), 8, 10, 0xFF0000);
    int painted = 0, other = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 8; ++x) {
            COLORREF p = dest.Pixel(x, y);
            // The comparisons add 0 or 1. Pixels that are neither the paint nor the ground go into
            // `other`, which would reveal blended edges or the icon's own colours.
            painted += p == 0xFF0000;
            other += p != 0xFF0000 && p != 0xFFFFFF;
        }
    }
    // A lower bound is enough to show that something was drawn, without tying the test to the
    // exact artwork.
    EXPECT_GT(painted, 10);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(dest.Pixel(0, 0), 0xFFFFFFu);   // transparent corner
    // Ids without an icon must give null.
    EXPECT_EQ(quordraw::LoadIconResource(0), nullptr);
    EXPECT_EQ(quordraw::LoadIconResource(1), nullptr);
}

// An icon made from a 32-bit colour image (alpha in the top byte) and a monochrome AND mask.
HICON IconOf(int width, int height, const std::vector<DWORD>& argb, const std::vector<BYTE>& andMask) {
    DWORD* bits = nullptr;
    quor::unique_hbitmap colour(DibSectionOf(width, height, &bits));
    // The copy is bounded by the vector, so it must not hold more than width x height pixels.
    std::copy(argb.begin(), argb.end(), bits);
    quor::unique_hbitmap mask(::CreateBitmap(width, height, 1, 1, andMask.data()));
    // TRUE asks for an icon rather than a cursor. CreateIconIndirect copies both bitmaps, so their
    // owners may free them on return; the icon itself belongs to the caller.
    ICONINFO info = {TRUE, 0, 0, mask.get(), colour.get()};
    return ::CreateIconIndirect(&info);
}

// Stamped icons show what DrawIconEx shows, over any ground; icons with blended or inverted
// pixels are left to DrawIconEx. The icons are never destroyed: stamps are known by handle.
TEST(IconStamp, DrawsWhatDrawIconExDraws) {
    const int w = 8, h = 10;
    std::vector<DWORD> opaqueOrClear(w * h), blended(w * h), noAlpha(w * h);
    for (int i = 0; i < w * h; ++i) {
        const DWORD rgb = static_cast<DWORD>(i * 0x030507) & 0xFFFFFF;
        // Every third pixel has alpha 0 but keeps its colour bits, so code that ignored alpha
        // would paint them and fail the comparison.
        opaqueOrClear[i] = (i % 3 ? 0xFF000000u : 0) | rgb;
        // Alpha 0x80 on two pixels of three needs real blending, which a stamp does not do.
        blended[i] = (i % 3 ? 0x80000000u : 0xFF000000u) | rgb;
        // Alpha is zero everywhere, so the mask decides what is drawn; every fourth pixel is
        // black, the others have a colour except where the pattern itself gives none.
        noAlpha[i] = i % 4 ? rgb : 0;
    }
    // Rows of a monochrome bitmap are padded to 16 bits: (8 + 15) / 16 * 2 = 2 bytes per row, 20
    // for the 10 rows.
    const std::vector<BYTE> clearMask((w + 15) / 16 * 2 * h, 0x00), cornerMask = [&] {
        std::vector<BYTE> m((w + 15) / 16 * 2 * h, 0x00);
        // y * 2 is the start of row y at that width. 0xA5 is 10100101, so the mask is set in
        // columns 0, 2, 5 and 7 of every other row.
        for (int y = 0; y < h; y += 2) m[y * 2] = 0xA5;   // ground kept (colour 0) or inverted (colour set)
        return m;
    }();
    const struct {
        const char* name;
        HICON icon;
        bool stamped;
    } icons[] = {
        {"trend up", quordraw::LoadIconResource(IDI_TREND_UP), true},
        {"trend down", quordraw::LoadIconResource(IDI_TREND_DOWN), true},
        {"trend flat", quordraw::LoadIconResource(IDI_TREND_FLAT), true},
        {"opaque or clear", IconOf(w, h, opaqueOrClear, clearMask), true},
        {"half transparent", IconOf(w, h, blended, clearMask), false},
        {"mask that inverts", IconOf(w, h, noAlpha, cornerMask), false},
    };
    // An icon that inverts or blends can look right over one plain ground, so several are tried.
    // The noise depends only on x and y, which gives both surfaces the same pixels and makes a
    // failure repeatable.
    const struct {
        const char* name;
        std::function<DWORD(int, int)> pixel;
    } grounds[] = {
        {"black", [](int, int) { return 0u; }},
        {"white", [](int, int) { return 0xFFFFFFu; }},
        {"list band", [](int, int) { return 0x161817u; }},
        {"noise", [](int x, int y) { return static_cast<DWORD>((x * 7919 + y * 104729) * 2654435761u) & 0xFFFFFF; }},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.name);
        ASSERT_NE(icon.icon, nullptr);
        // Asked before any drawing, so the answer cannot depend on an earlier DrawIconStamped call
        // for the same icon in this loop.
        EXPECT_EQ(quordraw::IconIsStamped(icon.icon, w, h), icon.stamped);
        for (const auto& ground : grounds) {
            SCOPED_TRACE(ground.name);
            DibSurface stamped(20, 20), drawn(20, 20);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) stamped.Set(x, y, ground.pixel(x, y)), drawn.Set(x, y, ground.pixel(x, y));
            }
            // The icon covers x 5 to 12 and y 4 to 13. The comparison below takes in all 20 x 20
            // pixels, so painting outside that area fails too.
            quordraw::DrawIconStamped(stamped.dc(), icon.icon, 5, 4, w, h);
            ::DrawIconEx(drawn.dc(), 5, 4, icon.icon, w, h, 0, nullptr, DI_NORMAL);
            ::GdiFlush();
            // Counting the differences gives one failure per ground with its extent, not one per
            // pixel. The top byte is masked off because it carries no visible colour.
            int differ = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) differ += (stamped.Get(x, y) & 0xFFFFFF) != (drawn.Get(x, y) & 0xFFFFFF);
            EXPECT_EQ(differ, 0);
        }
    }
}

// Every effect, however many steps, ends on the exact image and touches nothing outside.
TEST(PlayAnimation, EveryEffectEndsOnTheImage) {
    // The odd sizes do not divide evenly into most step counts, so an effect that loses a
    // remainder leaves pixels unpainted. The colours change with x and y, so a shifted image is
    // noticed as well.
    DibSurface image(37, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) ::SetPixelV(image.dc(), x, y, RGB(x * 6, y * 10, (x + y) % 2 ? 255 : 0));
    const int effects[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100, 55};
    // Zero and negative counts are included because the final image must appear even when there
    // are no steps to play.
    const int stepCounts[] = {-3, 0, 1, 3, 12, 40};
    for (int effect : effects) {
        for (int steps : stepCounts) {
            DibSurface dest(45, 31);
            dest.Fill(0x202020);
            // 41 - 4 = 37 and 28 - 5 = 23, exactly the image's size.
            const RECT rect = {4, 5, 41, 28};
            quordraw::PlayAnimation(rect, dest.dc(), image.dc(), effect, steps, 0);
            // The loops stop at the first wrong pixel, so each pair of effect and step count
            // reports once instead of up to 851 times.
            bool same = true;
            for (int y = 0; y < 23 && same; ++y)
                for (int x = 0; x < 37 && same; ++x) same = dest.Pixel(4 + x, 5 + y) == image.Pixel(x, y);
            EXPECT_TRUE(same) << "effect " << effect << " steps " << steps;
            // The surface is larger than the rectangle: these strips are the 5 rows above it, the
            // 3 below and the 4 columns to its right, and must keep the fill colour.
            EXPECT_TRUE(dest.AllPixels({0, 0, 45, 5}, 0x202020)) << "effect " << effect;
            EXPECT_TRUE(dest.AllPixels({0, 28, 45, 31}, 0x202020)) << "effect " << effect;
            EXPECT_TRUE(dest.AllPixels({41, 0, 45, 31}, 0x202020)) << "effect " << effect;
        }
    }
}

}  // namespace
