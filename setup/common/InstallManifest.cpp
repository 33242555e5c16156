/*
 * Reads and extends the list of installed entries kept as a text file in the install folder. Names
 * are wide strings in memory and UTF-8 on disk, converted only while reading and writing.
 * MergeManifest starts from what ReadManifest returns, adds the new names and swaps the finished
 * file in by renaming. ReadManifest reports no errors: a missing, oversized or unreadable list
 * comes back empty, just like a list without entries.
 */
#include "InstallManifest.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "InstallPaths.h"
#include "unique_handle.h"

const wchar_t kManifestName[] = L"installed_files.txt";

namespace {
const DWORD kMaxManifestBytes = 4 * 1024 * 1024;

std::string ToUtf8(const std::wstring& text) {
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminating null is counted, and empty text gives 0 and skips the second call.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], n);
    return out;
}
}  // namespace

bool HasManifest(const std::wstring& folder) {
    DWORD attributes = ::GetFileAttributesW(JoinPath(folder, kManifestName).c_str());
    // A folder that happens to bear the list's name does not count as a list.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> ReadManifest(const std::wstring& folder) {
    std::vector<std::wstring> entries;
    quor::unique_file file(::CreateFileW(JoinPath(folder, kManifestName).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return entries;
    LARGE_INTEGER size{};
    // The limit of 4 MiB also keeps the casts to size_t and DWORD below exact.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxManifestBytes) return entries;
    std::string bytes((size_t)size.QuadPart, '\0');
    DWORD got = 0;
    // A short read drops everything rather than returning half a list as if it were whole.
    if (!bytes.empty() && (!::ReadFile(file.get(), &bytes[0], (DWORD)bytes.size(), &got, nullptr) || got != bytes.size()))
        return entries;
    size_t start = 0;
    // Accepts both line endings and a last line without one. For "a\r\nb", the first pass cuts
    // "a\r" to "a" and moves start to 3; the second finds no newline, takes "b" and sets start to
    // 5, past the end. Blank lines are skipped.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) entries.push_back(FromUtf8(line));
        start = end + 1;
    }
    return entries;
}

bool MergeManifest(const std::wstring& folder, const std::vector<std::wstring>& entries) {
    std::vector<std::wstring> all = ReadManifest(folder);
    // The set only detects repeats, while the vector keeps the order: old entries first, then new
    // ones as given. Names differing only in case count as different.
    std::set<std::wstring> seen(all.begin(), all.end());
    for (const auto& entry : entries)
        if (seen.insert(entry).second) all.push_back(entry);
    std::string text;
    for (const auto& entry : all) text += ToUtf8(entry) + "\r\n";

    std::wstring target = JoinPath(folder, kManifestName);
    std::wstring temp = target + L".new";
    {
        // The inner block closes the file before the rename below; it is opened without sharing,
        // so an open handle would block the move.
        quor::unique_file file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        if (!::WriteFile(file.get(), text.data(), (DWORD)text.size(), &written, nullptr) || written != text.size()) {
            // Closed first for the same reason: the file could not be deleted while this handle is
            // open.
            file.reset();
            ::DeleteFileW(temp.c_str());
            return false;
        }
    }
    if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}
