#pragma once
// Inner model of the skin library: styles, images, control trees, loaded skins and skinned
// windows. Only the library's own files include this.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "quorguibase.h"
#include "unique_handle.h"

namespace skin {

// Counts live library objects so tests can see that nothing leaks.
void CountObject(int delta);
struct Counted {
    Counted() { CountObject(1); }
    Counted(const Counted&) { CountObject(1); }
    ~Counted() { CountObject(-1); }
};

// A set of pointers that several threads ask about: every use holds its lock. WithLock runs
// f(contained) with the lock still held, for a check that must stay true while f acts on it.
template <class T>
class LockedSet {
public:
    void Insert(T item) {
        quor::scoped_lock hold(lock_);
        items_.insert(item);
    }
    bool Erase(T item) {
        quor::scoped_lock hold(lock_);
        return items_.erase(item) != 0;
    }
    bool Contains(T item) {
        quor::scoped_lock hold(lock_);
        return items_.count(item) != 0;
    }
    template <class F>
    auto WithLock(T item, F f) {
        quor::scoped_lock hold(lock_);
        return f(items_.count(item) != 0);
    }
private:
    quor::critical_section lock_;
    std::unordered_set<T> items_;
};

enum class Kind {
    Window, HLayout, VLayout, Layout, Static, Button, Check, Radio, Edit, Progress, Image, List,
    ScrollBar, Menu, MenuItem, MenuSep, HwndObj, SizeGrip,
};

// A decoded picture as a 32-bit premultiplied top-down DIB section.
struct Image : Counted {
    quor::unique_hbitmap bitmap;
    int width = 0;
    int height = 0;
    bool alpha = false;
};
using ImagePtr = std::shared_ptr<Image>;
// Loads a BMP or PNG file; null with a reason when it cannot.
ImagePtr LoadImageFile(const std::wstring& path, std::wstring* reason);

class Style final : public SkinStyle, Counted {
public:
    const wchar_t* GetName() const override { return name.c_str(); }
    void SetStateColor(int state, COLORREF text, COLORREF back) override;
    COLORREF GetTextColor(int state) const override;
    COLORREF GetBackColor(int state) const override;
    COLORREF GetColor(int index) const override;
    void SetColor(int index, COLORREF colour) override;
    COLORREF Border(int state) const;
    const ImagePtr& StateImage(int state) const;
    HFONT Font() const { return font ? font->get() : nullptr; }

    std::wstring name;
    std::wstring fontFace = L"微软雅黑";
    int fontSize = 12;          // pixels
    bool bold = false;
    bool italic = false;
    int align = 0;              // DT_LEFT, DT_CENTER or DT_RIGHT
    bool multiline = false;
    COLORREF text[SKIN_STATE_COUNT];
    COLORREF back[SKIN_STATE_COUNT];
    COLORREF border[SKIN_STATE_COUNT];
    ImagePtr image[SKIN_STATE_COUNT];
    COLORREF bar = CLR_INVALID; // progress fill, scroll thumb, check mark
    // Styles with the same face, size and weight share one font, so drawing selects it once.
    std::shared_ptr<quor::unique_hfont> font;

    Style();
};

struct PaintBuffer;

class SkinWindow;
struct Skin;

// Whether the calling thread owns w's window. When it does not, a log line names the refused
// call (`what`) and both threads, and the caller refuses the call: the library's state belongs
// to the thread that runs the skinned windows.
bool CalledOnOwnerThread(const SkinWindow* w, const wchar_t* what);
// The same for a window handle (any window): whether the calling thread owns h.
bool CalledOnThreadOf(HWND h, const wchar_t* what);

class Node final : public SkinPlugin, Counted {
public:
    Node();
    ~Node();
    // Whether p is a control that exists now (entry points refuse stale pointers).
    static bool IsLive(const SkinPlugin* p);

    // SkinPlugin
    const wchar_t* GetName() const override;
    const wchar_t* GetStyleName() const override;
    const wchar_t* GetText() const override;
    void SetText(const wchar_t* text) override;
    BOOL IsShown() const override;
    void SetVisible(BOOL visible) override;
    BOOL IsDisabled() const override;
    void SetDisabled(BOOL disabled) override;
    int GetCheck() const override;
    void SetCheck(int state) override;
    void SetPassword(BOOL on) override;
    BOOL SetStyle(const wchar_t* style_name) override;
    void ResetStyle() override;
    DWORD GetStateFlags() const override;
    void SetStateFlags(DWORD flags) override;
    void ResetState() override;
    RECT GetRect() override;
    int GetWindowWidth() override;
    int GetWindowHeight() override;
    void SetWidth(int width) override;
    LONG_PTR GetUserData() const override;
    void SetUserData(LONG_PTR data) override;
    SkinPlugin* GetParentPlugin() const override;
    SkinPlugin* GetFirstChildPlugin() const override;
    SkinPlugin* GetChildAt(int index) const override;
    int GetChildCount() const override;
    SkinPlugin* GetPrevPlugin() const override;
    SkinPlugin* GetNextPlugin(int steps = 1) const override;
    BOOL Unlink() override;
    BOOL LinkAfter(SkinPlugin* parent, SkinPlugin* after) override;
    void PutWindow(HWND hwnd) override;
    HWND GetPutWindow() const override;
    int GetCaptionHeight() const override;
    void SetCaptionHeight(int height) override;
    SkinPlugin* GetSel() const override;
    BOOL SetSel(SkinPlugin* row) override;
    void SetListKeyboard(BOOL on) override;
    HWND GetMenuWindow() const override;
    void Remeasure() override;
    void Relayout() override;
    BOOL SetImage(const wchar_t* file) override;
    void SetScrollRange(int min, int max, int page) override;
    int GetScrollPos() const override;
    void SetScrollPos(int pos) override;
    const wchar_t* GetTip() const override;
    void SetTip(const wchar_t* text) override;
    BOOL SetName(const wchar_t* name) override;
    void GetScrollRange(int* min, int* max, int* page) const override;

    // Deep copy of the description (no window, no child windows, no selection).
    std::unique_ptr<Node> CloneTree() const;
    int IndexInParent() const;
    bool IsInside(const Node* ancestor) const;   // this node or one of its ancestors
    bool Interactive() const;                    // takes clicks for itself
    void MarkDirty();                            // the window needs a new layout
    void SetWindowTree(SkinWindow* w);           // this node and its children belong to w
    // Refuses (true, and logs) a call made on a thread that does not own the control's window.
    bool Refused(const wchar_t* what) const { return window && !CalledOnOwnerThread(window, what); }
    // Scroll bars bound to a list: the list's scroll offset follows the bar and the other way.
    void Unbind();
    void ScrollListTo(int offset);

    Kind kind = Kind::Static;
    std::wstring name;
    std::wstring text;
    std::wstring tip;
    Style* style = nullptr;
    Style* fileStyle = nullptr;
    int x = 0, y = 0, width = 0, height = 0;    // width/height 0: fill
    RECT padding = {0, 0, 0, 0};
    int spacing = 0;
    bool visible = true;
    bool disabled = false;
    int check = 0;
    int rangeMin = 0, rangeMax = 100, page = 0, scrollPos = 0;
    std::wstring listName;        // scroll bars: the list they scroll (bound when attached)
    Node* boundList = nullptr;    // scroll bars: that list in this window
    Node* boundBar = nullptr;     // lists: the bar bound to them
    bool password = false;
    bool listKeyboard = false;
    std::wstring group;           // radios: same group, same parent, one chosen
    std::wstring action;          // buttons: close, minimize, maximize
    int caption = 0;              // window root: caption (drag) height
    int alpha = 255;              // window root: opacity of a layered window
    LONG_PTR userData = 0;
    DWORD stateFlags = 0;
    ImagePtr image;
    HWND hosted = nullptr;        // hwndobj slot
    int line = 0;                 // line in its skin file

    RECT rect = {0, 0, 0, 0};     // laid out, client coordinates
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    SkinWindow* window = nullptr;
    Node* selected = nullptr;     // lists
    int scrollOffset = 0;         // lists: pixels scrolled

    HWND edit = nullptr;          // edits: the EDIT child window while in a window
    HWND placedWindow = nullptr;  // where the edit or hosted window was last put
    bool placedShown = false;
    RECT placedRect = {0, 0, 0, 0};
    quor::unique_hbrush editBrush;
    COLORREF editBrushColor = CLR_INVALID;
    bool settingText = false;
};

struct Skin : Counted {
    std::wstring folder;          // with trailing backslash
    std::map<std::wstring, std::unique_ptr<Style>> styles;
    std::map<std::wstring, std::unique_ptr<Node>> windows;
    std::map<std::wstring, ImagePtr> images;        // by file, as loaded
    std::map<std::wstring, ImagePtr> namedImages;   // declared with <image name=... file=...>
    std::map<std::wstring, std::shared_ptr<quor::unique_hfont>> fonts;
    Style* FindStyle(const std::wstring& name) const;
    std::shared_ptr<quor::unique_hfont> Font(const std::wstring& face, int size, bool bold, bool italic);
    // A declared image by its name, else the image of that file (relative to the skin's folder).
    ImagePtr Image(const std::wstring& nameOrFile, std::wstring* reason);
};
using SkinPtr = std::shared_ptr<Skin>;

// Reads a skin from config.xml; null and a message naming file and line on failure.
SkinPtr LoadSkin(const std::wstring& config_path, std::wstring* error);

// The first control named `name` in the tree of n (depth first, in order), or null.
Node* FindNode(Node* n, const std::wstring& name);

// Lays out `node`'s children inside node->rect.
void LayoutChildren(Node* node);
// Desired size of a menu: widest visible child and the sum of visible heights.
SIZE MeasureMenu(const Node* menu);
// Height of a list's visible rows.
int ListContentHeight(const Node* list);
// Height of a list's view (its rectangle less its padding).
int ListViewHeight(const Node* list);
// The list's largest scroll offset: its rows less its view, at least 0.
int ListMaxOffset(const Node* list);
// Scroll bars: where the thumb is drawn, and the position a thumb edge at `pixel` (from the
// start of the track) stands for.
struct ScrollGeometry {
    bool vertical = true;
    RECT thumb = {0, 0, 0, 0};
    int track = 0;                // length of the track in pixels
    int thumbLength = 0;
};
ScrollGeometry MeasureScrollBar(const Node* bar);
int ScrollPosAtPixel(const Node* bar, int pixel);
bool IsStack(const Node* n);
// Draws the tree into dc (client coordinates), with the window's interaction state: every
// control that touches one of the `count` rectangles of `parts` (at least one). Images are drawn
// from `images`, a memory DC with nothing of ours selected (null: one is made for the paint); it
// is left so.
void PaintTree(HDC dc, HDC images, const RECT* parts, size_t count, SkinWindow* w);

// One skinned window: the instance of a skin window tree attached to an HWND.
class SkinWindow : Counted {
public:
    SkinWindow(HWND hwnd, SkinPtr skin, std::wstring name, std::unique_ptr<Node> root);
    ~SkinWindow();

    // The skinned window of hwnd, or null. Only for the thread that owns hwnd.
    static SkinWindow* FromHwnd(HWND hwnd);
    // Whether hwnd is skinned; safe on any thread (it reads the window's property only).
    static bool IsSkinned(HWND hwnd);
    // FromHwnd for the exported entry points: null (and a log line naming `what`) when the
    // calling thread does not own hwnd.
    static SkinWindow* OwnedBy(HWND hwnd, const wchar_t* what);
    bool Subclass();
    void Layout();                     // now, if dirty
    void Invalidate(const RECT* r);
    // Paints the `count` rectangles of `parts` (at least one) through the back buffer, copied to
    // dc as the box around them: with more than one part dc must clip to them (a paint DC does).
    void Paint(HDC dc, const RECT* parts, size_t count);
    // WindowManager_PaintNow.
    bool PaintNow(HRGN region, const RECT* scroll, int dy);
    Node* Find(const std::wstring& name) const;
    Node* HitTest(POINT pt) const;     // deepest visible node under pt
    // Clears every reference to `subtree` (hover, press, focus, menu choice; with `selection`
    // also its parent list's selection of it).
    void Forget(Node* subtree, bool selection = true);
    // Whether n is still a live control of this window (in the tree or unlinked).
    bool Contains(const Node* n) const;
    // The user's click on t: press, list selection, release and the click's action.
    void UserClick(Node* t);
    LRESULT Notify(Node* control, int event, int p1, int p2);
    // The user's click on `target` at `pt`, after a press on it.
    void Click(Node* target, POINT pt);
    void SelectRow(Node* list, Node* row, bool notify);
    void Focus(Node* n);
    void CreateEdits(Node* n);
    void UpdateChildWindows(Node* n);  // moves edits and hosted windows to their rectangles
    int DrawState(const Node* n) const;
    bool OwnsDetached(Node* n, std::unique_ptr<Node>* out);
    // Binds the scroll bars in `subtree` to the lists they name.
    void BindScrollBars(Node* subtree);
    Node* FindEdit(Node* n, HWND edit) const;

    HWND hwnd;
    const DWORD thread;                // owns hwnd: every call must come from it
    const std::wstring name;           // the skin window it was attached as
    HWND notifyTarget;                 // who gets WM_SKIN_NOTIFY (the owner for menus)
    SkinPtr skin;
    std::unique_ptr<Node> root;
    std::vector<std::unique_ptr<Node>> detached;
    Node* hover = nullptr;
    Node* pressed = nullptr;
    Node* focus = nullptr;
    bool dirty = true;
    bool trackingLeave = false;
    // Dragging the window by its caption or resizing it by the size grip.
    // Dragging the window by its caption, resizing it by the size grip, or a scroll bar's thumb.
    enum class Drag { None, Move, Size, Thumb } drag = Drag::None;
    POINT dragStart = {0, 0};          // screen
    RECT dragWindow = {0, 0, 0, 0};
    Node* thumbBar = nullptr;          // the scroll bar whose thumb is dragged
    int thumbGrab = 0;                 // pixels from the thumb's start to the press
    // Skin menu state.
    bool isMenu = false;
    Node* menu = nullptr;
    bool menuDone = false;
    Node* menuChoice = nullptr;
    // Handlers may destroy the window while the library is on the stack: the object is freed
    // when the last frame of ours for it returns.
    int busy = 0;
    bool destroyed = false;
    struct Busy {
        explicit Busy(SkinWindow* w);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    private:
        SkinWindow* w_;
    };

    HWND tooltip() const { return tooltip_; }

private:
    void UpdateTip();
    void HideTips(const WINDOWPOS* pos);   // WM_WINDOWPOSCHANGING
    HWND tooltip_ = nullptr;          // owned by hwnd: destroyed with it
    // The back buffer of the top-level window this one lies in, shared with every skinned window
    // under it on this thread (PaintBuffer in skin_window.cpp), and the top-level window it is for.
    std::shared_ptr<PaintBuffer> buffer_;
    HWND bufferRoot_ = nullptr;
    int nextEditId_ = 0;
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // One function per message; `handled` false lets the program's procedure have it too.
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
    void OnPaint();
    void OnPrintClient(HDC dc);
    void OnSize();
    bool OnNotify(NMHDR* header);
    bool OnSetCursor(HWND hit, UINT area);
    void OnMouseMove(POINT pt);
    void OnMouseLeave();
    void OnButtonDown(POINT pt, bool dbl);
    void OnButtonUp(POINT pt);
    void OnCaptureChanged(HWND gaining);
    void OnMouseWheel(POINT screen, int delta);
    bool OnKeyDown(WPARAM key);
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    void OnEditCommand(HWND edit, int code);
    LRESULT OnCtlColorEdit(HDC dc, HWND edit);
    void OnEditButtonDown(HWND edit, POINT pt);
    // Scroll bars under the pointer: a press on the thumb drags it, a press on the track pages.
    void PressScrollBar(Node* bar, POINT pt);
    void DragThumb(POINT pt);
};

// Runs a call of SkinRunOnUiThread that reached w's thread (see skin_thread.cpp): true when
// `msg` was such a call.
bool RunQueuedUiCall(UINT msg, LPARAM lParam, LRESULT* result);

// The control p names, for the exported entry points: null for a pointer that names no live
// control, and null (with a log line naming `what`) on a thread that does not own its window.
Node* LiveNodeOnOwnerThread(SkinPlugin* p, const wchar_t* what);

// The skin menu now open, if any.
SkinWindow* ActiveMenu();

}  // namespace skin
