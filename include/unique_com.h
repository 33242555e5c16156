#pragma once
// Owner for one reference to a COM interface, in the family of unique_handle.h: move-only, the
// reference is released exactly once. put() hands the address to functions that return an
// interface through an out-parameter (CoCreateInstance, QueryInterface) after releasing what the
// owner held; As() asks the object for another interface into a new owner.
#include <objbase.h>

#include <utility>

namespace quor {

template <class I>
class unique_com {
public:
    unique_com() noexcept = default;
    explicit unique_com(I* p) noexcept : p_(p) {}   // takes over a reference the caller holds
    ~unique_com() { reset(); }

    unique_com(const unique_com&) = delete;
    unique_com& operator=(const unique_com&) = delete;
    unique_com(unique_com&& other) noexcept : p_(other.release()) {}
    unique_com& operator=(unique_com&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    I* get() const noexcept { return p_; }
    I* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    I* release() noexcept { return std::exchange(p_, nullptr); }
    void reset(I* p = nullptr) noexcept {
        if (I* old = std::exchange(p_, p)) old->Release();
    }
    // For an out-parameter of type I** (or void** through put_void).
    I** put() noexcept {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Another interface of the same object, or an empty owner when it has none.
    template <class J>
    unique_com<J> As(REFIID iid) const noexcept {
        unique_com<J> other;
        if (p_) p_->QueryInterface(iid, other.put_void());
        return other;
    }

private:
    I* p_ = nullptr;
};

}  // namespace quor
