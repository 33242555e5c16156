#pragma once
// The login worker: the body of the thread that the login dialog starts for every attempt. It
// connects (with fail-over), logs in, offers and runs an upgrade when the server expects another
// program version, takes the session values from the login reply, creates the three stores of
// quordatacache once per process, and brings the reference data up to date (StartupDownloads.h).
// It reports through LoginProgress and asks the user through LoginHost, and it looks at the
// cancel event before every step, so a dialog that is closing never waits long for it.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class ServerExchange;

// Progress, status text and result of one attempt: written by the worker, read by the UI thread
// after every batch of pumped messages.
class LoginProgress {
public:
    void SetStatus(const std::wstring& text);
    std::wstring Status() const;
    void SetPercent(int percent) { m_percent = percent; }
    void AddPercent(int step) { m_percent += step; }
    int Percent() const { return m_percent; }
    void SetSucceeded() { m_success = 1; }
    bool Succeeded() const { return m_success != 0; }
    void Reset();

private:
    mutable std::mutex m_lock;
    std::wstring m_status;
    std::atomic<int> m_percent{0};
    std::atomic<int> m_success{0};
};

// What the worker needs from the window that runs it. Called on the worker thread.
class LoginHost {
public:
    virtual ~LoginHost() = default;
    // Shows the prompt dialog on the UI thread and waits for it: IDOK or IDCANCEL. A host that is
    // closing answers IDCANCEL without showing anything.
    virtual int Prompt(const std::wstring& text, bool confirm) = 0;
    // The upgrade has been fetched: start the update program, which replaces this one. False
    // when there is no update program to start.
    virtual bool StartUpdater() = 0;
    // Ends the program (the login dialog's modal loop, then the application).
    virtual void EndProgram() = 0;
};

constexpr char kVisitorUser[] = "yuiydd.ofewnc";
constexpr char kVisitorPassword[] = "wexlor.pi";
constexpr char kLoginOrganisation[] = "tarnwheel";

// The 113-byte login block: user name (16, at most 15 bytes used), password (80, at most 79),
// organisation (16), and 1. False (nothing written) when the user name or password is too long.
bool buildLoginRequest(char* out113, const std::string& user, const std::string& password);

struct LoginJob {
    LoginHost* host = nullptr;
    LoginProgress* progress = nullptr;
    HANDLE cancelEvent = nullptr;        // set: stop at the next step
    const char* request = nullptr;       // the 113-byte login block
    ServerExchange* server = nullptr;    // exchanges once connected
    std::function<bool()> connect;       // connects with fail-over (and prompts itself on failure)
    HWND statisticsWindow = nullptr;
};

// The worker's body. Ends with progress 100 and, on success, the success flag set.
void loginSessionRoutine(const LoginJob& job);

// The upgrade: the update program when its version changed, then every listed part whose
// version differs, into update\. 1 when everything was fetched, verified and written; 0 when a
// file did not arrive or could not be written; kUpgradeNotVerified when a file's signature is
// missing or not the vendor's. Nothing is written unless every file verified.
constexpr int kUpgradeNotVerified = -1;
int downloadUpgrade(const LoginJob& job, uint32_t programVersion, uint32_t updaterVersion);
// One file through command 0x10002 into `out` (at most `capacity` bytes): true when it arrived
// whole, its chunks in order and within the announced size.
bool downloadFileChunks(ServerExchange& server, const std::string& name, size_t capacity, std::string& out);

// A file name from the server that may become a file of the update folder: a plain name of at
// most 127 bytes without a folder, drive, wildcard or "..".
bool isPlainFileName(const std::string& name);
