/*
 * Holds the application pointer and the resource module that the global accessors read, and builds
 * start-up, registry profiles, resource loading and message boxes on them. The constructor
 * registers the object, so it must exist before AfxWinMain, which calls SetStartup, then
 * InitInstance, then Run or ExitInstance. The profile functions open a registry key for one call
 * at a time and depend on an earlier SetRegistryKey.
 */
#include "CWinApp.h"

#include "CDynLinkLibrary.h"
#include "CWnd.h"
#include "unique_handle.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
CWinApp* g_app = nullptr;
HINSTANCE g_resource = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
    // GetModuleHandleW(nullptr) names the program's executable, so callers get an instance even
    // before an application object exists.
    return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_resource ? g_resource : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_resource = hInstResource; }

LPCWSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : L""; }

CWinApp::CWinApp(LPCWSTR lpszAppName) noexcept {
    g_app = this;
    m_hInstance = GetModuleHandleW(nullptr);
    if (lpszAppName && *lpszAppName) {
        appName_ = lpszAppName;
        namedByCaller_ = true;
    } else {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        CString file(path);
        // For "C:\bin\tool.exe" the last backslash is at 6, so Mid(7) leaves "tool.exe"; the dot
        // at 4 then gives "tool". Without a backslash the index is -1 and the whole text stays.
        file = file.Mid(file.ReverseFind(L'\\') + 1);
        int dot = file.ReverseFind(L'.');
        // A dot at 0 does not count as an extension, since cutting there would leave an empty
        // name.
        appName_ = dot > 0 ? file.Left(dot) : file;
    }
    // These pointers refer to the buffer of appName_, so they must be set again whenever appName_
    // changes, as SetStartup does.
    m_pszAppName = appName_.GetString();
    m_pszProfileName = m_pszAppName;
}

CWinApp::~CWinApp() {
    // A later object may have taken the registration over; then it stays.
    if (g_app == this) g_app = nullptr;
}

void CWinApp::SetStartup(HINSTANCE hInstance, LPWSTR lpCmdLine, int nCmdShow) {
    if (hInstance) m_hInstance = hInstance;
    m_lpCmdLine = lpCmdLine;
    m_nCmdShow = nCmdShow;
    m_nThreadID = GetCurrentThreadId();
    // The title string names the application unless the constructor was given a name.
    CString title;
    if (!namedByCaller_ && AfxLoadString(AFX_IDS_APP_TITLE, title) && !title.IsEmpty()) {
        appName_ = title;
        m_pszAppName = appName_.GetString();
        m_pszProfileName = m_pszAppName;
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
    // The quit message is still fetched by the base loop, so ExitInstance runs on this path too.
    if (!m_pMainWnd) PostQuitMessage(0);   // nothing to run without a main window
    return CWinThread::Run();
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) {
    registryKey_ = lpszRegistryKey;
    // An empty key becomes a null pointer, the sign by which the profile functions know that
    // storage is off.
    m_pszRegistryKey = registryKey_.IsEmpty() ? nullptr : registryKey_.GetString();
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    CString key;
    AfxLoadString(nIDRegistryKey, key);
    SetRegistryKey(key.GetString());
}

HKEY CWinApp::OpenSectionKey(LPCWSTR lpszSection, bool create) {
    if (!m_pszRegistryKey || !lpszSection) return nullptr;
    CString path;
    path.Format(L"Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName, lpszSection);
    HKEY key = nullptr;
    // Writing creates the missing levels of the path; reading opens only what exists, so a query
    // leaves no empty keys behind.
    LONG r = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                    : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    return r == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault) {
    quor::unique_hkey key(OpenSectionKey(lpszSection, false));
    if (!key) return static_cast<UINT>(nDefault);
    DWORD type = 0, value = 0, size = sizeof(value);
    // A value of another type or size counts as absent: the text "5" stored under this name gives
    // nDefault.
    if (RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value)) {
        return static_cast<UINT>(nDefault);
    }
    return value;
}

CString CWinApp::GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault) {
    quor::unique_hkey key(OpenSectionKey(lpszSection, false));
    DWORD type = 0, size = 0;
    // The first query passes no buffer and fetches just the type and the size in bytes. Texts of
    // type REG_EXPAND_SZ are returned as stored, with their variables unexpanded.
    if (!key || RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return CString(lpszDefault);
    }
    CString value;
    // The stored size may lack the terminator; read into a buffer one character longer.
    int chars = static_cast<int>(size / sizeof(wchar_t));
    LPWSTR buf = value.GetBufferSetLength(chars + 1);
    if (!buf) return CString(lpszDefault);
    DWORD got = static_cast<DWORD>(chars * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buf), &got) != ERROR_SUCCESS) {
        return CString(lpszDefault);
    }
    // "abc" stored with its terminator has 8 bytes, so index 4 is cleared; without it, 6 bytes and
    // index 3. ReleaseBuffer then finds the length 3 in both cases.
    buf[got / sizeof(wchar_t)] = 0;
    value.ReleaseBuffer();
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue) {
    quor::unique_hkey key(OpenSectionKey(lpszSection, true));
    if (!key || !lpszEntry) return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    return RegSetValueExW(key.get(), lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue) {
    if (!m_pszRegistryKey || !lpszSection) return FALSE;
    if (!lpszEntry) {
        CString parent;
        parent.Format(L"Software\\%s\\%s", m_pszRegistryKey, m_pszProfileName);
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, parent, 0, KEY_READ | KEY_WRITE, &raw) != ERROR_SUCCESS) return FALSE;
        quor::unique_hkey key(raw);
        // Removes the section with all its values and subkeys, which is why the parent key is
        // opened here and not the section.
        LONG r = RegDeleteTreeW(key.get(), lpszSection);
        // Something already absent counts as removed.
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    quor::unique_hkey key(OpenSectionKey(lpszSection, true));
    if (!key) return FALSE;
    if (!lpszValue) {
        LONG r = RegDeleteValueW(key.get(), lpszEntry);
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    // The registry wants the size in bytes with the terminator: "abc" gives (3 + 1) * 2 = 8.
    DWORD bytes = static_cast<DWORD>((wcslen(lpszValue) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue), bytes) == ERROR_SUCCESS;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_GROUP_ICON);
    // A null module must not reach LoadIconW, which would then look among the system's own icons.
    return h ? ::LoadIconW(h, MAKEINTRESOURCEW(nIDResource)) : nullptr;
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_GROUP_CURSOR);
    return h ? ::LoadCursorW(h, MAKEINTRESOURCEW(nIDResource)) : nullptr;
}

HCURSOR CWinApp::LoadStandardCursor(LPCWSTR lpszCursorName) const { return ::LoadCursorW(nullptr, lpszCursorName); }

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT) {
    CWnd* main = AfxGetMainWnd();
    HWND owner = main && main->m_hWnd ? main->m_hWnd : ::GetActiveWindow();
    return ::MessageBoxW(owner, lpszText ? lpszText : L"", AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    AfxLoadString(nIDPrompt, text);
    return AfxMessageBox(text, nType, nIDHelp);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    try {
        app->SetStartup(hInstance, lpCmdLine, nCmdShow);
        if (!app->InitInstance()) {
            // Run will not follow, so a main window that InitInstance already made is destroyed
            // here.
            if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
            return app->ExitInstance();
        }
        return app->Run();
    } catch (...) {
        return -1;
    }
}
