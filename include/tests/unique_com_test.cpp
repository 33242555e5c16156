// The COM owner releases every reference exactly once, whatever path the reference takes, and
// the apartment scope leaves a thread's COM state as it found it.
#include <gtest/gtest.h>

#include <thread>

#include "unique_com.h"

namespace {

// An object with two interfaces that counts its references.
struct IOther : IUnknown {};
const IID kIidOther = {0x6d1c6f4e, 0x3a42, 0x4b8e, {0x9d, 0x1a, 0x52, 0x0c, 0x7e, 0x11, 0x90, 0x2b}};

class Counted final : public IOther {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == kIidOther) {
            *out = static_cast<IOther*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    long refs = 1;   // the reference a creator hands out
};

TEST(UniqueCom, EveryReferenceIsReleasedOnce) {
    Counted a, b;
    {
        quor::unique_com<IUnknown> owner(&a);
        EXPECT_EQ(owner.get(), &a);
        EXPECT_TRUE(owner);
        quor::unique_com<IUnknown> moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(a.refs, 1);
        moved = quor::unique_com<IUnknown>(&b);   // the old reference goes, the new one stays
        EXPECT_EQ(a.refs, 0);
        EXPECT_EQ(b.refs, 1);
    }
    EXPECT_EQ(b.refs, 0);
}

TEST(UniqueCom, OutParametersReleaseWhatWasHeld) {
    Counted a, b;
    quor::unique_com<IUnknown> owner(&a);
    IUnknown** slot = owner.put();
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(*slot, nullptr);
    *slot = &b;   // as a factory method fills it
    EXPECT_EQ(owner.get(), &b);
    IUnknown* given = owner.release();
    EXPECT_EQ(given, &b);
    EXPECT_FALSE(owner);
    EXPECT_EQ(b.refs, 1) << "release hands the reference on without dropping it";
}

TEST(UniqueCom, RetainAndQueryTakeReferencesOfTheirOwn) {
    Counted a;
    {
        auto kept = quor::unique_com<IUnknown>::retain(&a);
        EXPECT_EQ(a.refs, 2);
        auto other = kept.query<IOther>(kIidOther);
        ASSERT_TRUE(other);
        EXPECT_EQ(a.refs, 3);
        auto missing = kept.query<IOther>(IID_IClassFactory);
        EXPECT_FALSE(missing);
        EXPECT_EQ(a.refs, 3);
        auto none = quor::unique_com<IUnknown>::retain(nullptr);
        EXPECT_FALSE(none.query<IOther>(kIidOther));
    }
    EXPECT_EQ(a.refs, 1) << "the creator's own reference is untouched";
}

// What CoInitializeEx says on this thread now; the probe is undone at once.
HRESULT ProbeApartment(DWORD model) {
    HRESULT hr = ::CoInitializeEx(nullptr, model);
    if (SUCCEEDED(hr)) ::CoUninitialize();
    return hr;
}

TEST(ComApartment, LeavesTheThreadAsItFoundIt) {
    struct Result {
        bool fresh = false, nested = false, back = false;
    } r;
    std::thread([&r] {
        {
            quor::com_apartment outer;
            EXPECT_TRUE(outer.ok());
            r.fresh = ProbeApartment(COINIT_APARTMENTTHREADED) == S_FALSE;   // inside: initialised
            {
                quor::com_apartment inner;   // nested scopes balance their own calls
                EXPECT_TRUE(inner.ok());
            }
            r.nested = ProbeApartment(COINIT_APARTMENTTHREADED) == S_FALSE;
        }
        r.back = ProbeApartment(COINIT_APARTMENTTHREADED) == S_OK;   // outside again: nothing left
    }).join();
    EXPECT_TRUE(r.fresh);
    EXPECT_TRUE(r.nested);
    EXPECT_TRUE(r.back);
}

TEST(ComApartment, AThreadInTheMultithreadedApartmentKeepsIt) {
    bool ok = false, kept = false;
    std::thread([&] {
        ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            quor::com_apartment scope;   // cannot change the model: uses the one there is
            ok = scope.ok();
        }
        kept = ProbeApartment(COINIT_MULTITHREADED) == S_FALSE;
        ::CoUninitialize();
    }).join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(kept);
}

}  // namespace
