/*
 * Writes the kit archive from the module's resources into the kit folder, unpacks it there and
 * looks for the installer, stopping at the first step that fails. The report is cleared before
 * anything else, so an early failure leaves it empty. The result then selects the text for the
 * user.
 */
#include "Bootstrap.h"

#include "InstallPaths.h"

const wchar_t kKitArchiveName[] = L"corvane_setup.zip";
const wchar_t kInstallerProgram[] = L"corvaneInstall.exe";

BootstrapResult UnpackKit(HMODULE module, const std::wstring& kitFolder, UnpackReport* report) {
    *report = UnpackReport{};
    if (kitFolder.empty() || !CreateFolderChain(kitFolder)) return BootstrapResult::NoKitFolder;
    std::wstring archive = JoinPath(kitFolder, kKitArchiveName);
    switch (WriteResourceToFile(module, IDR_KIT_ARCHIVE, archive)) {
    case ResourceWrite::Ok: break;
    case ResourceWrite::Missing: return BootstrapResult::NoArchive;
    default: return BootstrapResult::CannotWriteArchive;
    }
    // Only our own archive is unpacked and deleted; whatever else lies in the folder stays.
    *report = UnpackArchive(archive, kitFolder);
    if (!report->opened) {
        ::DeleteFileW(archive.c_str());
        return BootstrapResult::CannotOpenArchive;
    }
    // Entries that could not be written do not fail the run by themselves. Only existence is
    // tested, so an earlier installer that is held open and stays in place still gives Ok.
    if (::GetFileAttributesW(JoinPath(kitFolder, kInstallerProgram).c_str()) == INVALID_FILE_ATTRIBUTES)
        return BootstrapResult::NoInstaller;
    return BootstrapResult::Ok;
}

const wchar_t* BootstrapMessage(BootstrapResult result) {
    switch (result) {
    case BootstrapResult::Ok: return L"";
    case BootstrapResult::NoKitFolder:
    case BootstrapResult::CannotWriteArchive:
        return L"无法写入安装文件，请检查磁盘空间和用户目录的写入权限后重试。";
    case BootstrapResult::NoArchive:
    case BootstrapResult::CannotOpenArchive:
        return L"安装程序已损坏，请重新下载后再试。";
    case BootstrapResult::NoInstaller:
        return L"无法解压安装程序，请关闭正在运行的安装程序后重试。";
    }
    return L"";
}
