#pragma once
// quorsocketcomm: the one framed connection to the quote server (quorSocket and its exported
// instance _mySocket), the request queue and communication thread that own it after login, and
// the subscription registry with its tick and minute queues.
//
// Frames: a 16-byte tagFrameHeader, then the payload, zlib-compressed whenever compression works.
// A frame announcing more than kMaxFrameBytes (either length) is a failed exchange; nothing is
// allocated for it. Status convention of the connection: 1 success, 0 failure (null for payloads).
#include "unique_socket.h"
#include <windows.h>

#include <cstdint>

#include "quorcommands.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "quorwire.h"
#include "framereader.h"   // kMaxFrameBytes

#ifdef QUORSOCKETCOMM_EXPORTS
#define QUORSOCK_API __declspec(dllexport)
#else
#define QUORSOCK_API __declspec(dllimport)
#endif


// The connection. The main program reads and writes m_login, m_status, m_error and m_kicked of
// _mySocket directly, so the fields keep one order; on the 32-bit build the object is the fixed
// 1376-byte layout every module agrees on. No lock on its fields: before quorSocketInit only the
// main program's thread uses it, afterwards only the communication thread; abort() is the one call
// another thread may make.
class QUORSOCK_API quorSocket {
public:
    quorSocket();
    ~quorSocket();
    quorSocket(const quorSocket&) = delete;
    // Copies the settings, the login block and the texts; the socket and the buffers stay this
    // object's own (copying them would close one socket twice and free one buffer twice).
    quorSocket& operator=(const quorSocket& other);

    // Closes, stores `info` (unless it is m_info itself), dials the server or the proxy and speaks
    // the proxy handshake. 1 connected; 0 failed with m_error set ("INVALID_SOCKET",
    // "connect:%s:%d", "proxy:%s:%d" or the HTTP proxy's own answer).
    int connect_server(tagNetConnInfo* info);
    int reconnect();                       // connect_server(&m_info)
    void set_info(tagNetConnInfo* info);   // stores the settings without connecting
    // 1 when the socket looks healthy, or was reopened (reconnected = 1); 0 when reopening failed.
    int check_connect(int& reconnected);
    void close();                          // frees both buffers, closes the socket
    // From another thread: shuts the socket down so that a blocked exchange fails at once. The
    // handle is read and shut down under the lock every close takes, so it can never be a handle
    // that was closed meanwhile (and perhaps given to another socket).
    void abort();

    // Send or receive exactly n bytes; 0 on error, peer close, a 5 s stall or a stop request.
    int send_data(const void* data, long n);
    int recv_data(void* data, long n);

    // Polls (without waiting) for one incoming frame. Returns its payload (valid until the next
    // exchange or close) with command, length and window, or null: nothing there (failed
    // untouched) or a failed receive (connection closed, failed = 1).
    char* check_remote_data(unsigned long& command, unsigned long& length, HWND& window, int& failed);
    // Sends one frame (unless command is 0) and reads the next frame. The reply buffer holds at
    // least minimumReply bytes, zero past the payload; command receives the reply's command and
    // replyLength its payload length. Null on failure (connection closed).
    char* send_command(unsigned long& command, void* payload, unsigned long length,
                       unsigned long minimumReply, unsigned long& replyLength, HWND window);
    // Sends one frame, reads nothing. 1 sent; 0 failed (connection closed).
    int post_command(unsigned long command, void* payload, unsigned long length, HWND window);

    void settime(long) {}
    void set_asynchronous_mode(int, __int64) {}

    SOCKET m_socket;                 // INVALID_SOCKET when not connected
    tagNetConnInfo m_info;           // settings of the last connect
    quor_memory m_zip;               // compression buffer
    quor_memory m_recv;              // receive buffer
    char m_reserved[8];
    unsigned char m_kicked;          // why the session ended: 0 not ended, else kSession* below
    char m_login[kLoginRequestSize]; // sent as the cmd_userlogon payload
    wchar_t m_status[255];           // status text of the communication thread
    char m_error[256];               // ANSI error text of a failed connect_server

private:
    int dial(const char* host, unsigned short port);
    int handshake_http();
    int handshake_socks4();
    int handshake_socks5();
    char* read_frame(unsigned long minimum, unsigned long slack, unsigned long& command,
                     unsigned long& length, HWND& window);
    char* read_body(const tagFrameHeader& header, unsigned long minimum, unsigned long slack,
                    unsigned long& command, unsigned long& length, HWND& window);
    int write_frame(unsigned long command, const void* payload, unsigned long length, HWND window);
    void set_error(const char* format, const char* host, unsigned port);
};

// Values of quorSocket::m_kicked once the communication thread has ended the session.
constexpr unsigned char kSessionLoggedInElsewhere = 1;   // the server ended it
constexpr unsigned char kSessionAccountRefused = 2;      // a re-login refused the account itself

#if defined(__i386__)
static_assert(sizeof(quorSocket) == 1376, "the connection layout other modules address");
static_assert(offsetof(quorSocket, m_info) == 4 && offsetof(quorSocket, m_zip) == 464 &&
              offsetof(quorSocket, m_recv) == 476 && offsetof(quorSocket, m_kicked) == 496 &&
              offsetof(quorSocket, m_login) == 497 && offsetof(quorSocket, m_status) == 610 &&
              offsetof(quorSocket, m_error) == 1120, "connection field offsets");
#endif

extern "C" {
// The connection of the program, built at load.
QUORSOCK_API extern quorSocket _mySocket;
// Payload bytes (before compression) sent and received by the communication thread. Written
// with interlocked adds; read them with InterlockedCompareExchange64 or quorSocketByteCounts.
QUORSOCK_API extern volatile __int64 _uploadBytes;
QUORSOCK_API extern volatile __int64 _downloadBytes;

// Queues one request for the communication thread; any thread may call. flags bit 0: first drop
// queued requests of the same command and window; bit 4 (0x10): put it at the front. The reply
// goes to `window` as WM_SOCKET_DATA (window 0: the main frame). Requests made before a thread
// runs wait for it. 1 queued; 0 out of memory, or the session has ended (the server ended it or
// refused the account at a re-login: its unsent requests were released) and neither quorSocketInit nor
// quorSocketExit was called since.
QUORSOCK_API int quorSocketRequest(HWND window, unsigned long command, void* payload,
                                   unsigned long length, long flags);
// Names the main frame, which receives window-0 frames and the status messages.
QUORSOCK_API void quorMainFrameSocketComm(HWND mainFrame);
// Hands every window-0 frame to `take` on the communication thread instead of posting it to the
// main frame: take(context, command, block) returns nonzero when it took the block (it owns it
// from then on), zero when the block is to be released undelivered. A null `take` posts them again.
// Returns once no call to the taker it replaces is running.
typedef int (*quorFrameTaker)(void* context, unsigned long command, char* block);
QUORSOCK_API void quorMainFrameTaker(quorFrameTaker take, void* context);
// Starts the communication thread on `connection` (after a successful login). 1 started, 0 not.
QUORSOCK_API int quorSocketInit(quorSocket* connection);
// Stops the thread and returns once it has ended, whatever it was waiting for (a stalled server,
// a name lookup that does not answer, the pause between reconnects): every wait of the thread
// also watches the stop, and a lookup is abandoned to the thread that runs it. Afterwards
// requests are queued for the next start again.
QUORSOCK_API void quorSocketExit();
// Reads both counters without tearing.
QUORSOCK_API void quorSocketByteCounts(__int64* uploaded, __int64* downloaded);

// Locks of the subscription queues; initialised when the library loads, deleted at unload.
QUORSOCK_API extern CRITICAL_SECTION quor_hqticksubscribe_cs;
QUORSOCK_API extern CRITICAL_SECTION quor_hqminutesubscribe_cs;
QUORSOCK_API extern CRITICAL_SECTION quor_mflowticksubscribe_cs;
QUORSOCK_API extern CRITICAL_SECTION quor_mflowminutesubscribe_cs;
}

// ---- Subscription registry ----------------------------------------------------------------
// Tick subscriptions are counted per owner window and instrument ("%d_%s" of market and code);
// only a window's first subscription and last unsubscription of an instrument are queued.
// Actions other than 0 and 1 pass through unchanged. The batch forms drop, per owner and
// instrument, pairs of opposite actions inside the batch and queue the net action.
QUORSOCK_API void quor_subscribeHQTick(tagSubscribeItem& item);
QUORSOCK_API void quor_subscribeHQTick(tagSubscribeItem* items, int count);
QUORSOCK_API void quor_subscribeHQMinute(tagSubscribeItem& item);
QUORSOCK_API void quor_subscribeHQMinute(tagSubscribeItem* items, int count);
// Version updates: the caller holds the queue's lock. The code is cut to 14 characters.
QUORSOCK_API void quor_updateHQTickVersion(int kind, int market, char* code, long version, unsigned long slot);
QUORSOCK_API void quor_updateHQMinuteVersion(int kind, int market, char* code, long version, unsigned long slot);
// Take the oldest queued item; false (item untouched) when the queue is empty.
QUORSOCK_API bool quor_popSubscribeHQTickData(tagSubscribeItem& item);
QUORSOCK_API bool quor_popSubscribeHQMinuteData(tagSubscribeItem& item);
// Money-flow subscriptions are accepted and ignored.
QUORSOCK_API void quor_subscribeMFlowTick(tagSubscribeItem& item);
QUORSOCK_API void quor_subscribeMFlowTick(tagSubscribeItem* items, int count);
QUORSOCK_API void quor_updateMFlowTickVersion(int market, char* code, long version);
QUORSOCK_API void quor_subscribeMFlowMinute(tagSubscribeItem& item);
QUORSOCK_API void quor_subscribeMFlowMinute(tagSubscribeItem* items, int count);
QUORSOCK_API void quor_updateMFlowMinuteVersion(int market, char* code, long version);
QUORSOCK_API bool quor_popSubscribeMFlowTickData(tagSubscribeItem& item);
QUORSOCK_API bool quor_popSubscribeMFlowMinuteData(tagSubscribeItem& item);

// The name of a command for debug output; "" for codes outside the table.
QUORSOCK_API const wchar_t* quorCommandName(unsigned long command);

// ---- Test seams ----------------------------------------------------------------------------
// The communication thread reads the local time, waits between reconnects and bounds the wait for
// a keep-alive's answer through these, so tests can move the clock and shorten the waits. A null
// pointer restores the defaults.
struct quorSocketTestHooks {
    void (*localTime)(SYSTEMTIME* out);   // default GetLocalTime
    DWORD retryWaitMs;                    // default 3000; doubles per failed attempt up to a minute
    void (*retryWaitStarted)();           // called as each wait before a reconnect begins
    // Resolves a host name (never a dotted address) to its first IPv4 address; default the
    // system's lookup. Called on a thread of its own, which may be abandoned while it blocks.
    bool (*resolve)(const char* host, in_addr* out);
    DWORD keepAliveAnswerMs;              // default 15000 (0: the default)
};
QUORSOCK_API void quorSocketSetTestHooks(const quorSocketTestHooks* hooks);
// Received frames released undelivered (dead, foreign or unknown window, no main frame).
QUORSOCK_API long quorSocketDroppedFrames();
// Automatic re-logins after a lost connection so far. Requests whose answers were due when the
// connection went are lost with it: a window that waits for one asks again once this moves.
QUORSOCK_API long quorSocketRelogins();
// Waits up to timeout_ms for the communication thread to have ended; true when it has (or never ran).
QUORSOCK_API bool quorSocketThreadEnded(DWORD timeout_ms);
