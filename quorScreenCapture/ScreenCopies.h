#pragma once
// The two photographs of the screen a capture works on: the colour copy as the screen was at
// the moment of capture, and the grey copy shown under the selection. Both are top-down 32-bit
// DIB sections, so every row is exactly width x 4 bytes and the grey pass walks the bits
// directly.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "unique_handle.h"

namespace capture {

// Turns 32-bit pixels (blue, green, red, unused) grey: each of the three colour bytes becomes
// their integer mean, (blue + green + red) / 3; the fourth byte is left alone.
void MakeGrey(uint32_t* pixels, size_t count);

class ScreenCopies {
public:
    ScreenCopies() = default;
    ScreenCopies(const ScreenCopies&) = delete;
    ScreenCopies& operator=(const ScreenCopies&) = delete;

    // Photographs the whole primary screen (HORZRES x VERTRES of the display) now; false when
    // the display or the memory for the copies cannot be had, with nothing kept.
    bool Take();
    void Release();
    bool valid() const { return colour_.dc.valid(); }
    SIZE size() const { return size_; }
    HDC colour() const { return colour_.dc.get(); }
    HDC grey() const { return grey_.dc.get(); }

    // A new device-dependent bitmap holding `area` of the colour copy (clipped to the screen);
    // the caller owns it. Null for an empty area.
    HBITMAP CopyArea(const RECT& area) const;

private:
    struct Dib {
        quor::unique_hbitmap bitmap;   // declared first: the DC is destroyed first, then the bitmap
        quor::unique_hdc dc;
        uint32_t* bits = nullptr;
        // The DC first, so the bitmap is no longer selected when it is deleted.
        void Reset() {
            dc.reset();
            bitmap.reset();
            bits = nullptr;
        }
    };
    static bool MakeDib(HDC reference, SIZE size, Dib* out);

    SIZE size_{0, 0};
    Dib colour_;
    Dib grey_;
};

}  // namespace capture
