#pragma once
// The entries a window (list, chart, quote panel, the main frame's bottom bar) uses to receive an
// instrument's live ticks or minutes, and to read what the fan-out threads post to it.
//
// A subscription is per window and instrument (market id and code). The first subscriber of an
// instrument makes the session ask the server for it; later subscribers get the instrument's
// latest ring slot at once (unless noImmediate). Every decoded update is then posted to each
// subscriber: WM_SOCKET_DATA, or WM_SUBSCRIBE_DATA_MAINFRAME when the subscriber is the main frame,
// with wParam the data command (ticks 0x20002 full / 0x20003 increment, minutes 0x20015 full /
// 0x20016 update) and lParam the ring slot; a window that takes blocks (every module window) gets
// one WM_LIVE_BLOCK per fan-out pass with the same items in order instead. A window that is destroyed is dropped at the next
// update of its instruments; unsubscribing first is still the polite way out.
// Any thread may call these; the communication library takes its queue locks itself.
#include <windows.h>

#include <cstdint>

#include "quorrecords.h"

// serial: the window also wants the instrument's serial data (the day's ticks, resp. minutes, as
// WM_SOCKET_DATA 0x20031) after a re-login or a market reload.
// noImmediate: a further subscriber does not get the cached slot at once.
void liveSubscribeTick(HWND owner, int market, const char* code, bool serial = false, bool noImmediate = false);
void liveUnsubscribeTick(HWND owner, int market, const char* code);
void liveSubscribeMinute(HWND owner, int market, const char* code, bool serial = false, bool noImmediate = false);
void liveUnsubscribeMinute(HWND owner, int market, const char* code);

// What a posted slot holds. True with the record and its instrument's market and code-list
// position; false when the slot is 0 (no data yet), outside the ring, or already reused for
// another instrument (the ring wrapped before the window read it).
bool readTickSlot(LPARAM slot, tagMARKETDATABase& out, int* market = nullptr, int* position = nullptr);
bool readMinuteSlot(LPARAM slot, tagMinuteDataBase& out, int* market = nullptr, int* position = nullptr);
