/*
 * Checks that asking twice for a pen, brush, font or icon by the same description gives one shared
 * handle, deleted when its last holder lets go. The first test runs the same steps over a table
 * whose entries make an object and hand back a function that drops that holder, so holders can go
 * in a chosen order. The second asks from four threads at once and compares the count of live
 * shared objects before and after.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "quorGdiShare.h"

namespace {

// Each kind of shared object through one table: made twice from one description, and from
// another one.
struct Kind {
    const char* name;
    DWORD type;   // GetObjectType of a live object (0: an icon, checked with GetIconInfo)
    std::function<HANDLE(int variant, std::function<void()>& release)> make;
};

bool Alive(const Kind& k, HANDLE h) {
    // GetObjectType returns 0 for a handle that no longer names a GDI object, so a deleted one
    // fails the comparison.
    if (k.type) return ::GetObjectType(h) == k.type;
    ICONINFO info = {};
    if (!::GetIconInfo(static_cast<HICON>(h), &info)) return false;
    // GetIconInfo makes new bitmaps for the caller, who must delete them.
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    return true;
}

template <class Shared>
HANDLE Keep(Shared s, std::function<void()>& release) {
    // std::function needs a copyable callable; the shared_ptr gives it one even if Shared can only
    // be moved. The returned handle owns nothing: this holder lasts until release is run or
    // destroyed.
    auto held = std::make_shared<Shared>(std::move(s));
    release = [held] { held->reset(); };
    return held->get();
}

HMODULE Library() { return ::GetModuleHandleW(L"quorwindowbase.dll"); }

BOOL CALLBACK FirstNumberedIcon(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
    if (!IS_INTRESOURCE(name)) return TRUE;
    *reinterpret_cast<UINT*>(out) = (UINT)(ULONG_PTR)name;
    return FALSE;
}

UINT AnIconOfTheLibrary() {
    // The library's icons are its resources; take the first one it has.
    UINT found = 0;
    ::EnumResourceNamesW(Library(), RT_GROUP_ICON, &FirstNumberedIcon, reinterpret_cast<LONG_PTR>(&found));
    return found;
}

const Kind kKinds[] = {
    {"pen", OBJ_PEN,
     [](int v, std::function<void()>& r) { return Keep(quorwb::SharePen(PS_SOLID, 1 + v, 0x102030), r); }},
    {"brush", OBJ_BRUSH, [](int v, std::function<void()>& r) { return Keep(quorwb::ShareSolidBrush(0x405060 + v), r); }},
    {"font", OBJ_FONT,
     [](int v, std::function<void()>& r) { return Keep(quorwb::ShareFont(12 + v, FW_NORMAL, L"Arial"), r); }},
    {"icon", 0,
     [](int v, std::function<void()>& r) {
         return Keep(quorwb::ShareIcon(Library(), AnIconOfTheLibrary(), 16 + 16 * v), r);
     }},
};

TEST(GdiShare, OneObjectPerDescriptionAliveUntilItsLastHolderGoes) {
    ASSERT_NE(0u, AnIconOfTheLibrary());
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        std::function<void()> releaseA, releaseB, releaseOther, releaseAgain;
        HANDLE a = k.make(0, releaseA), b = k.make(0, releaseB), other = k.make(1, releaseOther);
        ASSERT_NE(nullptr, a);
        EXPECT_EQ(a, b) << "the same description: the same object";
        EXPECT_NE(a, other);
        releaseA();
        EXPECT_TRUE(Alive(k, b)) << "the other holder still draws with it";
        releaseB();
        // Checked before anything new is made, since Windows may reuse a freed handle value. For
        // the same reason the object made again is only checked for being alive, not compared with
        // a.
        EXPECT_FALSE(Alive(k, b)) << "deleted with its last holder";
        EXPECT_TRUE(Alive(k, other));
        HANDLE again = k.make(0, releaseAgain);
        EXPECT_TRUE(Alive(k, again)) << "asked again after it went: made anew";
        releaseAgain();
        releaseOther();
    }
}

TEST(GdiShare, HoldersOnManyThreadsGetOneObject) {
    const size_t before = quorwb::SharedGdiObjects();
    {
        // Held through the whole run; otherwise the pen could go between two requests and come
        // back with another handle.
        quorwb::SharedGdiPen kept = quorwb::SharePen(PS_DASH, 1, 0x0A0B0C);
        std::atomic<int> other{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i) {
                    quorwb::SharedGdiPen p = quorwb::SharePen(PS_DASH, 1, 0x0A0B0C);
                    if (p.get() != kept.get()) other.fetch_add(1);
                    // All four threads pass through the same 500 colours, so one may drop a brush
                    // while another asks for it.
                    quorwb::SharedGdiBrush passing = quorwb::ShareSolidBrush(0x010000 + i);   // made and dropped
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(0, other.load());
        EXPECT_EQ(before + 1, quorwb::SharedGdiObjects()) << "only the kept pen is alive";
    }
    EXPECT_EQ(before, quorwb::SharedGdiObjects());
}

}  // namespace
