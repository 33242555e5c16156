#pragma once
// Owners for COM: a move-only owner of one interface reference, and the apartment of a scope.
// Like the handle owners of unique_handle.h, copying is deleted so that who releases a reference
// is always written down; the owner releases it exactly once.
//
//   quor::com_apartment com;                      // CoInitializeEx for this scope, if needed
//   quor::unique_com<IWICImagingFactory> factory;
//   HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
//                                   IID_IWICImagingFactory, factory.put_void());
//   quor::unique_com<IWICBitmapDecoder> decoder;
//   if (SUCCEEDED(hr)) hr = factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
//                                                              WICDecodeMetadataCacheOnDemand, decoder.put());
#include <objbase.h>
#include <unknwn.h>

#include <utility>

namespace quor {

template <class T>
class unique_com {
public:
    unique_com() noexcept = default;
    // Takes over a reference the caller already holds (as from CoCreateInstance).
    explicit unique_com(T* p) noexcept : p_(p) {}
    ~unique_com() { reset(); }

    unique_com(const unique_com&) = delete;
    unique_com& operator=(const unique_com&) = delete;
    unique_com(unique_com&& other) noexcept : p_(other.release()) {}
    unique_com& operator=(unique_com&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    // A new reference to an interface someone else owns (a pointer handed in by a caller that
    // this object keeps beyond the call): AddRef now, Release with the owner.
    static unique_com retain(T* p) noexcept {
        if (p) p->AddRef();
        return unique_com(p);
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Gives the reference up without releasing it (to hand it to a caller's out-parameter).
    T* release() noexcept {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(T* p = nullptr) noexcept {
        T* old = p_;
        p_ = p;
        if (old) old->Release();
    }
    // For methods that return an interface through an out-parameter; the old one is released first.
    T** put() noexcept {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Another interface of the same object, or an empty owner when the object lacks it.
    template <class U>
    unique_com<U> query(REFIID iid) const noexcept {
        unique_com<U> other;
        if (p_) p_->QueryInterface(iid, other.put_void());
        return other;
    }

private:
    T* p_ = nullptr;
};

// COM for one scope on this thread: initialised as a single-threaded apartment when the thread
// has no apartment yet, and uninitialised at the end of the scope only when this object did
// initialise it (a thread already in another apartment keeps it; its objects still work).
class com_apartment {
public:
    com_apartment() noexcept : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~com_apartment() {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    // False only when COM cannot be used on this thread at all.
    bool ok() const noexcept { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

}  // namespace quor
