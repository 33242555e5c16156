#include "Upgrade.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "CodePageText.h"
#include "ServerExchange.h"
#include "ServerReplies.h"
#include "UpgradeSignature.h"
#include "VersionCache.h"
#include "quorcommands.h"
#include "quorpathcheck.h"

namespace {

constexpr size_t kUpdaterCapacity = 5u << 20;
constexpr size_t kPartCapacity = 10u << 20;
// Everything is held until every file has been verified: the whole upgrade's bound.
constexpr size_t kUpgradeCapacity = 64u << 20;
constexpr size_t kNameBytes = 128;
constexpr size_t kChunkHead = kFileChunkHead;
constexpr int kMaxChunks = 65536;
const char kUpdaterName[] = "quorAutoUpdate.exe";

void ShowDownloading(const LoginJob& job, const std::wstring& what) {
    job.progress->SetStatus(L"正在下载升级包:" + what + L"...");
}

struct FetchedFile {
    std::wstring path;   // where it goes once the whole upgrade is verified
    std::string bytes;
};

// One file and its detached signature: 1 fetched and signed by the trusted key, 0 the file did
// not arrive, kUpgradeNotVerified the signature is missing or does not match.
int FetchSigned(ServerExchange& server, const std::string& name, size_t capacity, std::string& bytes) {
    if (!downloadFileChunks(server, name, capacity, bytes)) return 0;
    std::string signature;
    if (!downloadFileChunks(server, name + kUpgradeSignatureSuffix, kUpgradeSignatureBytes, signature) ||
        !verifyUpgradeSignature(trustedUpgradeKey(), bytes, signature))
        return kUpgradeNotVerified;
    return 1;
}

}  // namespace

bool isPlainFileName(const std::string& name) { return quorpath::IsSafeName(name.c_str(), kNameBytes - 1); }

bool downloadFileChunks(ServerExchange& server, const std::string& name, size_t capacity, std::string& out) {
    out.clear();
    if (name.empty() || name.size() >= kNameBytes) return false;
    char request[kNameBytes] = {};
    memcpy(request, name.data(), name.size());
    unsigned long command = cmd_filedown;
    FileChunkAssembly assembly(capacity, out);
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        unsigned long replyCommand = command, length = 0;
        const char* reply = server.Exchange(replyCommand, command ? request : nullptr, command ? kNameBytes : 0,
                                            kChunkHead + 1, length);
        if (!reply || replyCommand != cmd_filedown || length < kChunkHead) break;
        // Chunks come in order, within the size the first one announced and the reply itself.
        const FileChunkAssembly::Step step = assembly.Add(reply, length);
        if (step == FileChunkAssembly::kFailed) return false;
        if (step == FileChunkAssembly::kLast) break;
        command = 0;
    }
    return assembly.complete();
}

int downloadUpgrade(const LoginJob& job, uint32_t programVersion, uint32_t updaterVersion) {
    (void)programVersion;
    job.progress->AddPercent(10);
    // Nothing is written before every file has arrived and carries the vendor's signature, so a
    // refused upgrade leaves the program folder as it was.
    std::vector<FetchedFile> fetched;
    size_t held = 0;
    const bool newUpdater = (long)updaterVersion != _updateVersion;
    if (newUpdater) {
        ShowDownloading(job, L"升级程序");
        FetchedFile updater{homePath(WideFromAnsi(kUpdaterName, sizeof kUpdaterName)), {}};
        const int got = FetchSigned(*job.server, kUpdaterName, kUpdaterCapacity, updater.bytes);
        if (got != 1) return got;
        held += updater.bytes.size();
        fetched.push_back(std::move(updater));
    }

    const uint32_t zero = 0;
    unsigned long command = cmd_upgradeinfo, length = 0;
    const char* reply = job.server->Exchange(command, &zero, 4, 5, length);
    std::string listText;
    if (!reply || command != cmd_upgradeinfo || !upgradeListText(reply, length, listText)) return 0;
    const std::vector<UpgradeEntry> entries = parseUpgradeList(listText);
    if (entries.empty()) return 0;

    std::map<std::string, std::string> versions;
    loadFileVersions(versions);
    for (const UpgradeEntry& entry : entries) {
        if (job.progress->Percent() <= 85) job.progress->AddPercent(10);
        ShowDownloading(job, WideFromUtf8(entry.displayName));
        auto known = versions.find(entry.key);
        // An entry without a version is never fetched; otherwise only a different version is.
        if (entry.version.empty() || (known != versions.end() && known->second == entry.version)) continue;
        if (!isPlainFileName(entry.fileName)) return 0;
        FetchedFile part{homePath(L"update\\" + WideFromAnsi(entry.fileName)), {}};
        const int got = FetchSigned(*job.server, entry.fileName, std::min(kPartCapacity, kUpgradeCapacity - held), part.bytes);
        if (got != 1) return got;
        held += part.bytes.size();
        fetched.push_back(std::move(part));
        versions[entry.key] = entry.version;
    }

    for (const FetchedFile& file : fetched)
        if (!writeCacheFile(file.path, file.bytes)) return 0;
    if (newUpdater) {
        _updateVersion = (long)updaterVersion;
        writeVersionValue(kVersionUpdate, _updateVersion);
    }
    saveFileVersions(versions);
    return 1;
}
