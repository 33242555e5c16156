/*
 * Downloads a page of server lines over HTTP on a worker thread and keeps those that parse in a
 * locked list, from which a caller takes a random entry and then walks the others.
 * ServerListFetch::Start gives the thread its own shared pointer to the url, list and flags, so
 * Stop can give up waiting while the list still outlives the thread. The url is a plain string
 * read without a lock, so it must be set before the thread is created.
 */
#include "ServerList.h"

#include <objbase.h>

#include <cstdlib>
#include <cstring>

#include "CInternetSession.h"
#include "CStringA.h"
#include "CodePageText.h"
#include "ServerListParse.h"

namespace {
constexpr DWORD kFetchTimeoutMs = 3000;
constexpr UINT kMaxPageBytes = 1u << 20;
}  // namespace

bool parseServerLine(const std::wstring& line, ServerAddress& out) {
    std::string host;
    uint16_t port = 0;
    if (!serverlist::ParseLine(line, [](const std::wstring& s) { return AnsiFromWide(s); }, sizeof out.host, host, port))
        return false;
    // Starts zeroed, so the host stays terminated: the parser accepts at most 63 bytes for the
    // 64-byte array.
    ServerAddress parsed;
    memcpy(parsed.host, host.data(), host.size());
    parsed.port = port;
    out = parsed;
    return true;
}

std::vector<std::wstring> splitServerListBody(const std::wstring& body) { return serverlist::SplitBody(body); }

bool ServerList::Append(const std::wstring& line) {
    ServerAddress address;
    if (!parseServerLine(line, address)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_servers.push_back(address);
    return true;
}

int ServerList::Size() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return (int)m_servers.size();
}

bool ServerList::Get(int index, ServerAddress& out) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || index >= (int)m_servers.size()) return false;
    out = m_servers[index];
    return true;
}

void ServerList::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_servers.clear();
}

int ServerList::PickRandom(ServerAddress& out, unsigned seed) {
    std::lock_guard<std::mutex> guard(m_lock);
    const int n = (int)m_servers.size();
    if (n == 0) return -1;
    srand(seed);
    // A rand() of 1234 gives 334 + 100 = 434, which with 7 servers picks index 0.
    const int index = (rand() % 900 + 100) % n;
    out = m_servers[index];
    return index;
}

int ServerList::PickNext(int index, int firstPick, ServerAddress& out) const {
    std::lock_guard<std::mutex> guard(m_lock);
    // The first pick also yields -1, so -1 alone does not mean that the end of the list was
    // reached.
    if (m_servers.empty() || index == firstPick || index < 0 || index >= (int)m_servers.size()) return -1;
    out = m_servers[index];
    return 0;
}

void fetchServerList(const std::wstring& url, ServerList& list, const std::atomic<bool>& stop) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CInternetSession session;
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kFetchTimeoutMs);
        session.SetOption(INTERNET_OPTION_SEND_TIMEOUT, kFetchTimeoutMs);
        session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kFetchTimeoutMs);
        CStringA body;
        bool read = false;
        if (!url.empty() && !stop) {
            if (CInternetFile* file = session.OpenURL(url.c_str())) {
                read = file->GetStatusCode() == 200 && file->ReadAll(body, kMaxPageBytes);
                file->Close();
                delete file;
            }
        }
        session.Close();
        if (read && !stop) {
            for (const std::wstring& line : splitServerListBody(WideFromAnsi(body.GetString(), (size_t)body.GetLength()))) {
                if (stop) break;
                list.Append(line);
            }
        }
    }
    // S_FALSE counts as success and needs this call too; a failed initialisation must not be
    // balanced. The block above has already destroyed the session.
    if (SUCCEEDED(com)) CoUninitialize();
}

namespace {
std::atomic<int> g_runningFetches{0};
}

int ServerListFetch::Running() { return g_runningFetches.load(); }

bool ServerListFetch::Start(const std::wstring& url) {
    m_shared->url = url;
    // CreateThread carries one raw pointer, so the shared_ptr travels in a heap copy, deleted by
    // the thread, or below when creation fails.
    auto* shared = new std::shared_ptr<Shared>(m_shared);
    // Counted before the thread exists, so that its own decrement cannot come first.
    ++g_runningFetches;
    m_thread = ::CreateThread(nullptr, 0, &ServerListFetch::Thread, shared, 0, nullptr);
    if (m_thread) return true;
    --g_runningFetches;
    delete shared;
    m_shared->finished = true;
    return false;
}

DWORD WINAPI ServerListFetch::Thread(LPVOID parameter) {
    std::unique_ptr<std::shared_ptr<Shared>> shared(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& s = **shared;
    fetchServerList(s.url, s.list, s.stop);
    s.finished = true;
    shared.reset();   // the last owner frees the list
    --g_runningFetches;
    return 0;
}

bool ServerListFetch::Stop(DWORD waitMs) {
    m_shared->stop = true;
    // Also the case of a repeated Stop, such as the destructor's: the handle is gone and nothing
    // is waited for.
    if (!m_thread) return true;
    const bool ended = ::WaitForSingleObject(m_thread, waitMs) == WAIT_OBJECT_0;
    ::CloseHandle(m_thread);   // an unfinished thread goes on alone with its share
    m_thread = nullptr;
    return ended;
}
