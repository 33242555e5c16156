/*
 * Forwards each request to the connected socket together with the stored window, and hands the
 * socket's reply pointer back unchanged.
 */
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "ServerExchange.h"

const char* SocketExchange::Exchange(unsigned long& command, const void* payload, unsigned long length,
                                     unsigned long minimumReply, unsigned long& replyLength) {
    replyLength = 0;
    return m_socket.send_command(command, const_cast<void*>(payload), length, minimumReply, replyLength, m_window);
}
