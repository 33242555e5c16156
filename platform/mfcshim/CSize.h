/*
 * Adds zero initialisation, conversion from SIZE and comparison by value to SIZE, with no data of
 * its own.
 */
#pragma once
// A size that is a SIZE.
#include <windows.h>

class CSize : public SIZE {
public:
    CSize() noexcept { cx = 0; cy = 0; }
    CSize(int initCX, int initCY) noexcept { cx = initCX; cy = initCY; }
    CSize(SIZE s) noexcept { cx = s.cx; cy = s.cy; }
    bool operator==(SIZE s) const noexcept { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const noexcept { return !(*this == s); }
};
