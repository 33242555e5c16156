/*
 * Equal requests for a pen, brush, font or icon get one shared object. Each Share function passes
 * a key built from its arguments to the cache of that kind, with a lambda that creates the object
 * when no live one is found. The caches hold weak pointers, so the SharedGdi values handed out are
 * what keeps an object alive.
 */
#include "quorGdiShare.h"

#include <cwchar>
#include <map>
#include <string>
#include <tuple>

namespace quorwb {
namespace {

// The objects alive, by what they were made from. An entry whose holders are all gone has
// expired; it is replaced on the next request for it and swept out as the map grows.
template <class Key, class Traits>
class Cache {
public:
    using Owner = quor::unique_handle<Traits>;

    template <class Make>
    SharedGdi<Traits> Get(const Key& key, Make make) {
        std::shared_ptr<const Owner> found;
        {
            quor::scoped_lock lock(lock_.native());
            // operator[] adds an empty entry for a new key; lock() gives null for that as for an
            // expired one, so both go on to make the object.
            found = entries_[key].lock();
        }
        if (found) return SharedGdi<Traits>(std::move(found));
        // Made outside the lock; if another thread made the same one meanwhile, the first one
        // stored wins and this one goes with `made`.
        auto made = std::make_shared<const Owner>(make());
        if (!made->valid()) return {};
        quor::scoped_lock lock(lock_.native());
        std::weak_ptr<const Owner>& slot = entries_[key];
        if (auto raced = slot.lock()) return SharedGdi<Traits>(std::move(raced));
        slot = made;
        // `made` still holds the new object, so the sweep cannot drop the entry just stored.
        if (entries_.size() >= sweepAt_) Sweep();
        return SharedGdi<Traits>(std::move(made));
    }

    size_t Alive() {
        quor::scoped_lock lock(lock_.native());
        size_t n = 0;
        for (const auto& e : entries_) n += !e.second.expired();
        return n;
    }

private:
    // Called with lock_ held. The next limit follows what is left: 10 survivors give 2 * 10 + 64 =
    // 84 entries before the map is walked again.
    void Sweep() {
        for (auto it = entries_.begin(); it != entries_.end();) it = it->second.expired() ? entries_.erase(it) : ++it;
        sweepAt_ = 2 * entries_.size() + 64;
    }

    quor::critical_section lock_;
    std::map<Key, std::weak_ptr<const Owner>> entries_;
    size_t sweepAt_ = 64;
};

using PenKey = std::tuple<int, int, COLORREF>;
using FontKey = std::tuple<int, int, std::wstring>;
using IconKey = std::tuple<HMODULE, UINT, int>;

Cache<PenKey, quor::gdi_traits<HPEN>>& Pens() {
    static Cache<PenKey, quor::gdi_traits<HPEN>> cache;
    return cache;
}
Cache<COLORREF, quor::gdi_traits<HBRUSH>>& Brushes() {
    static Cache<COLORREF, quor::gdi_traits<HBRUSH>> cache;
    return cache;
}
Cache<FontKey, quor::gdi_traits<HFONT>>& Fonts() {
    static Cache<FontKey, quor::gdi_traits<HFONT>> cache;
    return cache;
}
Cache<IconKey, quor::icon_traits>& Icons() {
    static Cache<IconKey, quor::icon_traits> cache;
    return cache;
}

}  // namespace

SharedGdiPen SharePen(int style, int width, COLORREF colour) {
    return Pens().Get(PenKey{style, width, colour}, [&] { return ::CreatePen(style, width, colour); });
}

SharedGdiBrush ShareSolidBrush(COLORREF colour) {
    return Brushes().Get(colour, [&] { return ::CreateSolidBrush(colour); });
}

SharedGdiFont ShareFont(int height, int weight, const wchar_t* face) {
    // Cut before the key is built, so names that agree in the characters that count share one
    // font; a null face becomes an empty name.
    std::wstring name = face ? std::wstring(face, wcsnlen(face, LF_FACESIZE - 1)) : std::wstring();
    return Fonts().Get(FontKey{height, weight, name}, [&] {
        return ::CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, name.c_str());
    });
}

SharedGdiIcon ShareIcon(HMODULE module, UINT id, int size) {
    return Icons().Get(IconKey{module, id, size}, [&] {
        // Without LR_SHARED the icon is the caller's own, to be destroyed by its owner.
        return static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
    });
}

// The caches are locked one after another, so the sum is no snapshot while other threads share
// objects.
size_t SharedGdiObjects() { return Pens().Alive() + Brushes().Alive() + Fonts().Alive() + Icons().Alive(); }

}  // namespace quorwb
