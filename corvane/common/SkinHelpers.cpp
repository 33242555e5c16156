/*
 * Holds the program's skin style handle and wraps the lookup of a control by name before reading
 * or changing it. When the control is missing, reads give an empty string or 0, and the text,
 * disabled and check setters do nothing.
 */
#include "SkinHelpers.h"

namespace {
HSKINSTYLE g_style = nullptr;
}

HSKINSTYLE GetSkinStyle() { return g_style; }
void SetSkinStyle(HSKINSTYLE style) { g_style = style; }

std::wstring ControlText(HWND window, const wchar_t* name) {
    SkinPlugin* c = GetPluginByName(window, name);
    const wchar_t* text = c ? c->GetText() : nullptr;
    // A std::wstring must not be built from a null pointer.
    return text ? text : L"";
}

void SetControlText(HWND window, const wchar_t* name, const std::wstring& text, bool redraw) {
    SkinPlugin* c = GetPluginByName(window, name);
    if (!c) return;
    c->SetText(text.c_str());
    if (redraw) Plugin_Redraw(c, 1);
}

void SetControlDisabled(HWND window, const wchar_t* name, bool disabled) {
    SkinPlugin* c = GetPluginByName(window, name);
    if (!c) return;
    c->SetDisabled(disabled);
    Plugin_Redraw(c, 1);
}

void SetControlVisible(HWND window, const wchar_t* name, bool visible) {
    // Unlike the disabled and check setters, this one asks for no redraw itself.
    Plugin_SetVisible(GetPluginByName(window, name), visible ? 1 : 0);
}

int ControlCheck(HWND window, const wchar_t* name) {
    SkinPlugin* c = GetPluginByName(window, name);
    return c ? c->GetCheck() : 0;
}

void SetControlCheck(HWND window, const wchar_t* name, int state) {
    SkinPlugin* c = GetPluginByName(window, name);
    if (!c) return;
    c->SetCheck(state);
    Plugin_Redraw(c, 1);
}
