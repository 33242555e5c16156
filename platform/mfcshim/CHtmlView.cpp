/*
 * Hosts the WebBrowser control in a view and turns its events into virtual calls. Create makes the
 * window and then the control through CreateBrowser; if that fails, a static text showing the last
 * URL takes its place and the view keeps working from stored values. Site is the reference-counted
 * object the control calls back, and it forwards events to the view's handlers. ReleaseBrowser
 * takes everything down in a fixed order; it runs after a failed creation, on WM_DESTROY and in
 * the destructor.
 */
#include "CHtmlView.h"

#include <exdispid.h>
#include <ocidl.h>

#include <new>

#include "CWinApp.h"

IMPLEMENT_DYNCREATE(CHtmlView, CFormView)

BEGIN_MESSAGE_MAP(CHtmlView, CFormView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The HTML document engine (mshtml); declared by <mshtml.h> but not in every uuid library.
const CLSID kHtmlDocument = {0x25336920, 0x03F9, 0x11cf, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// The text of a VARIANT that may be a BSTR or a reference to a VARIANT holding one.
LPCWSTR VariantText(const VARIANT* v) {
    // The result points into the VARIANT and is valid only as long as that is. A null BSTR or
    // another type gives an empty string, so callers need no null check.
    if (!v) return L"";
    // One level of reference is followed; pvarVal may itself be null, hence the second test of v.
    if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    if (v && v->vt == VT_BSTR && v->bstrVal) return v->bstrVal;
    return L"";
}

}  // namespace

// The object the browser control talks to: client site, in-place site and frame, and the
// event sink. It outlives the view when the control still holds references; events that
// arrive after the view is gone are dropped.
class CHtmlView::Site : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
public:
    explicit Site(CHtmlView* view) : view_(view) {}
    virtual ~Site() = default;
    // From here on the callbacks that need the view answer without it.
    void Orphan() { view_ = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Each interface has its own base subobject, so the cast decides which pointer goes out.
        // IUnknown has to give the same pointer on every query, because COM compares objects by
        // it. IOleWindow is inherited by way of both the in-place site and the frame, and is
        // answered with the site.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) *ppv = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) *ppv = static_cast<IDispatch*>(this);
        else return E_NOINTERFACE;
        // The pointer handed out carries a reference that the caller must release.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because refs_ no longer exists after the delete.
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** pp) override {
        if (pp) *pp = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and frame)
    STDMETHODIMP GetWindow(HWND* phwnd) override {
        if (!phwnd) return E_POINTER;
        *phwnd = view_ ? view_->m_hWnd : nullptr;
        // Fails both when the view is gone and when it has no window at the moment.
        return *phwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return view_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                  LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override {
        if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect) return E_POINTER;
        *ppFrame = static_cast<IOleInPlaceFrame*>(this);
        // The site also serves as the frame, and the frame pointer is returned with a reference of
        // its own. The null document window says that frame and document share one window.
        AddRef();
        *ppDoc = nullptr;
        // The control gets the whole client area as position and as clip; without a view the
        // rectangle stays empty.
        RECT rc{};
        if (view_ && view_->m_hWnd) ::GetClientRect(view_->m_hWnd, &rc);
        *lprcPosRect = rc;
        *lprcClipRect = rc;
        if (lpFrameInfo) {
            lpFrameInfo->fMDIApp = FALSE;
            lpFrameInfo->hwndFrame = view_ ? view_->m_hWnd : nullptr;
            lpFrameInfo->haccel = nullptr;
            lpFrameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow / IOleInPlaceFrame: the view has no tool space or menus to share.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the control that the key was not used as an accelerator.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: DWebBrowserEvents2
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo) *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Event sources call Invoke with the fixed ids of DWebBrowserEvents2, so no names have to be
    // looked up.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        // Events are acknowledged with S_OK in all cases, even when a handler throws: a C++
        // exception must not cross a COM call.
        if (!view_ || !params) return S_OK;
        try {
            Dispatch(id, params->rgvarg, params->cArgs);
        } catch (...) {
        }
        return S_OK;
    }

private:
    // Arguments arrive last-first: rgvarg[0] is the last parameter.
    void Dispatch(DISPID id, VARIANT* a, UINT n) {
        switch (id) {
        case DISPID_BEFORENAVIGATE2:
            // The event has seven parameters, so reversed they are a[6] browser, a[5] URL, a[4]
            // flags, a[3] target frame, a[2] post data, a[1] headers and a[0] cancel. The count
            // and the type of a[0] are checked before anything is read or written through them.
            if (n >= 7 && a[0].vt == (VT_BYREF | VT_BOOL)) {
                // a[2] is not read, so the handler receives an empty array.
                CByteArray posted;
                // BOOL and VARIANT_BOOL differ, VARIANT_TRUE being -1, so the answer is converted
                // before it is written back.
                BOOL cancel = FALSE;
                // Flags may come directly or by reference; with any type other than VT_I4 the
                // handler gets 0.
                const VARIANT* flags = a[4].vt == (VT_BYREF | VT_VARIANT) ? a[4].pvarVal : &a[4];
                view_->OnBeforeNavigate2(VariantText(&a[5]), flags && flags->vt == VT_I4 ? static_cast<DWORD>(flags->lVal) : 0,
                                         VariantText(&a[3]), posted, VariantText(&a[1]), &cancel);
                *a[0].pboolVal = cancel ? VARIANT_TRUE : VARIANT_FALSE;
            }
            break;
        case DISPID_NAVIGATECOMPLETE2:
            if (n >= 2) view_->OnNavigateComplete2(VariantText(&a[0]));
            break;
        case DISPID_STATUSTEXTCHANGE:
            if (n >= 1) view_->OnStatusTextChange(VariantText(&a[0]));
            break;
        case DISPID_NEWWINDOW2:
            if (n >= 2 && a[0].vt == (VT_BYREF | VT_BOOL) && a[1].vt == (VT_BYREF | VT_DISPATCH)) {
                BOOL cancel = FALSE;
                // The handler gets the control's own slot, so it can put the browser for the new
                // window there.
                view_->OnNewWindow2(a[1].ppdispVal, &cancel);
                *a[0].pboolVal = cancel ? VARIANT_TRUE : VARIANT_FALSE;
            }
            break;
        case DISPID_DOCUMENTCOMPLETE:
            // The control raises this for frames as well as for the page. a[1], the browser object
            // that tells them apart, is not passed on.
            if (n >= 2) view_->OnDocumentComplete(VariantText(&a[0]));
            break;
        case DISPID_TITLECHANGE:
            if (n >= 1) view_->OnTitleChange(VariantText(&a[0]));
            break;
        default:
            break;
        }
    }

    CHtmlView* view_;
    // Starts at one, the reference that belongs to whoever called new.
    LONG refs_ = 1;
};

CHtmlView::CHtmlView() noexcept = default;

CHtmlView::~CHtmlView() {
    // COM objects have to be released before OleUninitialize. Nothing happens here if WM_DESTROY
    // has already done the work, since each step checks its pointer.
    ReleaseBrowser();
    if (oleInitialized_) OleUninitialize();
}

BOOL CHtmlView::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // WS_CLIPCHILDREN keeps the view from painting over the control's window.
    if (!CFormView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID, pContext)) {
        return FALSE;
    }
    // A missing browser is not reported as failure: the caller still gets a window, with the
    // fallback text in it.
    if (!CreateBrowser()) {
        ReleaseBrowser();
        ShowFallback();
    }
    return TRUE;
}

bool CHtmlView::CreateBrowser() {
    HRESULT hr = OleInitialize(nullptr);
    // S_FALSE, meaning OLE was already initialised on this thread, counts as success and needs its
    // own OleUninitialize. With RPC_E_CHANGED_MODE the thread already uses another threading
    // model; the attempt goes on, but there is nothing to undo later.
    oleInitialized_ = SUCCEEDED(hr);
    if (!oleInitialized_ && hr != RPC_E_CHANGED_MODE) return false;
    // The control is useless without the HTML engine behind it (this is what is missing where
    // no browser engine is installed), so ask for the engine first.
    quor::unique_com<IUnknown> engine;
    if (FAILED(CoCreateInstance(kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, engine.put_void()))) {
        return false;
    }
    engine.reset();
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, oleObject_.put_void()))) {
        oleObject_.release();   // a failed call hands back no reference
        return false;
    }
    site_.reset(new (std::nothrow) Site(this));
    if (!site_) return false;
    // The site has to be in place before DoVerb, because the control asks it for the window and
    // rectangle while activating.
    if (FAILED(oleObject_->SetClientSite(static_cast<IOleClientSite*>(site_.get())))) return false;
    RECT rc{};
    GetClientRect(&rc);
    if (FAILED(oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_.get()), 0, m_hWnd, &rc)))
        return false;
    m_pBrowserApp = oleObject_.query<IWebBrowser2>(IID_IWebBrowser2);
    if (!m_pBrowserApp) return false;
    if (auto container = m_pBrowserApp.query<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
        if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, eventPoint_.put())) &&
            FAILED(eventPoint_->Advise(static_cast<IDispatch*>(site_.get()), &adviseCookie_))) {
            // The browser is usable without events, so this does not fail the creation. The
            // pointer is dropped so that ReleaseBrowser does not call Unadvise with a cookie that
            // was not handed out.
            eventPoint_.reset();
        }
    }
    // Applies a SetSilent call made before the control existed.
    m_pBrowserApp->put_Silent(silent_ ? VARIANT_TRUE : VARIANT_FALSE);
    return true;
}

// Stops the events first, then lets go of the browser and closes the control, and last cuts the
// site off from this view (the control may still hold the site for a while).
void CHtmlView::ReleaseBrowser() {
    if (eventPoint_) eventPoint_->Unadvise(adviseCookie_);
    eventPoint_.reset();
    m_pBrowserApp.reset();
    if (oleObject_) {
        // Closed while the site is still set, since the control may call the site as it shuts
        // down.
        oleObject_->Close(OLECLOSE_NOSAVE);
        oleObject_->SetClientSite(nullptr);
    }
    oleObject_.reset();
    // Orphaned before the reset, which may release the last reference and delete the site.
    if (site_) site_->Orphan();
    site_.reset();
}

void CHtmlView::ShowFallback() {
    // Repeated calls keep the first static window.
    if (fallback_ || !m_hWnd) return;
    RECT rc{};
    GetClientRect(&rc);
    // Without SS_NOPREFIX the static control would treat "&" as a shortcut mark, and "?a=1&b=2"
    // would be shown without it.
    fallback_ = ::CreateWindowExW(0, L"STATIC", lastUrl_.GetString(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                  0, 0, rc.right, rc.bottom, m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
}

void CHtmlView::Navigate2(LPCWSTR lpszURL, DWORD dwFlags, LPCWSTR lpszTargetFrameName, LPCWSTR lpszHeaders,
                          LPVOID lpvPostData, DWORD dwPostDataLen) {
    // Stored before the browser is looked for, because the fallback text and GetLocationURL rely
    // on it.
    lastUrl_ = lpszURL;
    if (!m_pBrowserApp) {
        if (fallback_) ::SetWindowTextW(fallback_, lastUrl_.GetString());
        return;
    }
    VARIANT url, flags, target, post, headers;
    // Arguments not filled in below stay VT_EMPTY, which the browser treats as omitted.
    VariantInit(&url);
    VariantInit(&flags);
    VariantInit(&target);
    VariantInit(&post);
    VariantInit(&headers);
    url.vt = VT_BSTR;
    // Each SysAllocString makes a copy owned by its VARIANT, and VariantClear frees it at the end.
    // The flags hold a plain integer and need no clearing.
    url.bstrVal = SysAllocString(lastUrl_.GetString());
    flags.vt = VT_I4;
    flags.lVal = static_cast<LONG>(dwFlags);
    if (lpszTargetFrameName) {
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocString(lpszTargetFrameName);
    }
    if (lpszHeaders) {
        headers.vt = VT_BSTR;
        headers.bstrVal = SysAllocString(lpszHeaders);
    }
    if (lpvPostData && dwPostDataLen) {
        // Post data travels as a byte array with lower bound 0 and one element per byte.
        SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, dwPostDataLen);
        void* data = nullptr;
        if (sa && SUCCEEDED(SafeArrayAccessData(sa, &data))) {
            memcpy(data, lpvPostData, dwPostDataLen);
            SafeArrayUnaccessData(sa);
            // The type is set only once the bytes are in; from then on post owns the array and
            // VariantClear destroys it.
            post.vt = VT_ARRAY | VT_UI1;
            post.parray = sa;
        } else if (sa) {
            // post did not take this array over, so it is freed directly.
            SafeArrayDestroy(sa);
        }
    }
    // This starts the navigation; its progress and completion arrive later as events.
    m_pBrowserApp->Navigate2(&url, &flags, &target, &post, &headers);
    VariantClear(&url);
    VariantClear(&target);
    VariantClear(&post);
    VariantClear(&headers);
}

void CHtmlView::SetSilent(BOOL bSilent) {
    // Remembered even without a control, for CreateBrowser to apply and GetSilent to return.
    silent_ = bSilent != FALSE;
    if (m_pBrowserApp) m_pBrowserApp->put_Silent(silent_ ? VARIANT_TRUE : VARIANT_FALSE);
}

BOOL CHtmlView::GetSilent() const {
    VARIANT_BOOL silent = VARIANT_FALSE;
    if (m_pBrowserApp && SUCCEEDED(m_pBrowserApp->get_Silent(&silent))) return silent != VARIANT_FALSE;
    return silent_;
}

CString CHtmlView::GetLocationURL() const {
    if (m_pBrowserApp) {
        BSTR location = nullptr;
        // The returned BSTR belongs to the caller, so it is copied and freed. A failure or a null
        // string falls through to the last URL asked for.
        if (SUCCEEDED(m_pBrowserApp->get_LocationURL(&location)) && location) {
            CString r(location);
            SysFreeString(location);
            return r;
        }
    }
    return lastUrl_;
}

void CHtmlView::OnBeforeNavigate2(LPCWSTR, DWORD, LPCWSTR, CByteArray&, LPCWSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCWSTR) {}
void CHtmlView::OnStatusTextChange(LPCWSTR) {}
void CHtmlView::OnNewWindow2(LPDISPATCH*, BOOL* Cancel) {
    // New windows are refused by default; an override that wants one has to leave Cancel FALSE.
    if (Cancel) *Cancel = TRUE;
}
void CHtmlView::OnDocumentComplete(LPCWSTR) {}
void CHtmlView::OnTitleChange(LPCWSTR) {}

void CHtmlView::OnSize(UINT nType, int cx, int cy) {
    CFormView::OnSize(nType, cx, cy);
    if (fallback_) ::MoveWindow(fallback_, 0, 0, cx, cy, TRUE);
    // WM_SIZE can arrive while the view is being created, before the control exists.
    if (m_pBrowserApp) {
        if (auto inplace = m_pBrowserApp.query<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
            RECT rc{0, 0, cx, cy};
            // The control does not follow its host's size by itself, so it is given the new client
            // area as both position and clip.
            inplace->SetObjectRects(&rc, &rc);
        }
    }
}

void CHtmlView::OnDestroy() {
    // Runs while the view's window still exists, so the control can deactivate and close inside a
    // valid parent.
    ReleaseBrowser();
    fallback_ = nullptr;   // a child: destroyed with the view
    CFormView::OnDestroy();
}
