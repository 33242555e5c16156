#pragma once
// quormemoryfactory: the one allocator whose blocks may cross module boundaries, a growable
// buffer, and the application log. Every function is safe to call from any thread.
#include <cstddef>
#include <type_traits>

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

// Blocks allocated and not yet released, in the whole process (leak checks of tests).
QUORMEM_API long quor_memory_live_blocks();

// Sets the folder of the log (the program's home folder); entries go to "<folder>\log\".
// The second argument is unused. Entries written before the first call are dropped.
QUORMEM_API void set_logdir(const wchar_t* folder, const wchar_t* reserved = nullptr);

// Writes one entry, formatted printf-style from `format` (the C runtime's wide conventions: %s
// and %ls a wide text, %hs and %S a narrow one), as one whole line. The format is always a
// format: a ready-made text must go through write_log_text (or as the argument of L"%s"), so
// that a '%' inside it is never interpreted. The macro below makes the compiler refuse a format
// that is not a literal and arguments that do not fit it; a format holding %n that reaches the
// library anyway is refused and written literally. Entries longer than the line buffer are cut.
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

// ---- compile-time check of write_log calls ----------------------------------------------------
// GCC checks only narrow printf formats, so wide formats are checked here: every write_log call
// goes through the macro, whose static_assert reads the literal format and the argument types.
namespace quorlog {

enum class ArgKind { Integer, Floating, WideText, NarrowText, Pointer, Other };
struct ArgSpec {
    ArgKind kind;
    size_t size;   // bytes, for integers
};

template <class T>
constexpr ArgSpec SpecOf() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        return {ArgKind::Integer, sizeof(U) < sizeof(int) ? sizeof(int) : sizeof(U)};
    } else if constexpr (std::is_floating_point_v<U>) {
        return {ArgKind::Floating, sizeof(double)};
    } else if constexpr (std::is_pointer_v<U>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_same_v<Pointee, wchar_t>) return {ArgKind::WideText, sizeof(U)};
        else if constexpr (std::is_same_v<Pointee, char>) return {ArgKind::NarrowText, sizeof(U)};
        else return {ArgKind::Pointer, sizeof(U)};
    } else if constexpr (std::is_null_pointer_v<U>) {
        return {ArgKind::Pointer, sizeof(void*)};
    } else {
        return {ArgKind::Other, sizeof(U)};
    }
}

template <class... T>
struct ArgTypes {
    static constexpr size_t count = sizeof...(T);
    static constexpr ArgSpec specs[sizeof...(T) + 1] = {SpecOf<T>()..., {ArgKind::Other, 0}};
};
template <class... T>
ArgTypes<std::decay_t<T>...> ArgList(T&&...);   // only named in decltype

constexpr bool IsIn(wchar_t c, const wchar_t* set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Whether `format` consumes exactly the arguments described by `args` with fitting types.
constexpr bool FormatFits(const wchar_t* format, const ArgSpec* args, size_t count) {
    size_t used = 0;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') continue;
        ++p;
        if (*p == L'%') continue;
        while (IsIn(*p, L"-+ #0")) ++p;
        for (int part = 0; part < 2; ++part) {   // width, then precision
            if (part == 1) {
                if (*p != L'.') break;
                ++p;
            }
            if (*p == L'*') {
                if (used >= count || args[used].kind != ArgKind::Integer || args[used].size != sizeof(int)) return false;
                ++used;
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9') ++p;
            }
        }
        // Length: 0 plain, 'h' short, 'l' long (4 bytes here), 'L' 8 bytes, 'z' pointer-sized.
        wchar_t length = 0;
        if (p[0] == L'h') { length = L'h'; p += p[1] == L'h' ? 2 : 1; }
        else if (p[0] == L'l' && p[1] == L'l') { length = L'L'; p += 2; }
        else if (p[0] == L'l' || p[0] == L'w') { length = L'l'; ++p; }
        else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') { length = L'L'; p += 3; }
        else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') { length = 0; p += 3; }
        else if (p[0] == L'I' || p[0] == L'z' || p[0] == L't') { length = L'z'; ++p; }
        else if (p[0] == L'j') { length = L'L'; ++p; }
        const wchar_t conversion = *p;
        if (!conversion || used >= count) return false;
        const ArgSpec arg = args[used++];
        if (IsIn(conversion, L"diouxXc")) {
            const size_t want = length == L'L' ? 8 : length == L'z' ? sizeof(void*) : sizeof(int);
            if (arg.kind != ArgKind::Integer || arg.size != want) return false;
        } else if (IsIn(conversion, L"eEfFgGaA")) {
            if (arg.kind != ArgKind::Floating || (length != 0 && length != L'l')) return false;
        } else if (conversion == L's' || conversion == L'S') {
            const bool wide = length == L'l' || (length == 0 && conversion == L's');
            if (length != 0 && length != L'l' && length != L'h') return false;
            if (arg.kind != (wide ? ArgKind::WideText : ArgKind::NarrowText)) return false;
        } else if (conversion == L'p') {
            if (arg.kind != ArgKind::Pointer && arg.kind != ArgKind::WideText && arg.kind != ArgKind::NarrowText)
                return false;
        } else {
            return false;   // %n and anything unknown
        }
    }
    return used == count;
}

}  // namespace quorlog

#define write_log(format, ...)                                                                      \
    do {                                                                                            \
        using QuorLogArgs_ = decltype(::quorlog::ArgList(__VA_ARGS__));                             \
        static_assert(::quorlog::FormatFits(L"" format, QuorLogArgs_::specs, QuorLogArgs_::count), \
                      "write_log: a literal format whose conversions fit the arguments");          \
        (write_log)(format, ##__VA_ARGS__);                                                         \
    } while (0)
