/*
 * Takes one login attempt from connecting to loaded reference data, on the worker thread.
 * loginSessionRoutine sends the prepared login block, settles a possible upgrade, copies the
 * session values out of the reply and hands over to RunDownloads, which works through a table of
 * start-up steps. The order counts: an outdated cache is emptied before anything is downloaded,
 * and the stores exist before market versions are put into them. Failures are shown through the
 * host and raise the progress to 100 without setting the success flag.
 */
#include "LoginWorker.h"

#include <objbase.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CacheFile.h"
#include "CodePageText.h"
#include "ServerExchange.h"
#include "ServerReplies.h"
#include "SessionState.h"
#include "ShellConfig.h"
#include "StartupDownloads.h"
#include "Upgrade.h"
#include "VersionCache.h"
#include "quorcommands.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorfinancedata.h"

void LoginProgress::SetStatus(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_status = text;
}

std::wstring LoginProgress::Status() const {
    // The copy is made under the lock; a returned reference would be read while the worker may be
    // replacing the string.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_status;
}

// SetStatus takes m_lock itself and the mutex is not recursive, so Reset must not hold it around
// this call.
void LoginProgress::Reset() {
    SetStatus(std::wstring());
    m_percent = 0;
    m_success = 0;
}

bool buildLoginRequest(char* out, const std::string& user, const std::string& password) {
    // One byte of each field stays zero as its terminator: 15 of 16 for the user name, 79 of 80
    // for the password. The test precedes the first write, so a refused call leaves the buffer as
    // it was.
    if (user.size() > 15 || password.size() > 79) return false;
    memset(out, 0, kLoginRequestSize);
    memcpy(out, user.data(), user.size());
    memcpy(out + 16, password.data(), password.size());
    // The organisation starts at 16 + 80 = 96 and is copied without its terminator; the cleared
    // buffer supplies the zeros behind it. The final 1 lands in byte 112, the last of the block.
    memcpy(out + 96, kLoginOrganisation, sizeof kLoginOrganisation - 1);
    out[112] = 1;
    return true;
}

namespace {

constexpr size_t kProgramVersionAt = 4;
constexpr size_t kServicePhoneBytes = kLoginServicePhoneBytes;
static_assert(kLoginReplySize == 557 && kReplyMarketSlots == kQuorMarketSlots, "login reply layout");

// Waits at most 1 ms, and a null event means the attempt cannot be cancelled. The event must stay
// signalled once set, because several later checks in the same attempt, including the one in
// FailWith, have to see it too.
bool Cancelled(const LoginJob& job) { return job.cancelEvent && WaitForSingleObject(job.cancelEvent, 1) == WAIT_OBJECT_0; }

// Prompts of a failed attempt end it with progress 100; a cancelled attempt shows nothing.
void FailWith(const LoginJob& job, const std::wstring& text) {
    // Prompt blocks until the user has answered, so the progress reaches 100 only after the
    // message is closed.
    if (!Cancelled(job)) job.host->Prompt(text + L"\r\n" + g_serviceContactText, false);
    job.progress->SetPercent(100);
}

std::wstring FailureText(int code) { return L"用户登录失败，" + loginResultText(code); }

// Creates only what is still missing. A second attempt in the same process reuses the stores, and
// one that follows a failed allocation continues with those already made.
bool CreateStores() {
    if (!_dataQuote) _dataQuote = new (std::nothrow) quorQuoteData;
    if (!_dataQuote) return false;
    if (!_dataFinance) _dataFinance = new (std::nothrow) quorFinanceData;
    if (!_dataFinance) return false;
    if (!_commonData) _commonData = new (std::nothrow) quorCommonData;
    return _commonData != nullptr;
}

// The start-up downloads in their order, each after raising the progress. A step whose data
// was bad (-2) has emptied its cache and is run once more to fetch everything anew.
bool RunDownloads(const LoginJob& job, DownloadContext& context) {
    struct Step {
        int raise;
        int (*run)(DownloadContext&);
        bool zeroIsFailure;   // steps that answer true/false rather than 0/-1/-2
        bool retryOnBadData;
        bool ignored;
    };
    // The raises add up to 70. With 10 at the start, 5 after connecting and 5 before the stores
    // are made, the bar stands at 90 after the last step, unless connecting or an upgrade moved it
    // as well.
    static const Step kSteps[] = {
        {5, &downloadMasterCodes, false, true, false},
        {5, [](DownloadContext&) { return loadTradingDays(); }, false, false, true},
        {5, &downloadStockSeeds, false, true, false},
        {5, &downloadComponents, false, true, false},
        {5, [](DownloadContext& c) { return downloadCodeLists(c) ? 1 : 0; }, true, false, false},
        {10, &downloadFinanceBase, false, true, false},
        {10, &downloadDividends, false, true, false},
        {5, [](DownloadContext& c) { return downloadLastMarket(c) ? 1 : 0; }, true, false, false},
        {20, [](DownloadContext&) { return loadMinuteSnapshots(); }, true, false, false},
    };
    for (const Step& step : kSteps) {
        if (Cancelled(job)) return false;
        job.progress->AddPercent(step.raise);
        // Cleared for each run, so that a code left by an earlier step is not reported as this
        // one's failure.
        context.errorCode = 0;
        int result = step.run(context);
        if (step.retryOnBadData && result == -2) {
            context.errorCode = 0;
            result = step.run(context);
            // The first call emptied the cache, so what is still bad came from the server.
            if (result == -2) context.errorCode = kBadAnswerCode;
        }
        if (step.ignored) continue;
        // The two conventions are opposite: 0 fails for a true/false step, while any value but 0
        // fails for the others. A step that fails without leaving a code is reported with
        // kCacheErrorCode.
        if (step.zeroIsFailure ? result == 0 : result != 0) {
            FailWith(job, FailureText(context.errorCode ? context.errorCode : kCacheErrorCode));
            return false;
        }
    }
    return true;
}

// After a fetched upgrade: update\tmp holds the new version for the update program. False, with
// the user told, when there is no update program to start: the login then goes on.
bool HandOverToUpdater(const LoginJob& job, uint32_t programVersion) {
    // The marker is written before the update program starts, so that it is there to be read. If
    // the start fails it is deleted again, and no fetched upgrade is announced while the old
    // version goes on.
    const std::wstring marker = homePath(L"update\\tmp");
    writeCacheFile(marker, std::to_string(programVersion));
    if (!job.host->StartUpdater()) {
        DeleteFileW(marker.c_str());
        job.host->Prompt(L"升级程序quorAutoUpdate.exe无法启动，升级未完成。\r\n将使用当前版本登录。\r\n" + g_serviceContactText, false);
        return false;
    }
    job.host->EndProgram();
    return true;
}

}  // namespace

void loginSessionRoutine(const LoginJob& job) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Balances CoInitializeEx on every return path. S_FALSE also counts as success and needs its
    // CoUninitialize; a failed call must not get one.
    struct ComScope {
        HRESULT hr;
        ~ComScope() {
            if (SUCCEEDED(hr)) CoUninitialize();
        }
    } comScope{com};

    LoginProgress& progress = *job.progress;
    progress.SetPercent(10);
    if (!job.connect()) {
        progress.SetPercent(100);
        return;
    }
    if (Cancelled(job)) return;

    progress.AddPercent(5);
    unsigned long command = cmd_userlogon, length = 0;
    const char* reply = job.server->Exchange(command, job.request, kLoginRequestSize, kLoginReplySize, length);
    // A reply to another command, or one with program version 0, is refused before its status is
    // looked at.
    if (!reply || command != cmd_userlogon || ReadU32(reply + kProgramVersionAt) == 0) {
        FailWith(job, L"用户登录失败，请检查服务器地址设置。");
        return;
    }
    if (const uint32_t status = ReadU32(reply)) {
        FailWith(job, FailureText((int)status));
        return;
    }
    // The reply lives in the connection's buffer until the next exchange: keep the session's copy
    // (the buffer holds at least kLoginReplySize bytes, zero past what came).
    g_loginReply.assign(reply, reply + std::max<unsigned long>(length, kLoginReplySize));
    LoginReplyFields fields;
    parseLoginReply(g_loginReply.data(), g_loginReply.size(), fields);

    const uint32_t programVersion = fields.programVersion;
    // Any difference asks for an upgrade, not only a higher number. Declining it does not end the
    // login: the code below goes on with the installed version.
    if ((long)programVersion != _systemVersion) {
        const int answer = Cancelled(job) ? IDCANCEL : job.host->Prompt(
            L"Corvane贵金属终端需要升级。\r\n为了不影响您的正常使用，请点击\"确定\"更新软件。", true);
        if (answer == IDOK) {
            progress.SetStatus(L"正在升级...");
            const int upgraded = downloadUpgrade(job, programVersion, fields.updaterVersion);
            if (upgraded == kUpgradeNotVerified) {
                // Not the vendor's files: nothing was written, and the installed version logs in.
                progress.SetStatus(L"升级包未通过验证");
                if (!Cancelled(job))
                    job.host->Prompt(L"升级包未通过签名验证，无法升级。\r\n将使用当前版本登录。\r\n" + g_serviceContactText,
                                     false);
            } else if (upgraded) {
                // True means the program is ending, so nothing more is loaded. False falls through
                // to the normal login.
                if (HandOverToUpdater(job, programVersion)) return;
            } else {
                progress.SetStatus(L"升级失败！");
                FailWith(job, L"用户登录失败，下载升级包失败!");
                return;
            }
        }
    }

    g_userLevel = fields.userLevel;
    if (Cancelled(job)) return;

    const uint32_t dataVersion = fields.dataVersion;
    if ((long)dataVersion != _cacheVersion) {
        // The folder is emptied before the new version is recorded. If the program stops in
        // between, the old number is still on file and the next login clears the folder again.
        clearDataFolder();
        _cacheVersion = (long)dataVersion;
        writeVersionValue(kVersionCache, _cacheVersion);
    }

    const std::wstring phone = WideFromAnsi(fields.servicePhone, kServicePhoneBytes);
    if (ReadConfigString(L"remote", L"servicephone", L"", kServicePhoneBytes) != phone)
        WriteConfigString(L"remote", L"servicephone", phone);

    for (int m = 0; m < kQuorMarketSlots; ++m) quorSetMarketTradeSeconds(m, (long)fields.tradeSeconds[m]);

    progress.AddPercent(5);
    if (!CreateStores()) {
        FailWith(job, L"用户登录失败，初始化本地数据接口失败!");
        return;
    }
    for (int m = 0; m < kQuorMarketSlots; ++m) {
        // The trade date is the market version without its last two decimal digits: 2024031502
        // gives 20240315.
        const uint32_t version = fields.marketVersions[m];
        _dataQuote->SetLastMarketVersion(m, version);
        _dataQuote->SetLastTradeDate(m, version / 100);
    }

    DownloadContext context;
    context.server = job.server;
    context.statisticsWindow = job.statisticsWindow;
    if (!RunDownloads(job, context)) return;
    progress.SetPercent(100);
    progress.SetSucceeded();
}
