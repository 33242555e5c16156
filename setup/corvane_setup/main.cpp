// corvane_setup: the program a user downloads. It has no window of its own: it unpacks the
// installer kit into <application data>\corvane and starts the installer from there. Failures
// are shown in a message box and end the program with a non-zero exit code.
#include <windows.h>

#include "Bootstrap.h"
#include "InstallPaths.h"
#include "SystemTasks.h"

namespace {
const wchar_t kTitle[] = L"Corvane贵金属安装";
const wchar_t kStartFailed[] = L"无法启动安装程序，请重新运行安装文件。";
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    std::wstring kit = DefaultKitFolder();
    UnpackReport report;
    BootstrapResult result = UnpackKit(instance, kit, &report);
    if (result != BootstrapResult::Ok) {
        ::MessageBoxW(nullptr, BootstrapMessage(result), kTitle, MB_OK | MB_ICONERROR);
        return 1 + static_cast<int>(result);
    }
    if (!StartProgram(kit, kInstallerProgram)) {
        ::MessageBoxW(nullptr, kStartFailed, kTitle, MB_OK | MB_ICONERROR);
        return 10;
    }
    return 0;
}
