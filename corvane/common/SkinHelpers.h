#pragma once
// The skin of the terminal and small helpers over named controls of a skinned window.
#include <windows.h>

#include <string>

#include "quorguibase.h"

// The style handle of fskin\config.xml, loaded at start-up (null: no skin; windows then attach
// to null and stay plain).
HSKINSTYLE GetSkinStyle();
void SetSkinStyle(HSKINSTYLE style);

std::wstring ControlText(HWND window, const wchar_t* name);
void SetControlText(HWND window, const wchar_t* name, const std::wstring& text, bool redraw = true);
void SetControlDisabled(HWND window, const wchar_t* name, bool disabled);
void SetControlVisible(HWND window, const wchar_t* name, bool visible);
int ControlCheck(HWND window, const wchar_t* name);
void SetControlCheck(HWND window, const wchar_t* name, int state);
