/*
 * Looks for running programs by name, launches a program and writes .lnk files through the shell's
 * COM objects. The functions share no state and report failure only through their bool result, so
 * the caller decides what a failure means.
 */
#include "SystemTasks.h"

#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include "InstallPaths.h"
#include "unique_handle.h"

const wchar_t* const kProductPrograms[] = {L"corvane.exe", L"quorDataDownload.exe", nullptr};

bool IsAnyProgramRunning(const wchar_t* const* names) {
    quor::unique_file snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless dwSize holds the structure's size.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        for (const wchar_t* const* name = names; *name; ++name)
            if (_wcsicmp(entry.szExeFile, *name) == 0) return true;
    }
    return false;
}

bool StartProgram(const std::wstring& folder, const std::wstring& file, const std::wstring& arguments) {
    std::wstring path = JoinPath(folder, file);
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line buffer, so it gets the mutable string and not
    // a constant. On success both returned handles belong to the caller; closing them leaves the
    // program running.
    if (!::CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

namespace {
// CoInitializeEx also succeeds with S_FALSE when the thread is already initialised, and that too
// needs its CoUninitialize; a failed call must not be paired.
struct ComScope {
    HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope() { if (SUCCEEDED(hr)) ::CoUninitialize(); }
};
template <class T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() { if (p) p->Release(); }
};
}  // namespace

bool CreateShortcut(const ShortcutSpec& spec) {
    // Declared first and so destroyed last: the interfaces below are released before COM is
    // closed.
    ComScope com;
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link.p))))
        return false;
    link.p->SetPath(spec.target.c_str());
    link.p->SetArguments(spec.arguments.c_str());
    link.p->SetDescription(spec.description.c_str());
    link.p->SetWorkingDirectory(spec.workingFolder.c_str());
    if (spec.hotKey) link.p->SetHotkey(spec.hotKey);
    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return false;
    return SUCCEEDED(file.p->Save(spec.linkPath.c_str(), TRUE));
}
