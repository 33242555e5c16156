// The themed image sets: the menu artwork is drawn in marker colours (see art/) and recoloured
// here into the menu's theme, so one drawing serves every variant.
#include <iterator>

#include "quorDraw.h"
#include "quorLibrary.h"
#include "quorLook.h"
#include "quorResources.h"
#include "quorShared.h"
#include "unique_handle.h"

namespace quorwb {

// Holds the only owning handles of the menu images. quorui_ExitInstance deletes them, so users
// borrow them and must not keep copies across a new quorui_InitInstance.
MenuImages g_menuImages;

namespace {

// The size is the one requested when the bitmap is loaded; the slot owns the handle from then
// until quorui_ExitInstance.
struct SharedBitmapSlot {
    UINT id;
    int width, height;
    HBITMAP bitmap;
};

// Loading, lookup and deletion all run over this table, so a new shared bitmap needs only a row
// here. The order has no meaning, since lookup goes by id.
SharedBitmapSlot g_sharedBitmaps[] = {
    {IDB_TOOL_UP, 18, 18, nullptr},     {IDB_TOOL_DOWN, 18, 18, nullptr},   {IDB_TOOL_LEFT, 18, 18, nullptr},
    {IDB_TOOL_RIGHT, 18, 18, nullptr},  {IDB_TOOL_ZOOM_IN, 18, 18, nullptr}, {IDB_TOOL_ZOOM_OUT, 18, 18, nullptr},
    {IDB_EXPAND_PLUS, 18, 18, nullptr}, {IDB_EXPAND_MINUS, 18, 18, nullptr}, {IDB_TITLE_GRIP, 2, 19, nullptr},
    {IDB_SORT_DOWN, 9, 12, nullptr},    {IDB_SORT_UP, 9, 12, nullptr},       {IDB_CHECK_OFF, 12, 12, nullptr},
    {IDB_CHECK_ON, 12, 12, nullptr},    {IDB_MARKER_UP, 9, 9, nullptr},      {IDB_MARKER_DOWN, 9, 9, nullptr},
    {IDB_MARKER_FLAT, 9, 9, nullptr},   {IDB_MARKER_RED, 9, 9, nullptr},     {IDB_MARKER_GREEN, 9, 9, nullptr},
};

struct SharedIconSlot {
    UINT id;
    HICON icon;
};

SharedIconSlot g_sharedIcons[] = {{IDI_TREND_UP, nullptr}, {IDI_TREND_DOWN, nullptr}, {IDI_TREND_FLAT, nullptr}};

// Marker colours of the menu-bar drawing: seven fixed parts (top line, bottom line, fill, left
// edge, right edge and two spare), then the 25 rows of the gradient.
constexpr int kBarFixed = 7;
constexpr int kBarRun1 = 8, kBarRun2 = 17;
// 7 fixed parts and 8 + 17 gradient rows make 32 colour pairs.
constexpr int kBarMap = kBarFixed + kBarRun1 + kBarRun2;
const COLORREF kBarFixedMarkers[kBarFixed] = {0x000001, 0x0000C8, 0x00C800, 0xC80000, 0x0000FA, 0x00FA00, 0xFA0000};
// Row i has red 100 + i, so rows 0 to 24 give reds 100 to 124 with blue 100. No fixed marker has
// that mix, so the two groups cannot collide.
COLORREF BarRunMarker(int i) { return RGB(100 + i, 0, 100); }

// The item background of horizontal menus: its frame in marker 250, then 21 gradient rows.
constexpr int kItemRun1 = 10, kItemRun2 = 11;
constexpr int kItemMap = 1 + kItemRun1 + kItemRun2;
// Rows 0 to 20 give greens 100 to 120, each a distinct marker.
COLORREF ItemRunMarker(int i) { return RGB(0, 100 + i, 100); }

// A drawing that could not be loaded ends as a null image rather than an error, so the builders
// need no checks of their own.
HBITMAP Recolor(HBITMAP source, int count, const COLORREF* from, const COLORREF* to) {
    return source ? quordraw::RecolorBitmap(source, count, from, to) : nullptr;
}

// Like the other builders, it overwrites the handles without deleting them, so the slots must be
// empty on entry; quorui_InitInstance sees to that.
void BuildBar(HMODULE module) {
    quor::unique_hbitmap source(quordraw::LoadBitmapResource(module, IDB_MENU_BAR, 64, 64));
    COLORREF from[kBarMap];
    for (int i = 0; i < kBarFixed; ++i) from[i] = kBarFixedMarkers[i];
    for (int i = 0; i < kBarRun1 + kBarRun2; ++i) from[kBarFixed + i] = BarRunMarker(i);
    // `from` and `to` run in parallel: entry k is the replacement for marker k. The lists fill
    // only the 7 fixed parts; the other 25 entries are zero, which is black, until the runs below
    // are written.
    COLORREF to[2][kBarMap] = {
        {0x252525, 0xE5E5E5, 0xD8D8D8, 0xF0F0F0, 0xBDBDBD, 0xE0E0E0, 0xE0E0E0},
        {0x191919, 0xDEDEDE, 0xD0D0D0, 0xEBEBEB, 0xB4B4B4, 0xD8D8D8, 0xD8D8D8},
    };
    // Entries 7 to 14 run from 0xF8F8F8 to 0xEEEEEE, and entries 15 to 31 from 0xEBEBEB to
    // 0xD2D2D2.
    quordraw::ColorRuns2(to[0] + kBarFixed, kBarRun1, kBarRun2, 0xF8F8F8, 0xEEEEEE, 0xEBEBEB, 0xD2D2D2);
    quordraw::ColorRuns2(to[1] + kBarFixed, kBarRun1, kBarRun2, 0xF2F2F2, 0xE6E6E6, 0xE3E3E3, 0xC8C8C8);
    // Pairs are applied one after another, so a replacement must not equal a later marker or it
    // would be changed again. Here the replacements are greys and no marker is.
    g_menuImages.bar[0] = Recolor(source.get(), kBarMap, from, to[0]);
    g_menuImages.bar[1] = Recolor(source.get(), kBarMap, from, to[1]);
    g_menuImages.companion[0] = 0xF4F4F4;
    g_menuImages.companion[1] = 0xFFFFFF;
}

void BuildItem(HMODULE module) {
    quor::unique_hbitmap source(quordraw::LoadBitmapResource(module, IDB_MENU_ITEM, 16, 23));
    COLORREF from[kItemMap];
    // As a COLORREF, 250 is 0x0000FA, pure red 250.
    from[0] = 250;
    for (int i = 0; i < kItemRun1 + kItemRun2; ++i) from[1 + i] = ItemRunMarker(i);
    COLORREF to[2][kItemMap] = {{0xD8D8D8}, {0xDFDFDF}};
    // Darkens over the first 10 rows and lightens again over the last 11, so the item looks
    // darkest near its middle.
    quordraw::ColorRuns2(to[0] + 1, kItemRun1, kItemRun2, 0xE5E5E5, 0xC4C4C4, 0xC4C4C4, 0xE5E5E5);
    quordraw::ColorRuns2(to[1] + 1, kItemRun1, kItemRun2, 0xF5F5F5, 0xD4D4D4, 0xD4D4D4, 0xF5F5F5);
    g_menuImages.item[0] = Recolor(source.get(), kItemMap, from, to[0]);
    g_menuImages.item[1] = Recolor(source.get(), kItemMap, from, to[1]);
}

void BuildSmallParts(HMODULE module) {
    {
        quor::unique_hbitmap source(quordraw::LoadBitmapResource(module, IDB_MENU_HIGHLIGHT, 16, 23));
        // Both markers take the same colour, which makes the frame and the fill of the highlight
        // one flat area.
        const COLORREF from[] = {0xEBEBEB, 0x6E6E6E}, to[] = {0x9FB5DE, 0x9FB5DE};
        g_menuImages.highlight = Recolor(source.get(), 2, from, to);
    }
    {
        quor::unique_hbitmap source(quordraw::LoadBitmapResource(module, IDB_MENU_SEPARATOR, 8, 2));
        const COLORREF from[] = {250, 0xFA00}, to[] = {0xB7BECB, 0xB7BECB};
        g_menuImages.separator = Recolor(source.get(), 2, from, to);
    }
    {
        quor::unique_hbitmap source(quordraw::LoadBitmapResource(module, IDB_MENU_ARROW, 5, 9));
        const COLORREF from[] = {250, 0xF0F0F0};
        // The normal arrow maps 0xF0F0F0 to itself, so its ground stays as drawn; the highlighted
        // one replaces the ground too.
        const COLORREF normal[] = {0x181818, 0xF0F0F0}, highlighted[] = {0x404040, 0x9FB5DD};
        g_menuImages.arrow[0] = Recolor(source.get(), 2, from, normal);
        g_menuImages.arrow[1] = Recolor(source.get(), 2, from, highlighted);
    }
}

template <class T>
void DeleteGdi(T* object) {
    // Clearing the handle makes a second call harmless. GDI does not delete an object that is
    // still selected into a device context, so drawing with it must be over.
    if (*object) ::DeleteObject(*object);
    *object = nullptr;
}

}  // namespace

// The handle is borrowed: the caller must not delete it. Null also stands for a bitmap whose load
// failed.
HBITMAP SharedBitmap(UINT id) {
    for (const auto& slot : g_sharedBitmaps) {
        if (slot.id == id) return slot.bitmap;
    }
    return nullptr;
}

HICON SharedIcon(UINT id) {
    for (const auto& slot : g_sharedIcons) {
        if (slot.id == id) return slot.icon;
    }
    return nullptr;
}

}  // namespace quorwb

void quorui_InitInstance() {
    using namespace quorwb;
    // Frees the set of an earlier call, so initialising again does not leak; the first time all
    // handles are null and nothing happens.
    quorui_ExitInstance();
    // The fonts were made when the library was loaded, before the program set the configuration
    // path: only now can the faces of [sysfont] apply.
    RefreshFonts();
    HMODULE module = LibraryModule();
    BuildBar(module);
    g_quorLook.menuColor2 = 0xE0E0E0;
    g_quorLook.menuBackground = 0xE0E0E0;
    g_quorLook.menuText = 0x000000;
    g_menuImages.framePen = ::CreatePen(PS_SOLID, 1, 0x8A8A8A);
    BuildItem(module);
    BuildSmallParts(module);
    for (auto& slot : g_sharedBitmaps) {
        slot.bitmap = quordraw::LoadBitmapResource(module, slot.id, slot.width, slot.height);
    }
    for (auto& slot : g_sharedIcons) slot.icon = quordraw::LoadIconResource(slot.id);
}

// Can be called repeatedly, or without a matching start. The fonts and the theme colours are left
// as they are.
void quorui_ExitInstance() {
    using namespace quorwb;
    for (HBITMAP& b : g_menuImages.bar) DeleteGdi(&b);
    for (HBITMAP& b : g_menuImages.item) DeleteGdi(&b);
    for (HBITMAP& b : g_menuImages.arrow) DeleteGdi(&b);
    DeleteGdi(&g_menuImages.highlight);
    DeleteGdi(&g_menuImages.separator);
    DeleteGdi(&g_menuImages.framePen);
    for (auto& slot : g_sharedBitmaps) DeleteGdi(&slot.bitmap);
    for (auto& slot : g_sharedIcons) {
        // Icons are not GDI objects, so DeleteObject would not free them.
        if (slot.icon) ::DestroyIcon(slot.icon);
        slot.icon = nullptr;
    }
}
