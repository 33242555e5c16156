// Popup animations: an image played into a rectangle step by step, ending on the whole image.
#include <algorithm>
#include <random>

#include "quorDraw.h"
#include "unique_handle.h"

namespace quordraw {
namespace {

// The effect choice and the random pixels draw from this one generator, seeded from the tick count
// on first use. It is returned by reference so that each draw moves the shared sequence on.
std::minstd_rand& Random() {
    static std::minstd_rand generator(::GetTickCount());
    return generator;
}

// Lowers the step count until every step moves at least one pixel.
int StepsFor(int effect, int steps, int w, int h) {
    // The blinds divide twice because the picture is cut into about s slats and each slat must
    // itself grow by a pixel per step. With h = 100 and 20 steps, 100 / 20 / 20 is 0, and the
    // count falls until 100 / 10 / 10 gives 1, so 10 steps are played. A single step fits any
    // rectangle of at least one pixel, so the search ends there at the latest.
    auto fits = [&](int s) {
        switch (effect) {
        case kAnimRollDown:
        case kAnimOpenVertical:
        case kAnimStretchHeight:
            return h / s >= 1;
        case kAnimRollRight:
        case kAnimOpenHorizontal:
        case kAnimStretchWidth:
            return w / s >= 1;
        case kAnimBlindsHorizontal:
            return h / s / s >= 1;
        case kAnimBlindsVertical:
            return w / s / s >= 1;
        case kAnimRollDownRight:
            return h / s >= 1 && w / s >= 1;
        default:
            return true;
        }
    };
    while (steps > 1 && !fits(steps)) --steps;
    return steps;
}

void Pause(int ms) {
    if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

void RandomPixels(HDC dest, int left, int top, int w, int h, HDC image, int durationMs) {
    // Half as many draws as there are pixels, and a pixel may be drawn twice, so the image is
    // still incomplete here; the full copy at the end of PlayAnimation fills the gaps. The
    // widening to long long comes before the product, which could overflow an int.
    const long long count = static_cast<long long>(w) * h / 2;
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(durationMs);
    std::uniform_int_distribution<int> column(0, w - 1), row(0, h - 1);
    // Must stay a reference: a copy would leave the shared generator where it was, and the next
    // call would repeat the same points.
    auto& random = Random();
    for (long long i = 0; i < count; ++i) {
        int x = column(random), y = row(random);
        ::BitBlt(dest, left + x, top + y, 1, 1, image, x, y, SRCCOPY);
        // A large area would take far longer than the animation is meant to last.
        if ((i & 255) == 255 && ::GetTickCount64() >= deadline) break;
    }
}

void Fade(HDC dest, int left, int top, int w, int h, HDC image, int steps, int durationMs) {
    // A snapshot of what lies under the popup. Each step blends from it rather than from the
    // screen, which already holds the previous step. If it cannot be made, the fade is skipped and
    // the caller's full copy still shows the image.
    quor::unique_hdc before(::CreateCompatibleDC(dest));
    quor::unique_hbitmap bitmap(::CreateCompatibleBitmap(dest, w, h));
    if (!before || !bitmap) return;
    quor::select_guard selected(before.get(), bitmap.get());
    ::BitBlt(before.get(), 0, 0, w, h, dest, left, top, SRCCOPY);
    for (int i = 0; i < steps; ++i) {
        // The weight starts at 0 and stops short of the full image: 4 steps give 0, 63, 127 and
        // 191. The final copy in PlayAnimation is the last stage of the fade.
        AlphaBlendBoth(dest, left, top, w, h, before.get(), 0, 0, image, 0, 0, i * 255 / steps);
        // The pauses add up to about a third of the duration, and the blending time comes on top:
        // 300 ms in 10 steps pauses 10 ms each time.
        Pause(durationMs / steps / 3);
    }
}

}  // namespace

void PlayAnimation(const RECT& rect, HDC dest, HDC image, int effect, int steps, int durationMs) {
    const int left = rect.left, top = rect.top;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!dest || !image || w <= 0 || h <= 0) return;
    steps = std::max(steps, 1);
    durationMs = std::clamp(durationMs, 0, kMaxAnimationMs);
    // The random choice is settled before StepsFor, since the step limit depends on the effect.
    // The upper bound 12 is the last index of kChoices and must change with the list.
    if (effect == kAnimRandom) {
        static const int kChoices[] = {kAnimRollDown,       kAnimRollRight,     kAnimOpenVertical, kAnimOpenHorizontal,
                                       kAnimBlindsHorizontal, kAnimBlindsVertical, kAnimStretchHeight, kAnimStretchWidth,
                                       kAnimGrowCorner,      kAnimRollDownRight, kAnimRandomPixels, kAnimFade,
                                       kAnimNone};
        effect = kChoices[std::uniform_int_distribution<int>(0, 12)(Random())];
    }
    steps = StepsFor(effect, steps, w, h);
    // The divisions drop the remainder: a height of 103 in 10 steps gives bands of 10, so the loop
    // ends at 100 rows and the last 3 come with the full copy.
    const int stepW = w / steps, stepH = h / steps;
    const int pause = durationMs / steps;
    // Matters to the two stretch effects; the caller's mode is put back after the switch because
    // the context is not ours.
    const int oldMode = ::SetStretchBltMode(dest, COLORONCOLOR);

    switch (effect) {
    case kAnimRandomPixels:
        RandomPixels(dest, left, top, w, h, image, durationMs);
        break;
    case kAnimFade:
        Fade(dest, left, top, w, h, image, steps, durationMs);
        break;
    case kAnimRollDown:
    case kAnimRollRight:
    case kAnimOpenVertical:
    case kAnimOpenHorizontal:
    case kAnimBlindsHorizontal:
    case kAnimBlindsVertical:
    case kAnimGrowCorner:
    case kAnimRollDownRight:
    case kAnimStretchHeight:
    case kAnimStretchWidth:
        for (int i = 1; i <= steps; ++i) {
            const int bandH = i * stepH, bandW = i * stepW;
            switch (effect) {
            case kAnimRollDown:   // the bottom of the image slides in from the top
                ::BitBlt(dest, left, top, w, bandH, image, 0, h - bandH, SRCCOPY);
                break;
            case kAnimRollRight:
                ::BitBlt(dest, left, top, bandW, h, image, w - bandW, 0, SRCCOPY);
                break;
            // The band grows from the middle both ways, and source and destination use the same
            // offset, so the picture stands still while it is uncovered.
            case kAnimOpenVertical:
                ::BitBlt(dest, left, top + (h - bandH) / 2, w, bandH, image, 0, (h - bandH) / 2, SRCCOPY);
                break;
            case kAnimOpenHorizontal:
                ::BitBlt(dest, left + (w - bandW) / 2, top, bandW, h, image, (w - bandW) / 2, 0, SRCCOPY);
                break;
            case kAnimBlindsHorizontal: {
                // With h = 250 and 10 steps a slat is 25 rows and grows by 25 / 10 = 2 rows a
                // step, reaching 20; the full copy closes the gaps.
                const int shown = std::min(i * (stepH / steps), stepH);
                // Ends only because StepsFor keeps stepH at 1 or more for this effect. A remainder
                // makes one more, shorter slat, which h - y keeps inside the image.
                for (int y = 0; y < h; y += stepH) {
                    ::BitBlt(dest, left, top + y, w, std::min(shown, h - y), image, 0, y, SRCCOPY);
                }
                break;
            }
            case kAnimBlindsVertical: {
                const int shown = std::min(i * (stepW / steps), stepW);
                for (int x = 0; x < w; x += stepW) {
                    ::BitBlt(dest, left + x, top, std::min(shown, w - x), h, image, x, 0, SRCCOPY);
                }
                break;
            }
            // Multiplies before dividing, because StepsFor does not limit this effect and stepW or
            // stepH may be 0: a width of 5 in 10 steps still grows as 0, 1, 1, 2 and so on to 5.
            case kAnimGrowCorner:
                ::BitBlt(dest, left, top, i * w / steps, i * h / steps, image, 0, 0, SRCCOPY);
                break;
            case kAnimRollDownRight:
                ::BitBlt(dest, left, top, bandW, bandH, image, 0, h - bandH, SRCCOPY);
                break;
            case kAnimStretchHeight:
                ::StretchBlt(dest, left, top, w, bandH, image, 0, 0, w, h, SRCCOPY);
                break;
            case kAnimStretchWidth:
                ::StretchBlt(dest, left, top, bandW, h, image, 0, 0, w, h, SRCCOPY);
                break;
            }
            ::GdiFlush();
            Pause(pause);
        }
        break;
    // kAnimNone and unknown effect numbers play nothing and go straight to the full copy.
    default:
        break;
    }
    ::SetStretchBltMode(dest, oldMode);
    ::BitBlt(dest, left, top, w, h, image, 0, 0, SRCCOPY);
}

}  // namespace quordraw
