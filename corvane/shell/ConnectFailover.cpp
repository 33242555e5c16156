/*
 * Connects a socket to the first server that answers and stores that server in the configuration.
 * One connection record serves all attempts: its host and port are rewritten for each, while its
 * proxy fields stay, so readProxySettings has to run before connectWithFailover to have an effect.
 * The cancel event is polled between attempts and does not interrupt one under way.
 */
#include "ConnectFailover.h"

#include <cstring>
#include <ctime>
#include <string>

#include "CPromptDlg.h"
#include "CodePageText.h"
#include "SessionState.h"
#include "ShellConfig.h"

namespace {
constexpr size_t kProxyFieldBytes = 63;

void CopyAnsi(char* out, size_t size, const std::wstring& text) {
    const std::string ansi = AnsiFromWide(text);
    memset(out, 0, size);
    // One byte less than the field is copied, so the cleared last byte ends the text.
    memcpy(out, ansi.data(), std::min(ansi.size(), size - 1));
}

// This is asked repeatedly, so the event must be manual-reset: a successful wait would clear an
// auto-reset one, and the later check before the prompt would miss it.
bool Cancelled(HANDLE cancel) { return cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0; }

bool Dial(quorSocket& socket, tagNetConnInfo& info, const ServerAddress& server) {
    // Clearing first keeps the tail of a longer previous host name from remaining.
    memset(info.host, 0, sizeof info.host);
    memcpy(info.host, server.host, strnlen(server.host, sizeof info.host - 1));
    info.port = server.port;
    return socket.connect_server(&info) != 0;
}
}  // namespace

void readProxySettings(tagNetConnInfo& info) {
    const int proxy = ReadConfigInt(L"proxy", L"proxytype", 0);
    // Any other type leaves the record as the caller filled it.
    if (proxy < 1 || proxy > 3) return;
    static const uint32_t kFlags[] = {kNetFlagHttp, kNetFlagSocks4, kNetFlagSocks5};
    info.flags = kFlags[proxy - 1];
    CopyAnsi(info.proxyHost, kProxyFieldBytes + 1, ReadConfigString(L"proxy", L"proxyurl", L"", 256));
    CopyAnsi(info.proxyUser, kProxyFieldBytes + 1, ReadConfigString(L"proxy", L"proxyuser", L"", 256));
    CopyAnsi(info.proxyPassword, kProxyFieldBytes + 1, readCipheredConfigString(L"proxy", L"proxypasswd"));
    const int port = ReadConfigInt(L"proxy", L"proxyport", 0);
    // Checked before narrowing, because 65537 would otherwise become port 1.
    info.proxyPort = (uint16_t)(port > 0 && port <= 65535 ? port : 0);
}

int connectWithFailover(quorSocket& socket, tagNetConnInfo& info, ServerList& servers, HANDLE cancel,
                        HWND promptOwner) {
    ServerAddress server;
    const int first = servers.PickRandom(server, (unsigned)time(nullptr));
    bool connected = false;
    if (first < 0) {
        const std::string host = AnsiFromWide(ReadConfigString(L"remote", L"url", L"127.0.0.1", 63));
        const int port = ReadConfigInt(L"remote", L"port", 0);
        memcpy(server.host, host.data(), std::min(host.size(), sizeof server.host - 1));
        server.port = (uint16_t)(port > 0 && port <= 65535 ? port : 0);
        connected = !Cancelled(cancel) && Dial(socket, info, server);
    } else {
        connected = !Cancelled(cancel) && Dial(socket, info, server);
        // A non-zero result from PickNext moves on to the next index without dialling.
        for (int i = 0; !connected && i < servers.Size() && !Cancelled(cancel); ++i)
            if (servers.PickNext(i, first, server) == 0) connected = Dial(socket, info, server);
    }
    if (connected) {
        WriteConfigString(L"remote", L"url", WideFromAnsi(info.host, sizeof info.host));
        WriteConfigInt(L"remote", L"port", info.port);
        return 1;
    }
    if (!Cancelled(cancel))
        showPrompt(promptOwner, L"用户登录失败，请检查服务器地址设置。\r\n" + g_serviceContactText, false);
    return 0;
}

void abortConnection(quorSocket& socket) { socket.abort(); }
