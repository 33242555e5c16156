#pragma once
// The blocking request/reply of the login worker with the quote server, used before the
// communication thread exists (login, upgrade, start-up downloads). An interface, so that the
// download steps can be driven by scripted replies in tests as well as by the real connection.
#include <windows.h>

class quorSocket;

class ServerExchange {
public:
    virtual ~ServerExchange() = default;
    // Sends `payload` as `command` (nothing when command is 0, which only reads the next frame
    // of a multi-part reply) and reads the next reply. Returns the reply, valid until the next
    // exchange, at least `minimumReply` bytes long (zero past its end), with its command in
    // `command` and its true length in `replyLength`; null when the exchange failed (the
    // connection is then closed).
    virtual const char* Exchange(unsigned long& command, const void* payload, unsigned long length,
                                 unsigned long minimumReply, unsigned long& replyLength) = 0;
};

// Exchanges over a connected quorSocket (the program's _mySocket), naming `window` in frames.
class SocketExchange : public ServerExchange {
public:
    SocketExchange(quorSocket& socket, HWND window) : m_socket(socket), m_window(window) {}
    const char* Exchange(unsigned long& command, const void* payload, unsigned long length,
                         unsigned long minimumReply, unsigned long& replyLength) override;

private:
    quorSocket& m_socket;
    HWND m_window;
};
