#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "LiveSession.h"

LiveSession::LiveSession() = default;
LiveSession::~LiveSession() { stopWorkerThreads(); }

void LiveSession::setHooks(LiveSessionHooks hooks) { m_hooks = std::move(hooks); }

bool LiveSession::startWorkerThreads(HWND mainFrame) {
    m_mainFrame = mainFrame;
    return true;
}

void LiveSession::stopWorkerThreads() { m_running = false; }

LRESULT LiveSession::onServerResponse(WPARAM, LPARAM block) {
    char* data = reinterpret_cast<char*>(block);
    quor_memory_release(data);
    return 0;
}

LRESULT LiveSession::onReloginReply(LPARAM) { return 0; }

size_t LiveSession::queuedNodes() const {
    quor::scoped_lock lock(m_queueLock);
    return m_tickQueue.size() + m_minuteQueue.size();
}
