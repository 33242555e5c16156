#pragma once
// The list of quote servers that the login dialog fetches over HTTP, and the choice of the
// server to try: a random one first, then the others in list order.
//
// The page holds lines of comma-separated fields, each line closed by ">" and opened by "<":
// "<name,area,host,port>". The first two fields carry nothing the program uses.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ServerAddress {
    char host[64] = {};   // system code page, terminated
    uint16_t port = 0;
};

// The third field is the host (at most 63 bytes in the system code page, blanks around it
// dropped), the fourth the port (its leading decimal digits, 1..65535). False for a line with
// fewer than four fields or a host or port outside those bounds.
bool parseServerLine(const std::wstring& line, ServerAddress& out);

// The lines of a page body: as many as it has "<", each the text up to the next ">".
std::vector<std::wstring> splitServerListBody(const std::wstring& body);

// Appended by the list thread while the login worker reads it, so every access takes the lock.
// Only lines that parse are kept: an index always names a usable server.
class ServerList {
public:
    // False (nothing kept) for a line that does not parse.
    bool Append(const std::wstring& line);
    int Size() const;
    bool Get(int index, ServerAddress& out) const;
    void Clear();

    // Seeds the random generator with `seed` and picks line (rand() mod 900 + 100) mod n into
    // `out`; -1 for an empty list, else the index.
    int PickRandom(ServerAddress& out, unsigned seed);
    // Line `index` into `out`: 0; -1 when the list is empty, index is `firstPick` or beyond the end.
    int PickNext(int index, int firstPick, ServerAddress& out) const;

private:
    mutable std::mutex m_lock;
    std::vector<ServerAddress> m_servers;
};

// Reads the page at `url` (a 3 s connection time-out, and the same bound on sending and
// receiving) and appends its lines to `list`, stopping early when `stop` is set. Failures leave
// the list as it is. Runs on a thread of its own; initialises COM for itself.
void fetchServerList(const std::wstring& url, ServerList& list, const std::atomic<bool>& stop);

// How long the owner of a fetch waits for it when it goes (the login dialog after the login).
constexpr DWORD kServerListStopWaitMs = 1000;

// fetchServerList on a thread of its own. The list and the stop flag are shared with the thread,
// so the owner stops waiting after a bound and goes while a fetch still hangs on an unreachable
// address: the thread ends on its own later and frees what it shared.
class ServerListFetch {
public:
    ServerListFetch() = default;
    ServerListFetch(const ServerListFetch&) = delete;
    ServerListFetch& operator=(const ServerListFetch&) = delete;
    ~ServerListFetch() { Stop(kServerListStopWaitMs); }

    // Starts the fetch of `url`; false (and finished at once) when no thread could be had.
    bool Start(const std::wstring& url);
    // Asks the fetch to stop and waits for it at most `waitMs`: true when it has ended.
    bool Stop(DWORD waitMs);
    ServerList& servers() { return m_shared->list; }
    bool finished() const { return m_shared->finished; }

    // Fetch threads of this process still running, their owners gone or not.
    static int Running();

private:
    struct Shared {
        std::wstring url;
        ServerList list;
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
    };
    static DWORD WINAPI Thread(LPVOID shared);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    HANDLE m_thread = nullptr;
};
