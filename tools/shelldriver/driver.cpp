/*
 * Saves screen pictures of windows and computes control rectangles from a separate layout of the
 * skin, not from the running terminal; both report failure only through the returned bool.
 */
#include "driver.h"

#include <cwchar>

#include "testkit.h"

bool SaveWindow(HWND hwnd, const std::wstring& path) {
    auto shot = ShootScreen(hwnd);
    // A failed capture gives a null shot, which skips the save and is reported like a failed
    // write.
    const bool ok = shot && testkit::SavePng(*shot, path);
    wprintf(L"shelldriver: %ls %ls\n", ok ? L"saved" : L"could not save", path.c_str());
    return ok;
}

bool ControlRect(const std::wstring& home, const wchar_t* layout, const wchar_t* control, RECT& out, int width,
                 int height) {
    const driverkit::SkinMirror mirror(home, layout, SIZE{width, height}, {}, {}, driverkit::MirrorSize::kAsAttached);
    SkinPlugin* c = mirror.Plugin(control);
    // When the layout has no such control, the result is false and out keeps its old value.
    return c && Plugin_GetRect(c, &out);
}
