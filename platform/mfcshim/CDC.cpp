/*
 * Wraps a device context and forwards drawing to GDI. The owned_ flag decides how it ends:
 * CreateCompatibleDC sets it and the destructor then deletes the DC, while an attached DC is
 * simply forgotten. FromHandle's temporary wrappers use Attach, so they borrow as well.
 */
#include "CDC.h"

#include "Internal.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

CDC::CDC() noexcept = default;

CDC::~CDC() {
    if (owned_) DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC) {
    return mfcshim::TempFromHandle<CDC>(hDC, [](HDC h) {
        CDC* p = new CDC;
        p->Attach(h);
        return p;
    });
}

void CDC::DeleteTempMap() {
    mfcshim::DeleteTempObjects<CDC, HDC>([](CDC* p) { p->Detach(); });
}

BOOL CDC::Attach(HDC hDC) noexcept {
    if (m_hDC || !hDC) return FALSE;
    m_hDC = hDC;
    owned_ = false;
    return TRUE;
}

// Ownership leaves with the handle: whoever detaches a DC made by CreateCompatibleDC has to delete
// it.
HDC CDC::Detach() noexcept {
    HDC h = m_hDC;
    m_hDC = nullptr;
    owned_ = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) noexcept {
    // Refuses to replace a DC already held, since overwriting the handle would leak an owned one.
    if (m_hDC) return FALSE;
    m_hDC = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    owned_ = m_hDC != nullptr;
    return owned_;
}

BOOL CDC::DeleteDC() noexcept {
    if (!m_hDC) return FALSE;
    // A borrowed DC is let go without being deleted, and the result is FALSE.
    BOOL ok = owned_ ? ::DeleteDC(m_hDC) : FALSE;
    m_hDC = nullptr;
    owned_ = false;
    return ok;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) noexcept { return ::SelectObject(m_hDC, hObject); }

CPoint CDC::MoveTo(int x, int y) noexcept {
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) noexcept {
    ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) noexcept {
    // RECT holds edges, not sizes: x 10 with cx 5 gives right 15, and column 15 itself stays
    // unpainted.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

BOOL CDC::TextOut(int x, int y, const CString& text) noexcept {
    return ::TextOutW(m_hDC, x, y, text.GetString(), text.GetLength());
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) noexcept {
    return ::DrawTextW(m_hDC, text.GetString(), text.GetLength(), rect, format);
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* pSrc, int xSrc, int ySrc, DWORD rop) noexcept {
    return ::BitBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xSrc, ySrc, rop);
}
