#pragma once
// GetDC / ReleaseDC of a window's client area.
#include "CDC.h"

class CWnd;

class MFCSHIM_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd) noexcept;
    ~CClientDC() override;
private:
    HWND hWnd_;
};
