#pragma once
// Driving skinned dialogs from a test as a user would: reading and clicking named controls,
// answering the prompts that open meanwhile, acting once a condition holds. The timers work inside
// any modal loop on the test's thread.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorguibase.h"

inline SkinControlInfo Info(HWND window, const wchar_t* name) {
    SkinControlInfo info = {};
    SkinTest_GetInfo(GetPluginByName(window, name), &info);
    return info;
}

inline void Click(HWND window, const wchar_t* name) {
    SkinPlugin* c = GetPluginByName(window, name);
    ASSERT_NE(c, nullptr) << testing::PrintToString(std::wstring(name));
    SkinTest_Click(c);
}

inline void Type(HWND window, const wchar_t* name, const std::wstring& text) {
    SkinPlugin* c = GetPluginByName(window, name);
    ASSERT_NE(c, nullptr);
    c->SetText(text.c_str());
}

// The prompt open on this thread (other than `except`), or null.
inline HWND OpenPrompt(HWND except) {
    struct Search {
        HWND except, found;
    } search = {except, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (h == s->except || !IsWindowVisible(h) || !GetPluginByName(h, L"btn_system_prompt_dlg_close_window"))
                return TRUE;
            s->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::wstring PromptMessage(HWND prompt) {
    const SkinControlInfo shortText = Info(prompt, L"static_system_prompt_dlg_help");
    return shortText.visible ? shortText.text : Info(prompt, L"staticex_system_prompt_dlg_help").text;
}

// The n-th edit window of a skinned window, in layout order.
inline HWND EditWindow(HWND window, int n) {
    HWND edit = nullptr;
    for (int i = 0; i <= n; ++i) edit = FindWindowExW(window, edit, L"Edit", nullptr);
    return edit;
}

// Answers every prompt that opens on this thread while it lives, from a thread timer, so that it
// works inside any modal loop (a prompt of the login worker opens inside the login's pump).
class PromptAnswerer {
public:
    explicit PromptAnswerer(int answer) : m_answer(answer) {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, 10, &PromptAnswerer::Tick);
    }
    ~PromptAnswerer() {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    std::vector<std::wstring> messages;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        PromptAnswerer* self = s_current;
        HWND prompt = self ? OpenPrompt(nullptr) : nullptr;
        if (!prompt || prompt == self->m_last) return;
        self->m_last = prompt;
        self->messages.push_back(PromptMessage(prompt));
        Click(prompt, self->m_answer == IDOK ? L"btn_system_prompt_dlg_OK" : L"btn_system_prompt_dlg_close_window");
    }
    static inline PromptAnswerer* s_current = nullptr;
    int m_answer;
    UINT_PTR m_timer = 0;
    HWND m_last = nullptr;
};

// Runs `action` once, from a thread timer (so inside whatever loop pumps), when `ready` holds.
class WhenTrue {
public:
    WhenTrue(std::function<bool()> ready, std::function<void()> action)
        : m_ready(std::move(ready)), m_action(std::move(action)) {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, 10, &WhenTrue::Tick);
    }
    ~WhenTrue() {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        WhenTrue* self = s_current;
        if (!self || self->m_done || !self->m_ready()) return;
        self->m_done = true;
        self->m_action();
    }
    static inline WhenTrue* s_current = nullptr;
    std::function<bool()> m_ready;
    std::function<void()> m_action;
    UINT_PTR m_timer = 0;
    bool m_done = false;
};

// Drains the WM_QUIT that a dialog closed by its close button leaves for the outer loop.
inline void DrainQuit() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}
