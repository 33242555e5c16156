#pragma once
// CDC: a device context wrapper with the drawing calls handlers use. A CDC made by
// CreateCompatibleDC owns (and deletes) its DC; an attached one does not.
#include "CObject.h"
#include "CRect.h"
#include "CString.h"

class MFCSHIM_API CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() noexcept;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;

    // A temporary CDC of this thread that borrows `hDC` (one per DC, freed at the thread's next
    // idle time or by DeleteTempMap, never deleting or releasing the DC); null for null.
    static CDC* FromHandle(HDC hDC);
    static void DeleteTempMap();

    BOOL Attach(HDC hDC) noexcept;      // borrows; FALSE if one is attached already
    HDC Detach() noexcept;
    HDC GetSafeHdc() const noexcept { return m_hDC; }
    operator HDC() const noexcept { return m_hDC; }

    BOOL CreateCompatibleDC(CDC* pDC) noexcept;   // owned; deleted by DeleteDC or the destructor
    BOOL DeleteDC() noexcept;

    HGDIOBJ SelectObject(HGDIOBJ hObject) noexcept;
    int SaveDC() noexcept { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int nSavedDC) noexcept { return ::RestoreDC(m_hDC, nSavedDC); }
    COLORREF SetTextColor(COLORREF c) noexcept { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) noexcept { return ::SetBkColor(m_hDC, c); }
    int SetBkMode(int mode) noexcept { return ::SetBkMode(m_hDC, mode); }
    int SetROP2(int mode) noexcept { return ::SetROP2(m_hDC, mode); }

    CPoint MoveTo(int x, int y) noexcept;
    BOOL LineTo(int x, int y) noexcept { return ::LineTo(m_hDC, x, y); }
    BOOL Rectangle(int l, int t, int r, int b) noexcept { return ::Rectangle(m_hDC, l, t, r, b); }
    void FillRect(LPCRECT rect, HBRUSH brush) noexcept { ::FillRect(m_hDC, rect, brush); }
    // Fills with a colour without a brush (the background colour is changed as a side effect).
    void FillSolidRect(LPCRECT rect, COLORREF colour) noexcept;
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) noexcept;
    BOOL TextOut(int x, int y, const CString& text) noexcept;
    int DrawText(const CString& text, LPRECT rect, UINT format) noexcept;
    BOOL BitBlt(int x, int y, int w, int h, CDC* pSrc, int xSrc, int ySrc, DWORD rop) noexcept;

private:
    bool owned_ = false;
};
