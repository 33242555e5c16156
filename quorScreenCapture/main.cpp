// quorScreenCapture.exe: photographs the screen, lets the user pick an area over a grey copy
// and copies it to the clipboard or saves it as a BMP file. Started by the terminal with no
// arguments; one instance at a time.
#include "CaptureWnd.h"
#include "mfcshim.h"
#include "resource.h"
#include "unique_handle.h"

namespace {

// Held by the running instance for its whole life.
const wchar_t kInstanceMutex[] = L"Local\\corvane.quorScreenCapture";
// How long a second start waits for an instance that is ending to be gone.
const DWORD kEndingInstanceWaitMs = 3000;

class CScreenCaptureApp : public CWinApp {
public:
    BOOL InitInstance() override {
        if (!BecomeTheInstance()) return FALSE;
        if (!window_.CreateCaptureWindow(m_hInstance)) return FALSE;
        m_pMainWnd = &window_;
        window_.ShowCapture();
        return TRUE;
    }

    int ExitInstance() override {
        if (mutex_) ::ReleaseMutex(mutex_.get());
        return CWinApp::ExitInstance();
    }

private:
    // One process keeps the keyboard hook. A second start hands its request to the running
    // instance (a fresh capture, or the one that is up brought to the front) and ends.
    bool BecomeTheInstance() {
        mutex_.reset(::CreateMutexW(nullptr, TRUE, kInstanceMutex));
        if (!mutex_) return true;   // without the lock, still do the user's capture
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return true;
        CString className;
        className.LoadString(IDC_SCREENCAPTURE);
        if (HWND running = ::FindWindowW(className, nullptr)) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(running, &pid);
            ::AllowSetForegroundWindow(pid);
            ::PostMessageW(running, WM_COMMAND, ID_CAPTURE_START, 0);
            return false;
        }
        // No window: the other instance is either still starting (and will capture) or ending.
        const DWORD waited = ::WaitForSingleObject(mutex_.get(), kEndingInstanceWaitMs);
        return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }

    quor::unique_kernel mutex_;
    CCaptureWnd window_;
};

CScreenCaptureApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
