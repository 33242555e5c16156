#pragma once
// quormemoryfactory: the one allocator whose blocks may cross module boundaries, a growable
// buffer, and the application log. Every function is safe to call from any thread.
#include <cstddef>

#ifdef QUORMEMORYFACTORY_EXPORTS
#define QUORMEM_API __declspec(dllexport)
#else
#define QUORMEM_API __declspec(dllimport)
#endif

// Returns a block of at least `size` bytes, or null when size is negative or memory cannot be
// had. The block may be released from any module and any thread. The second argument is unused
// (callers pass null). A zero size gives a valid empty block.
QUORMEM_API char* quor_memory_malloc(long size, long* reserved = nullptr);

// Releases a block from quor_memory_malloc and sets the caller's pointer to null. Null is
// ignored. A pointer whose header does not mark a live block (a foreign or misaligned pointer)
// is logged and left alone rather than handed to the heap.
QUORMEM_API void quor_memory_release(char*& block);

// The size asked for when `block` was allocated, or -1 for null or a pointer that is not a live
// block. Receivers of a block bound their parsing by it.
QUORMEM_API long quor_memory_size(const char* block);

// Sets the folder of the log (the program's home folder); entries go to "<folder>\log\".
// The second argument is unused. Entries written before the first call are dropped.
QUORMEM_API void set_logdir(const wchar_t* folder, const wchar_t* reserved = nullptr);

// Writes one entry, formatted printf-style from `format`, as one whole line. The format is
// always a format: a ready-made text must go through write_log_text (or as the argument of
// L"%s"), so that a '%' inside it is never interpreted. A format holding %n is refused and
// written literally. Entries longer than the line buffer are cut.
QUORMEM_API void write_log(const wchar_t* format, ...);

// Writes `text` as one entry exactly as it stands.
QUORMEM_API void write_log_text(const wchar_t* text);

// A growable buffer owned by one object. GetBuf(n) makes it at least n bytes long (earlier
// contents are not kept) and returns it, or null when it cannot; m_buf then holds the same
// pointer. Release frees it; the destructor too.
class QUORMEM_API quor_memory {
public:
    quor_memory();
    ~quor_memory();
    quor_memory(const quor_memory&) = delete;
    quor_memory& operator=(const quor_memory&) = delete;

    char* GetBuf(long n);
    void Release();

    char* m_buf;     // current buffer, null when none
    long m_size;     // bytes asked for by the last successful GetBuf
    long m_capacity; // bytes actually held
};

#if defined(__i386__)
static_assert(sizeof(quor_memory) == 12, "the connection object embeds two 12-byte buffers");
#endif
