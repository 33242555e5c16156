#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "LiveSubscriptions.h"

void liveSubscribeTick(HWND, int, const char*, bool, bool) {}
void liveUnsubscribeTick(HWND, int, const char*) {}
void liveSubscribeMinute(HWND, int, const char*, bool, bool) {}
void liveUnsubscribeMinute(HWND, int, const char*) {}
bool readTickSlot(LPARAM, tagMARKETDATABase&, int*, int*) { return false; }
bool readMinuteSlot(LPARAM, tagMinuteDataBase&, int*, int*) { return false; }
