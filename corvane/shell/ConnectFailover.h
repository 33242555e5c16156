#pragma once
// Connecting to a quote server from the fetched list: a random server first, then every other
// one in list order; with an empty list the configured fallback ([remote] url and port).
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "ServerList.h"

// Fills the proxy part of `info` from [proxy] of the system configuration (type 1 HTTP CONNECT,
// 2 SOCKS4, 3 SOCKS5; any other: none), each text cut to what its field holds.
void readProxySettings(tagNetConnInfo& info);

// Fills the server of `info` (its proxy settings stay) and connects `socket`. On success writes
// the server to [remote] url and port: 1. On failure prompts (on the thread of `promptOwner`)
// and returns 0. A set `cancel` event stops between attempts, without a prompt.
int connectWithFailover(quorSocket& socket, tagNetConnInfo& info, ServerList& servers, HANDLE cancel,
                        HWND promptOwner);

// Ends a blocking exchange of `socket` on another thread at once: the worker's wait returns and
// its exchange fails, so a closing dialog does not wait for a stalled server.
void abortConnection(quorSocket& socket);
