/*
 * Hands out heap blocks with a 16-byte header in front of the payload, and writes the application
 * log. The header ties the block functions together: allocation fills it, and the size query and
 * release accept a pointer only after finding the live mark there. quor_memory builds its reusable
 * buffer on these functions. Log entries are put together on the caller's stack and passed to one
 * shared Log object, which drops them until set_logdir has given it a usable folder.
 */
#include "quormemoryfactory.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "unique_handle.h"

namespace {

// Every block carries a header recording its size, so that receivers can bound their parsing
// and so that release can refuse pointers that are not live blocks.
struct BlockHeader {
    // Payload bytes asked for, without the header.
    unsigned long long size;
    unsigned long long magic;
};
// The payload keeps the heap's alignment (8 bytes on x86, 16 on x64).
static_assert(sizeof(BlockHeader) == 16, "header keeps the payload aligned");

constexpr unsigned long long kLiveMagic = 0x6B636F6C42726F51ull;   // "QorBlock"
constexpr unsigned long long kDeadMagic = 0x646165446B636F6Cull;

BlockHeader* HeaderOf(const char* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(block) - sizeof(BlockHeader));
}

volatile LONG g_liveBlocks = 0;

bool IsLiveBlock(const char* block) {
    // Null and misaligned pointers are turned down before the header in front of them is read.
    if (!block || (reinterpret_cast<uintptr_t>(block) & 7) != 0) return false;
    return HeaderOf(block)->magic == kLiveMagic;
}

// ---- log ---------------------------------------------------------------------------------

constexpr size_t kLineChars = 4096;

class Log {
public:
    void SetFolder(const wchar_t* folder) {
        quor::scoped_lock lock(cs_);
        file_.reset();
        day_ = 0;
        folder_[0] = L'\0';
        if (!folder || !*folder) return;
        size_t n = wcsnlen(folder, MAX_PATH);
        // A folder that is too long leaves folder_ empty, which turns the log off. At most 227
        // characters pass, and the 17 added later keep the path below MAX_PATH.
        if (n >= MAX_PATH - 32) return;   // room for "\log\YYYYMMDD.log"
        wmemcpy(folder_, folder, n);
        folder_[n] = L'\0';
        if (folder_[n - 1] != L'\\' && folder_[n - 1] != L'/') wcscat(folder_, L"\\");
        wcscat(folder_, L"log");
        ::CreateDirectoryW(folder_, nullptr);
    }

    // Writes one line: time stamp, thread id, text. One WriteFile per line under the lock,
    // so lines from several threads never interleave.
    void Write(const wchar_t* text) {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        wchar_t line[kLineChars + 64];
        int head = _snwprintf(line, 64, L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%5lu] ",
                              now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                              now.wSecond, now.wMilliseconds, ::GetCurrentThreadId());
        if (head < 0) head = 0;
        size_t len = head;
        // Stopping at kLineChars + 60 leaves room in the array for the line break added after the
        // loop.
        for (const wchar_t* p = text; p && *p && len < kLineChars + 60; ++p) {
            // A line is one line: embedded breaks would let a text forge entries.
            line[len++] = (*p == L'\r' || *p == L'\n') ? L' ' : *p;
        }
        line[len++] = L'\r';
        line[len++] = L'\n';

        // A UTF-16 unit needs at most three bytes in UTF-8 (a surrogate pair takes four for two
        // units), so the converted line always fits.
        char utf8[(kLineChars + 64) * 3];
        int bytes = ::WideCharToMultiByte(CP_UTF8, 0, line, (int)len, utf8, sizeof utf8, nullptr, nullptr);
        if (bytes <= 0) return;

        quor::scoped_lock lock(cs_);
        if (!folder_[0]) return;
        unsigned day = now.wYear * 10000u + now.wMonth * 100u + now.wDay;
        // The time was taken before the lock, so a line stamped just before midnight may get its
        // turn after one of the new day; this test then reopens the old day's file for it.
        if (day != day_ || !file_) {
            wchar_t path[MAX_PATH];
            _snwprintf(path, MAX_PATH, L"%s\\%u.log", folder_, day);
            path[MAX_PATH - 1] = L'\0';
            // Append-only access puts each write at the current end of the file, and OPEN_ALWAYS
            // keeps what earlier runs wrote.
            file_.reset(::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            day_ = file_ ? day : 0;
            if (!file_) return;
        }
        DWORD written = 0;
        ::WriteFile(file_.get(), utf8, (DWORD)bytes, &written, nullptr);
    }

private:
    quor::critical_section cs_;
    quor::unique_file file_;
    unsigned day_ = 0;
    wchar_t folder_[MAX_PATH] = {};
};

Log& TheLog() {
    static Log log;   // constructed on first use, thread-safe since C++11
    return log;
}

// Finds %n, which would make the formatter write through an argument. The header's macro refuses
// it at compile time, but a call that bypasses the macro gets here. In L"%5n" the 5 is skipped and
// the n found; in L"%%n" the pair is a literal percent sign and the n plain text.
bool HasCountConversion(const wchar_t* format) {
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') continue;
        ++p;
        if (*p == L'%') continue;
        // skip flags, width, precision and length up to the conversion letter
        while (*p && wcschr(L"-+ #0123456789.*hlLqjztI", *p)) ++p;
        if (*p == L'n') return true;
        // The format ended inside a conversion; going on would step past the terminator.
        if (!*p) break;
    }
    return false;
}

}  // namespace

char* quor_memory_malloc(long size, long* /*reserved*/) {
    if (size < 0) return nullptr;
    // The process heap is common to all modules, so one can release what another allocated. A
    // request for 100 bytes takes 116, and the contents are not cleared.
    void* p = ::HeapAlloc(::GetProcessHeap(), 0, sizeof(BlockHeader) + (size_t)size);
    if (!p) return nullptr;
    BlockHeader* h = static_cast<BlockHeader*>(p);
    h->size = (unsigned long long)size;
    h->magic = kLiveMagic;
    ::InterlockedIncrement(&g_liveBlocks);
    return reinterpret_cast<char*>(h + 1);
}

void quor_memory_release(char*& block) {
    if (!block) return;
    if (!IsLiveBlock(block)) {
        write_log(L"quor_memory_release: %p is not a live block; ignored", (void*)block);
        block = nullptr;
        return;
    }
    BlockHeader* h = HeaderOf(block);
    // Must come before the block goes back to the heap, so that the bytes left behind do not still
    // carry the live mark.
    h->magic = kDeadMagic;
    ::InterlockedDecrement(&g_liveBlocks);
    ::HeapFree(::GetProcessHeap(), 0, h);
    block = nullptr;
}

long quor_memory_size(const char* block) {
    if (!IsLiveBlock(block)) return -1;
    return (long)HeaderOf(block)->size;
}

// Exchanging 0 for 0 changes nothing and returns the current count as an atomic read.
long quor_memory_live_blocks() { return ::InterlockedCompareExchange(&g_liveBlocks, 0, 0); }

void set_logdir(const wchar_t* folder, const wchar_t* /*reserved*/) {
    TheLog().SetFolder(folder);
}

// The parentheses keep the write_log macro from expanding in this definition.
void (write_log)(const wchar_t* format, ...) {
    if (!format) return;
    if (HasCountConversion(format)) {
        TheLog().Write(format);
        return;
    }
    wchar_t text[kLineChars];
    va_list args;
    va_start(args, format);
    // The result is negative when the text does not fit and exactly kLineChars when it fits
    // without its terminator; both need the cut below.
    int n = _vsnwprintf(text, kLineChars, format, args);
    va_end(args);
    if (n < 0 || n >= (int)kLineChars) text[kLineChars - 1] = L'\0';   // cut, still terminated
    TheLog().Write(text);
}

void write_log_text(const wchar_t* text) {
    if (text) TheLog().Write(text);
}

// ---- quor_memory ---------------------------------------------------------------------------

quor_memory::quor_memory() : m_buf(nullptr), m_size(0), m_capacity(0) {}

quor_memory::~quor_memory() { Release(); }

// Reuses the buffer while it is large enough and replaces it otherwise. With 1000 bytes held, a
// request for 1100 allocates 1500 and one for 5000 allocates 5000. A negative n leaves the buffer
// as it is.
char* quor_memory::GetBuf(long n) {
    if (n < 0) return nullptr;
    if (m_buf && n <= m_capacity) {
        m_size = n;
        return m_buf;
    }
    // Grow by half again so a stream of slightly larger frames does not reallocate each time.
    long want = n;
    if (m_capacity > 0 && want < m_capacity + m_capacity / 2 && m_capacity < 0x7FFFFFFF / 3 * 2)
        want = m_capacity + m_capacity / 2;
    // The old block goes first, so the two are never held at once; if allocation then fails, the
    // object is left empty.
    Release();
    m_buf = quor_memory_malloc(want);
    // When the larger size cannot be had, the exact one may still be.
    if (!m_buf && want > n) m_buf = quor_memory_malloc(n);
    if (!m_buf) return nullptr;
    m_capacity = quor_memory_size(m_buf);
    m_size = n;
    return m_buf;
}

// May be called repeatedly, since releasing a null pointer does nothing; the destructor relies on
// this after an explicit Release.
void quor_memory::Release() {
    quor_memory_release(m_buf);
    m_size = 0;
    m_capacity = 0;
}
