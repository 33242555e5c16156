/*
 * Gives a test its own folder tree and aims the program's global path buffers at it while the
 * object lives. The constructor sets the home path first because the two configuration paths are
 * formatted from it; the destructor blanks the three buffers, even if another ShellHome is still
 * alive.
 */
#pragma once
// A private home folder for one test: __main_home__, __iniSysConfig__ and __iniHtmlConfig__
// point into it and the program's folders exist, as after start-up.
#include <windows.h>

#include <cwchar>
#include <string>

#include "quordatacache.h"
#include "testkit.h"

class ShellHome {
public:
    ShellHome() {
        wcsncpy(__main_home__, home_.path().c_str(), MAX_PATH - 1);
        // The format puts no separator after the home path, so that path must end in a backslash.
        swprintf(__iniSysConfig__, MAX_PATH, L"%lsconfig\\corvane.conf", __main_home__);
        swprintf(__iniHtmlConfig__, MAX_PATH, L"%lsconfig\\urllist.conf", __main_home__);
        // CreateDirectoryW makes one level at a time, so cache must come before cache\market and
        // cache\minute.
        for (const wchar_t* folder : {L"config", L"cache", L"update", L"data", L"cache\\market", L"cache\\minute"})
            CreateDirectoryW(File(folder).c_str(), nullptr);
    }
    ~ShellHome() {
        __main_home__[0] = L'\0';
        __iniSysConfig__[0] = L'\0';
        __iniHtmlConfig__[0] = L'\0';
    }
    ShellHome(const ShellHome&) = delete;
    ShellHome& operator=(const ShellHome&) = delete;

    const std::wstring& path() const { return home_.path(); }
    std::wstring File(const std::wstring& relative) const { return home_.File(relative); }
    std::string Read(const std::wstring& relative) const { return testkit::ReadFileBytes(File(relative)); }
    bool Write(const std::wstring& relative, const std::string& bytes) const {
        HANDLE h = CreateFileW(File(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(h);
        return ok && written == bytes.size();
    }

private:
    testkit::TempHome home_;
};
