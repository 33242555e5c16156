#pragma once
// One login attempt as the login worker (LoginWorker.h) and the upgrade (Upgrade.h) see it: the
// progress they report, the window that runs them, and what the attempt holds.
#include <windows.h>

#include <atomic>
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

struct LoginJob {
    LoginHost* host = nullptr;
    LoginProgress* progress = nullptr;
    HANDLE cancelEvent = nullptr;        // set: stop at the next step
    const char* request = nullptr;       // the 113-byte login block
    ServerExchange* server = nullptr;    // exchanges once connected
    std::function<bool()> connect;       // connects with fail-over (and prompts itself on failure)
    HWND statisticsWindow = nullptr;
};
