#pragma once
// Draws a window's client area (with its child windows) into a bitmap and writes it as PNG.
// Stands in for the test kit's screenshot helper until the kit has one.
#include <windows.h>

bool SaveWindowPng(HWND hwnd, const wchar_t* path);
