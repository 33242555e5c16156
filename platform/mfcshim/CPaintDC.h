#pragma once
// BeginPaint / EndPaint around a WM_PAINT handler.
#include "CDC.h"

class CWnd;

class MFCSHIM_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd) noexcept;
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};
private:
    HWND hWnd_;
};
