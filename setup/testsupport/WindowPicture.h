#pragma once
// Draws a window's client area (with its child windows) into a bitmap and writes it as PNG.
// Stands in for the test kit's screenshot helper until the kit has one.
#include <windows.h>

bool SaveWindowPng(HWND hwnd, const wchar_t* path);
// The same from what the screen shows of the window (a visible window on top, such as a modal
// dialog whose controls do not print themselves faithfully).
bool SaveScreenPng(HWND hwnd, const wchar_t* path);
