#pragma once
// Internals shared by the source files of mfcshim.dll; not part of its interface.
#include <windows.h>

#include <unordered_map>

class CWnd;

namespace mfcshim {

// Binds the next window this thread creates to `pWnd` (and subclasses it) from inside the
// creation, before WM_NCCREATE. Unhook returns whether the binding took place.
void HookWindowCreate(CWnd* pWnd);
bool UnhookWindowCreate();

// Registers a window class of this layer for `hInstance` once; returns its name.
LPCWSTR EnsureWndClass(HINSTANCE hInstance, LPCWSTR name, UINT style, HBRUSH background);

// Temporary wrappers (FromHandle of CWnd, CDC, CMenu) for handles that no object of this layer
// owns: one per handle and thread, never owning the handle, freed at the thread's next idle
// time. Each kind has its own map of this thread.
template <class Object, class Handle>
std::unordered_map<Handle, Object*>*& TempMapOfThread() {
    static thread_local std::unordered_map<Handle, Object*>* map = nullptr;
    return map;
}

// The thread's wrapper of `h`, made by `make(h)` (a new, non-owning object) the first time; null
// for a null handle or when memory runs out.
template <class Object, class Handle, class Make>
Object* TempFromHandle(Handle h, Make make) {
    if (!h) return nullptr;
    auto*& map = TempMapOfThread<Object, Handle>();
    try {
        if (!map) map = new std::unordered_map<Handle, Object*>;
        auto it = map->find(h);
        if (it != map->end()) return it->second;
        Object* p = make(h);
        map->emplace(h, p);
        return p;
    } catch (...) {
        return nullptr;
    }
}

// Frees the thread's wrappers of one kind; `forget(object)` first takes the handle away, so that
// no destructor releases what it never owned.
template <class Object, class Handle, class Forget>
void DeleteTempObjects(Forget forget) {
    auto*& map = TempMapOfThread<Object, Handle>();
    if (!map) return;
    for (auto& entry : *map) {
        forget(entry.second);
        delete entry.second;
    }
    delete map;
    map = nullptr;
}

}  // namespace mfcshim
