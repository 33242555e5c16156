/*
 * Requests Winsock 2.2; WSAStartup returns zero on success, hence the comparison.
 */
#include <winsock2.h>

#include "AfxSocket.h"

BOOL AfxSocketInit(WSAData* lpwsaData) {
    WSADATA data{};
    int r = WSAStartup(MAKEWORD(2, 2), &data);
    if (lpwsaData) *lpwsaData = data;
    return r == 0;
}
