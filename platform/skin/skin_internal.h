#pragma once
// Inner model of the skin library: styles, images, control trees, loaded skins and skinned
// windows. Only the library's own files include this.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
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

class SkinWindow;
struct Skin;

class Node final : public SkinPlugin, Counted {
public:
    Node();
    ~Node();
    // Whether p is a control that exists now (entry points refuse stale pointers).
    static bool IsLive(const SkinPlugin* p);

    // SkinPlugin
    const wchar_t* GetName() const override { return name.c_str(); }
    const wchar_t* GetStyleName() const override { return style ? style->name.c_str() : L""; }
    const wchar_t* GetText() const override;
    void SetText(const wchar_t* text) override;
    BOOL IsShown() const override { return visible; }
    void SetVisible(BOOL visible) override;
    BOOL IsDisabled() const override { return disabled; }
    void SetDisabled(BOOL disabled) override;
    int GetCheck() const override { return check; }
    void SetCheck(int state) override;
    void SetPassword(BOOL on) override;
    BOOL SetStyle(const wchar_t* style_name) override;
    void ResetStyle() override;
    DWORD GetStateFlags() const override { return stateFlags; }
    void SetStateFlags(DWORD flags) override { stateFlags = flags; }
    void ResetState() override;
    RECT GetRect() override;
    int GetWindowWidth() override;
    int GetWindowHeight() override;
    void SetWidth(int width) override;
    LONG_PTR GetUserData() const override { return userData; }
    void SetUserData(LONG_PTR data) override { userData = data; }
    SkinPlugin* GetParentPlugin() const override { return parent; }
    SkinPlugin* GetFirstChildPlugin() const override;
    SkinPlugin* GetChildAt(int index) const override;
    int GetChildCount() const override { return (int)children.size(); }
    SkinPlugin* GetPrevPlugin() const override;
    SkinPlugin* GetNextPlugin(int steps = 1) const override;
    BOOL Unlink() override;
    BOOL LinkAfter(SkinPlugin* parent, SkinPlugin* after) override;
    void PutWindow(HWND hwnd) override;
    HWND GetPutWindow() const override { return hosted; }
    int GetCaptionHeight() const override;
    void SetCaptionHeight(int height) override;
    SkinPlugin* GetSel() const override { return selected; }
    BOOL SetSel(SkinPlugin* row) override;
    void SetListKeyboard(BOOL on) override { listKeyboard = on != FALSE; }
    HWND GetMenuWindow() const override;
    void Remeasure() override;
    void Relayout() override;
    BOOL SetImage(const wchar_t* file) override;
    void SetScrollRange(int min, int max, int page) override;
    int GetScrollPos() const override { return scrollPos; }
    void SetScrollPos(int pos) override;
    const wchar_t* GetTip() const override { return tip.c_str(); }
    void SetTip(const wchar_t* text) override { tip = text ? text : L""; }

    // Deep copy of the description (no window, no child windows, no selection).
    std::unique_ptr<Node> CloneTree() const;
    int IndexInParent() const;
    bool IsInside(const Node* ancestor) const;   // this node or one of its ancestors
    bool Interactive() const;                    // takes clicks for itself
    void MarkDirty();                            // the window needs a new layout
    void SetWindowTree(SkinWindow* w);           // this node and its children belong to w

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
    bool password = false;
    bool listKeyboard = false;
    std::wstring group;           // radios: same group, same parent, one chosen
    std::wstring action;          // buttons: close, minimize, maximize
    int caption = 0;              // window root: caption (drag) height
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
    std::map<std::wstring, ImagePtr> images;
    std::map<std::wstring, std::shared_ptr<quor::unique_hfont>> fonts;
    Style* FindStyle(const std::wstring& name) const;
    std::shared_ptr<quor::unique_hfont> Font(const std::wstring& face, int size, bool bold, bool italic);
    ImagePtr Image(const std::wstring& file, std::wstring* reason);
};
using SkinPtr = std::shared_ptr<Skin>;

// Reads a skin from config.xml; null and a message naming file and line on failure.
SkinPtr LoadSkin(const std::wstring& config_path, std::wstring* error);

// Lays out `node`'s children inside node->rect.
void LayoutChildren(Node* node);
// Desired size of a menu: widest visible child and the sum of visible heights.
SIZE MeasureMenu(const Node* menu);
// Height of a list's visible rows.
int ListContentHeight(const Node* list);
bool IsStack(const Node* n);
// Draws the tree into dc (client coordinates), with the window's interaction state.
void PaintTree(HDC dc, const RECT& clip, SkinWindow* w);

// One skinned window: the instance of a skin window tree attached to an HWND.
class SkinWindow : Counted {
public:
    SkinWindow(HWND hwnd, SkinPtr skin, std::unique_ptr<Node> root);
    ~SkinWindow();

    static SkinWindow* FromHwnd(HWND hwnd);
    bool Subclass();
    void Layout();                     // now, if dirty
    void Invalidate(const RECT* r);
    void Paint(HDC dc, const RECT& clip);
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

    HWND hwnd;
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
    enum class Drag { None, Move, Size } drag = Drag::None;
    POINT dragStart = {0, 0};          // screen
    RECT dragWindow = {0, 0, 0, 0};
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
    HWND tooltip_ = nullptr;          // owned by hwnd: destroyed with it
    quor::unique_hbitmap buffer_;
    SIZE bufferSize_ = {0, 0};
    int nextEditId_ = 0;
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
    void OnMouseMove(POINT pt);
    void OnButtonDown(POINT pt, bool dbl);
    void OnButtonUp(POINT pt);
    bool OnKeyDown(WPARAM key);
    void OnEditCommand(HWND edit, int code);
    LRESULT OnCtlColorEdit(HDC dc, HWND edit);
    Node* FindEdit(Node* n, HWND edit) const;
};

// The skin menu now open, if any.
SkinWindow* ActiveMenu();

}  // namespace skin
