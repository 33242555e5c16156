#pragma once
// Window messages that cross module boundaries, their status codes, and the one pair of helpers
// that carry window handles through 32-bit fields (frame headers, subscription items).
#include <windows.h>

#include <cstdint>

// wParam: command code; lParam: a quor_memory_malloc block with the payload, owned by the
// receiver, which releases it with quor_memory_release. quor_memory_size(block) is the payload
// length, so the receiver bounds its parsing by it.
constexpr UINT WM_SOCKET_DATA = 0x1401;
// To the main frame. wParam: one of the QUOR_STATUS_* codes; lParam: const wchar_t* text. The
// sender never frees it and overwrites it only after many more status messages.
constexpr UINT WM_STATUS_TEXT = 0x2401;
// To the main frame after an automatic re-login. wParam 0; lParam: const char* to the 557-byte
// login reply. The sender never frees it and overwrites it only many re-logins later.
constexpr UINT WM_RELOGIN_REPLY = 0x6402;

constexpr WPARAM QUOR_STATUS_CONNECTION_LOST = 0x80001;
constexpr WPARAM QUOR_STATUS_CONNECTION_RESTORED = 0x80002;
constexpr WPARAM QUOR_STATUS_COMMON_DATA = 0x80003;

// Window handles travel as 32 bits on the wire and in shared records: Windows keeps user handles
// within 32 bits in both builds, and the sign extension matches what the system does itself.
inline uint32_t HwndToWire(HWND hwnd) { return (uint32_t)(LONG)(LONG_PTR)hwnd; }
inline HWND HwndFromWire(uint32_t wire) { return (HWND)(LONG_PTR)(LONG)wire; }

// ---- grid scroll bars and resize tracker (posted to the grid that owns them) ---------------
// wParam: the dragged handle's id; lParam: its new x (vertical edge) or y (horizontal edge).
constexpr UINT UWM_TRACE = 0x9D01;
// wParam: 1 horizontal bar, 0 vertical; lParam: the new scroll position.
constexpr UINT UWM_SCROLLBAR = 0x9D02;
// A thumb drag ended or an arrow button was released. wParam 0, lParam 0.
constexpr UINT UWM_SCROLL_END = 0x9D03;
// The vertical bar jumped by a track click: the grid subscribes its newly visible rows.
constexpr UINT UWM_LIST_SUBSCRIBE = 0x9D07;
