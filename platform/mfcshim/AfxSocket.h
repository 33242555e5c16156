#pragma once
// Windows Sockets start-up for the program (version 2.2). TRUE when sockets are usable; the
// start-up data goes to lpwsaData when given. (WSADATA is declared by <winsock2.h>, which
// callers that look at it include themselves.)
#include "mfcshim_api.h"

struct WSAData;

MFCSHIM_API BOOL AfxSocketInit(WSAData* lpwsaData = nullptr);
