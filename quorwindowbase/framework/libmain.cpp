// quorwindowbase.dll's start: an extension library of our MFC-compatible layer that, when loaded,
// registers the menu window class, loads the shared cursors, sets the program's home folder and
// makes the font table.
#include <windows.h>

#include <cwchar>
#include <vector>

#include "CDynLinkLibrary.h"
#include "quorIni.h"
#include "quorLibrary.h"
#include "quorShared.h"
#include "quordatacache.h"

HFONT fontMenu = nullptr;
HFONT fontRegular[kQuorFontCount] = {};
HFONT fontBold[kQuorFontCount] = {};

namespace quorwb {

SharedCursors g_cursors;
HFONT g_defaultGuiFont = nullptr;

namespace {

AFX_EXTENSION_MODULE g_extension = {FALSE, nullptr, nullptr};
HMODULE g_module = nullptr;
const wchar_t kDefaultFace[] = L"微软雅黑";

void DeleteFont(HFONT* font) {
    if (*font) ::DeleteObject(*font);
    *font = nullptr;
}

// A font of the table with the face it was made with.
struct TableFont {
    HFONT* font;
    int height;
    const wchar_t* suffix;
    int weight;
    wchar_t face[32];
};
TableFont g_table[1 + 2 * kQuorFontCount];

// Fonts replaced while windows may still hold them: deleted when the library is unloaded.
std::vector<HFONT> g_retired;

void ReadFace(const TableFont& f, wchar_t (&face)[32]) {
    wchar_t key[16];
    swprintf(key, 16, L"font%d%ls", f.height, f.suffix);
    face[0] = 0;
    quorReadString(L"sysfont", key, kDefaultFace, face, 32, nullptr);
    if (!face[0]) wcscpy(face, kDefaultFace);
}

void DeleteFonts() {
    for (TableFont& f : g_table) {
        if (f.font) DeleteFont(f.font);
        f.face[0] = 0;
    }
    for (HFONT font : g_retired) ::DeleteObject(font);
    g_retired.clear();
}

}  // namespace

// Makes each font of the table whose configured face differs from the one it has (every font at
// load). A font replaced later is kept until unload: a window may have been given it.
void RefreshFonts() {
    if (!g_table[0].font) {
        int k = 0;
        g_table[k++] = {&fontMenu, 18, L"", FW_NORMAL, {}};
        for (int i = 0; i < kQuorFontCount; ++i) g_table[k++] = {&fontRegular[i], kQuorFontHeights[i], L"", FW_NORMAL, {}};
        for (int i = 0; i < kQuorFontCount; ++i) g_table[k++] = {&fontBold[i], kQuorFontHeights[i], L"b", FW_MEDIUM, {}};
    }
    for (TableFont& f : g_table) {
        wchar_t face[32];
        ReadFace(f, face);
        if (*f.font && wcscmp(face, f.face) == 0) continue;
        HFONT made = ::CreateFontW(f.height, 0, 0, 0, f.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        if (!made) continue;
        if (*f.font) g_retired.push_back(*f.font);
        *f.font = made;
        wcscpy(f.face, face);
    }
}

namespace {

// The program's home folder is the library's own folder, with its trailing backslash.
void SetMainHome(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return;
    slash[1] = 0;
    wcsncpy(__main_home__, path, MAX_PATH - 1);
    __main_home__[MAX_PATH - 1] = 0;
    ::SetCurrentDirectoryW(__main_home__);
}

void RegisterMenuClass(HMODULE module) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (::GetClassInfoExW(module, kMenuClassName, &wc)) return;
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &MenuWndProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClassName;
    ::RegisterClassExW(&wc);
}

}  // namespace

HMODULE LibraryModule() { return g_module; }

}  // namespace quorwb

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    using namespace quorwb;
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extension, instance)) return FALSE;
        g_module = instance;
        RegisterMenuClass(instance);
        g_cursors.hand = ::LoadCursorW(nullptr, IDC_HAND);
        g_cursors.sizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
        g_cursors.sizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
        g_cursors.arrow = ::LoadCursorW(nullptr, IDC_ARROW);
        g_defaultGuiFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        SetMainHome(instance);
        RefreshFonts();   // the configuration path is not set yet: quorui_InitInstance makes them again
        new CDynLinkLibrary(g_extension);   // joins the resource chain; freed by AfxTermExtensionModule
    } else if (reason == DLL_PROCESS_DETACH) {
        if (!reserved) {
            // Unloaded while the process goes on: nothing may keep pointing into this library.
            quorui_ExitInstance();
            DeleteFonts();
            ::UnregisterClassW(kMenuClassName, instance);
        }
        AfxTermExtensionModule(g_extension);
    }
    return TRUE;
}
