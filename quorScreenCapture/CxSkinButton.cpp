/*
 * Draws a button from bitmaps chosen by its state and lets it act as a push button, check box or
 * radio button. The window is owner-drawn whatever kind was asked for, so the kind and the check
 * mark live in checkMode_ and checked_ rather than in the system control. Mouse and keyboard
 * handlers update the flags, pass the message on through Default and invalidate; DrawItem then
 * turns the flags into a picture. The window must exist before a tip is set, and SetSkin must run
 * before SizeToNormalBitmap.
 */
#include "CxSkinButton.h"

namespace {
// The tip in the product's dark look.
const COLORREF kTipBack = RGB(0x20, 0x20, 0x20);
const COLORREF kTipText = RGB(0xC8, 0xC8, 0xC8);

HBITMAP LoadBitmapResource(UINT id) {
    // An id of 0 means no picture; the null handle is handled when drawing. A loaded bitmap
    // belongs to the caller.
    if (!id) return nullptr;
    return static_cast<HBITMAP>(::LoadImageW(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP),
                                             MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}
}  // namespace

BEGIN_MESSAGE_MAP(CxSkinButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_MESSAGE(BM_SETCHECK, &CxSkinButton::OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, &CxSkinButton::OnGetCheck)
    ON_MESSAGE(WM_SKINBUTTON_UNCHECK, &CxSkinButton::OnRadioInfo)
    ON_MESSAGE(WM_PRINTCLIENT, &CxSkinButton::OnPrintClient)
END_MESSAGE_MAP()

CxSkinButton::CxSkinButton() : textColour_(::GetSysColor(COLOR_BTNTEXT)) {}

CxSkinButton::~CxSkinButton() {
    // The tooltip is a window of its own: it goes before the button it describes.
    if (tooltipMade_) tooltip_.DestroyWindow();
    // Done while the object is still a CxSkinButton: once the base destructor runs, virtual calls
    // no longer reach this class.
    DestroyWindow();
}

// The button type is a number in the low bits, not a set of flags, so it is masked out whole
// before BS_OWNERDRAW goes in. For example, WS_CHILD | BS_AUTOCHECKBOX gives kCheckBox and returns
// WS_CHILD | BS_OWNERDRAW. Types other than the two auto ones become push buttons.
DWORD CxSkinButton::TakeStyle(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: checkMode_ = kCheckBox; break;
    case BS_AUTORADIOBUTTON: checkMode_ = kRadio; break;
    default: checkMode_ = kPushButton; break;
    }
    return (style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW;
}

BOOL CxSkinButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CButton::Create(lpszCaption, TakeStyle(dwStyle), rect, pParentWnd, nID);
}

void CxSkinButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // A button made by Create arrives here owner-drawn already, its mode taken from the style
    // it was asked for; a button of a dialog template still has its own style.
    const DWORD style = GetStyle();
    // A second pass through TakeStyle would see BS_OWNERDRAW and reset checkMode_ to kPushButton.
    if ((style & BS_TYPEMASK) == BS_OWNERDRAW) return;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(TakeStyle(style)));
}

void CxSkinButton::SetSkin(UINT normal, UINT down, UINT over) {
    normal_.reset(LoadBitmapResource(normal));
    down_.reset(LoadBitmapResource(down));
    over_.reset(LoadBitmapResource(over));
    // Loaded a second time rather than shared, because each member owns and frees its own handle.
    disabled_.reset(LoadBitmapResource(normal));
    focusMargin_ = 0;
    if (m_hWnd) Invalidate();
}

// DrawBitmap does not stretch, so the window takes the picture's size. Without a window or a
// normal picture the size stays as it was.
void CxSkinButton::SizeToNormalBitmap() {
    BITMAP bm{};
    if (!m_hWnd || !normal_ || !::GetObjectW(normal_.get(), sizeof bm, &bm)) return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CxSkinButton::SetToolTipText(LPCWSTR text) {
    if (!m_hWnd || !text) return;
    // The first call creates the tip and registers the button with it; later calls just replace
    // the text.
    if (!tooltipMade_) {
        if (!tooltip_.Create(this)) return;
        tooltipMade_ = true;
        tooltip_.SetTipBkColor(kTipBack);
        tooltip_.SetTipTextColor(kTipText);
        tooltip_.AddTool(this, text);
        tooltip_.Activate(TRUE);
    } else {
        tooltip_.UpdateTipText(text, this);
    }
}

void CxSkinButton::SetEnabled(BOOL enable) { EnableWindow(enable); }

void CxSkinButton::RelayToTooltip(UINT message, CPoint point) {
    if (!tooltipMade_) return;
    // RelayEvent wants a whole MSG, so one is rebuilt here: the position in lParam is in client
    // coordinates, the one in pt in screen coordinates.
    MSG msg{m_hWnd, message, 0, MAKELPARAM(point.x, point.y), static_cast<DWORD>(::GetMessageTime()), {}};
    ::GetCursorPos(&msg.pt);
    tooltip_.RelayEvent(&msg);
}

// Asks for the live cursor position, since DrawItem has no mouse message to take a point from. The
// right and bottom edges count as outside: with a button from x = 100 to 180, 179 is over it and
// 180 is not.
bool CxSkinButton::CursorOverMe() const {
    POINT pt;
    RECT rc;
    ::GetCursorPos(&pt);
    ::GetWindowRect(m_hWnd, &rc);
    return ::PtInRect(&rc, pt) != FALSE;
}

BOOL CxSkinButton::OnEraseBkgnd(CDC*) { return TRUE; }   // DrawItem covers every pixel

void CxSkinButton::OnLButtonDown(UINT, CPoint point) {
    RelayToTooltip(WM_LBUTTONDOWN, point);
    if (tooltipMade_) tooltip_.Pop();   // a click may open a dialog: no tip left over it
    TRACKMOUSEEVENT tme{sizeof tme, TME_CANCEL | TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    // Leave tracking has just been cancelled, so no WM_MOUSELEAVE will clear this; clearing it
    // also lets a later move ask for tracking again.
    hovering_ = false;
    Default();
    pressed_ = true;
}

void CxSkinButton::OnLButtonUp(UINT, CPoint point) {
    // The check changes before Default runs, because Default sends the click to the parent, which
    // may then read the new state. pressed_ keeps a release whose press began elsewhere from
    // changing it.
    if (checkMode_ != kPushButton && pressed_) {
        RECT rc;
        GetClientRect(&rc);
        if (::PtInRect(&rc, point)) {
            if (checkMode_ == kCheckBox) SendMessage(BM_SETCHECK, checked_ ? BST_UNCHECKED : BST_CHECKED);
            else SendMessage(BM_SETCHECK, BST_CHECKED);
        }
    }
    RelayToTooltip(WM_LBUTTONUP, point);
    pressed_ = false;
    Default();
}

void CxSkinButton::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // A quick second click is another click, not a double click the button would ignore.
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CxSkinButton::OnMouseMove(UINT, CPoint point) {
    RelayToTooltip(WM_MOUSEMOVE, point);
    if (::GetCapture() == m_hWnd) {
        // Held down: pushed while the pointer is over the button, released-looking off it.
        const bool over = CursorOverMe();
        const bool pushed = (GetState() & BST_PUSHED) != 0;
        if (over != pushed) {
            SetState(over);
            Invalidate();
        }
        return;
    }
    // A tracking request is used up by one WM_MOUSELEAVE. hovering_ records that one is pending,
    // so further moves neither ask again nor repaint.
    if (!hovering_) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&tme)) {
            hovering_ = true;
            Invalidate();
        }
    }
}

void CxSkinButton::OnMouseLeave() {
    hovering_ = false;
    Invalidate();
}

// Focus lost in mid-press abandons the press: with pressed_ cleared, a later release does not
// change the check.
void CxSkinButton::OnKillFocus(CWnd*) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    pressed_ = false;
    Default();
}

void CxSkinButton::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_SPACE) {
        // Sent as a message so that keyboard, mouse and outside callers all go through OnSetCheck.
        // A radio button is only ever set here; a peer's message clears it.
        if (checkMode_ == kCheckBox) SendMessage(BM_SETCHECK, checked_ ? BST_UNCHECKED : BST_CHECKED);
        else if (checkMode_ == kRadio) SendMessage(BM_SETCHECK, BST_CHECKED);
    }
    Default();
}

LRESULT CxSkinButton::OnSetCheck(WPARAM wParam, LPARAM) {
    if (checkMode_ == kPushButton) return 0;
    // Values other than BST_CHECKED, BST_INDETERMINATE included, count as unchecked.
    const bool now = wParam == BST_CHECKED;
    if (now != checked_) {
        checked_ = now;
        Invalidate();
    }
    if (checkMode_ == kRadio && checked_) UncheckGroupPeers();
    return 0;
}

LRESULT CxSkinButton::OnGetCheck(WPARAM, LPARAM) { return checked_ ? BST_CHECKED : BST_UNCHECKED; }

// Clears the mark without notifying the group, so the message does not travel back and forth
// between peers.
LRESULT CxSkinButton::OnRadioInfo(WPARAM, LPARAM) {
    if (checked_) {
        checked_ = false;
        Invalidate();
    }
    return 0;
}

LRESULT CxSkinButton::OnPrintClient(WPARAM wParam, LPARAM) {
    // Drawn here directly rather than through the system button's own printing, which does not
    // honour a DC whose origin was moved (a picture of the whole parent window).
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_BUTTON;
    d.CtlID = static_cast<UINT>(GetDlgCtrlID());
    d.itemAction = ODA_DRAWENTIRE;
    // DrawItem takes pushed, focus and disabled from the structure, so they are gathered from the
    // live window here.
    const UINT state = GetState();
    if (state & BST_PUSHED) d.itemState |= ODS_SELECTED;
    if (state & BST_FOCUS) d.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled()) d.itemState |= ODS_DISABLED;
    d.hwndItem = m_hWnd;
    d.hDC = reinterpret_cast<HDC>(wParam);
    GetClientRect(&d.rcItem);
    DrawItem(&d);
    return 0;
}

void CxSkinButton::UncheckGroupPeers() {
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    // The search wraps round the group and ends on coming back to this button: in a group A, B, C,
    // checking B posts to C, then A.
    for (HWND h = ::GetNextDlgGroupItem(parent, m_hWnd, FALSE); h && h != m_hWnd;
         h = ::GetNextDlgGroupItem(parent, h, FALSE)) {
        ::PostMessageW(h, WM_SKINBUTTON_UNCHECK, 0, 0);
    }
}

void CxSkinButton::DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& rc) const {
    BITMAP bm{};
    if (!::GetObjectW(bitmap, sizeof bm, &bm)) return;
    quor::unique_hdc source(::CreateCompatibleDC(dc));
    // Locals are destroyed in reverse order, so the guard goes before the DC it refers to.
    quor::select_guard use(source.get(), bitmap);
    ::BitBlt(dc, rc.left, rc.top, bm.bmWidth, bm.bmHeight, source.get(), 0, 0, SRCCOPY);
}

void CxSkinButton::DrawItem(LPDRAWITEMSTRUCT d) {
    if (!d || d->CtlType != ODT_BUTTON) return;
    // While the mouse is held on the button, a draw that does not match the pointer only sets
    // the pushed state; the draw that follows shows it.
    if (::GetCapture() == m_hWnd) {
        const bool over = CursorOverMe();
        const bool shownPushed = (d->itemState & ODS_SELECTED) != 0;
        if (over != shownPushed) {
            SetState(over);
            return;
        }
    }
    HDC dc = d->hDC;
    const RECT rc = d->rcItem;
    RECT textRc = rc;
    ::InflateRect(&textRc, -(focusMargin_ + 2), 0);
    ::SetBkMode(dc, TRANSPARENT);
    CString text;
    GetWindowText(text);

    auto face = [&](HBITMAP bitmap) {
        if (bitmap) DrawBitmap(dc, bitmap, rc);
        else ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    };
    // Disabled wins over pushed, checked and hovered, so a disabled checked button shows no check.
    if (d->itemState & ODS_DISABLED) {
        face(disabled_.get());
        if (!text.IsEmpty()) {
            // A light copy one pixel right and down, then the grey text over it, gives the
            // engraved look; the order matters.
            RECT shadow = textRc;
            ::OffsetRect(&shadow, 1, 1);
            ::SetTextColor(dc, ::GetSysColor(COLOR_3DHILIGHT));
            ::DrawTextW(dc, text, -1, &shadow, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
            ::DrawTextW(dc, text, -1, &textRc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
        return;
    }
    // A checked button looks like a pushed one, with its text shifted by a pixel, and shows no
    // hover picture.
    if ((d->itemState & ODS_SELECTED) || checked_) {
        face(down_.get());
        ::OffsetRect(&textRc, 1, 1);
    } else {
        face(hovering_ && over_ ? over_.get() : normal_.get());
        // SetSkin sets the margin to 0, so a skinned button gets no focus rectangle.
        if ((d->itemState & ODS_FOCUS) && focusMargin_ > 0) {
            RECT focus = rc;
            ::InflateRect(&focus, -focusMargin_, -focusMargin_);
            ::DrawFocusRect(dc, &focus);
        }
    }
    if (!text.IsEmpty()) {
        ::SetTextColor(dc, textColour_);
        ::DrawTextW(dc, text, -1, &textRc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}
