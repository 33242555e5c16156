// Reads a skin through MSXML's SAX reader, so every element is seen with its line: a file that
// is not well-formed, or names an unknown element, attribute, style or image, or carries a bad
// value, is refused with "<file>(<line>): <reason>". Nothing of a refused skin survives.
#include <objbase.h>
#include <msxml2.h>
#include <oleauto.h>

#include <cwchar>
#include <set>

#include "skin_internal.h"
#include "skin_values.h"
#include "unique_com.h"

namespace skin {
namespace {

// MSXML 3's SAX reader and the interfaces used with it (the import libraries lack them).
const CLSID kClsidSaxReader30 = {0x3124c396, 0xfb13, 0x4836, {0xa6, 0xad, 0x13, 0x17, 0xf1, 0x71, 0x36, 0x88}};
const IID kIidSaxReader = {0xa4f96ed0, 0xf829, 0x476e, {0x81, 0xc0, 0xcd, 0xc7, 0xbd, 0x2a, 0x08, 0x02}};
const IID kIidContentHandler = {0x1545cdfa, 0x9e4e, 0x4497, {0xa8, 0xa4, 0x2b, 0xf7, 0xd0, 0x11, 0x2c, 0x44}};
const IID kIidErrorHandler = {0xa60511c4, 0xccf5, 0x479e, {0x98, 0xa3, 0xdc, 0x8d, 0xc5, 0x45, 0xb7, 0xd0}};

// Lets quor::unique_handle own a SAFEARRAY. Null is the empty value because SafeArrayCreateVector
// returns null when it fails.
struct SafeArrayTraits {
    using pointer = SAFEARRAY*;
    static pointer invalid() { return nullptr; }
    static void close(pointer p) { ::SafeArrayDestroy(p); }
};

// One attribute, copied out of the reader's buffers, which hold good only during the callback. A
// list of these keeps document order and can be walked more than once, as StartConfig does.
struct Attr {
    std::wstring name;
    std::wstring value;
};
using Attrs = std::vector<Attr>;

struct ElementKind {
    const wchar_t* tag;
    Kind kind;
};
// Tags that become controls inside a window. <window> is absent because StartNode handles it
// before it searches this table.
const ElementKind kElements[] = {
    {L"hlayout", Kind::HLayout}, {L"vlayout", Kind::VLayout}, {L"layout", Kind::Layout},
    {L"static", Kind::Static},   {L"button", Kind::Button},   {L"check", Kind::Check},
    {L"radio", Kind::Radio},     {L"edit", Kind::Edit},       {L"progress", Kind::Progress},
    {L"image", Kind::Image},     {L"list", Kind::List},       {L"scrollbar", Kind::ScrollBar},
    {L"menu", Kind::Menu},       {L"menuitem", Kind::MenuItem}, {L"menusep", Kind::MenuSep},
    {L"hwndobj", Kind::HwndObj}, {L"sizegrip", Kind::SizeGrip},
};

// The index is the state number used for a style's text, back, border and image arrays, so the
// order must match the states. The first suffix is empty: plain "back" sets back[0],
// "back-pressed" sets back[2].
const wchar_t* const kStateSuffix[SKIN_STATE_COUNT] = {L"", L"-hover", L"-pressed", L"-checked", L"-disabled"};

std::wstring FileName(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool ParseInt(const std::wstring& s, int* out) { return ParseSkinInt(s, out); }
bool ParseBool(const std::wstring& s, bool* out) { return ParseSkinBool(s, out); }

// Parses into a uint32_t first, since COLORREF is a different type and its address could not be
// passed. On failure *out keeps its old value.
bool ParseColor(const std::wstring& s, COLORREF* out) {
    uint32_t colour = 0;
    if (!ParseSkinColor(s, &colour)) return false;
    *out = colour;
    return true;
}

// The RECT holds four insets, not a rectangle. The sides go in as left, top, right, bottom, so 4,
// 2, 6, 3 leaves 4 at the left and 3 at the bottom.
bool ParsePadding(const std::wstring& s, RECT* out) {
    int sides[4];
    if (!ParseSkinPadding(s, sides)) return false;
    *out = {sides[0], sides[1], sides[2], sides[3]};
    return true;
}

// Handler and Reader refer to each other: a Handler adds to its Reader's skin, and a window
// reference calls back into Reader::ParseFile with a second Handler.
class Reader;

// SAX callbacks for one file. Errors stick: the first one stops the parse.
class Handler final : public ISAXContentHandler, public ISAXErrorHandler {
public:
    Handler(Reader* reader, std::wstring file) : reader_(reader), file_(std::move(file)) {}

    // IUnknown: lives on the stack for one parse; the reader's references are not counted.
    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
        // The casts matter: the two bases have separate vtables, so a plain this would not be the
        // interface asked for. IUnknown is answered through the content handler, so it gives the
        // same pointer every time.
        if (riid == IID_IUnknown || riid == kIidContentHandler) { *out = static_cast<ISAXContentHandler*>(this); return S_OK; }
        if (riid == kIidErrorHandler) { *out = static_cast<ISAXErrorHandler*>(this); return S_OK; }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: Release does not reach zero and nothing is deleted, because the object belongs
    // to the stack frame that made it. ParseFile therefore has to detach it from the reader before
    // that frame ends.
    ULONG WINAPI AddRef() override { return 2; }
    ULONG WINAPI Release() override { return 1; }

    // The reader hands over its locator before the document starts. It is kept so that Line() can
    // ask for the current position at any later callback.
    HRESULT WINAPI putDocumentLocator(ISAXLocator* locator) override { locator_ = locator; return S_OK; }
    HRESULT WINAPI startDocument() override { return S_OK; }
    HRESULT WINAPI endDocument() override { return S_OK; }
    HRESULT WINAPI startPrefixMapping(const wchar_t*, int, const wchar_t*, int) override { return S_OK; }
    HRESULT WINAPI endPrefixMapping(const wchar_t*, int) override { return S_OK; }
    HRESULT WINAPI startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t* qname, int qlen,
                                ISAXAttributes* attributes) override;
    HRESULT WINAPI endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t* qname, int qlen) override;
    HRESULT WINAPI characters(const wchar_t* chars, int len) override;
    HRESULT WINAPI ignorableWhitespace(const wchar_t*, int) override { return S_OK; }
    HRESULT WINAPI processingInstruction(const wchar_t*, int, const wchar_t*, int) override { return S_OK; }
    HRESULT WINAPI skippedEntity(const wchar_t*, int) override { return S_OK; }

    // The failure code makes the reader stop. The locator passed in is used rather than the stored
    // one, so the line is the one the reader is complaining about.
    HRESULT WINAPI error(ISAXLocator* locator, const wchar_t* message, HRESULT) override {
        Fail(locator, message);
        return E_FAIL;
    }
    HRESULT WINAPI fatalError(ISAXLocator* locator, const wchar_t* message, HRESULT) override {
        Fail(locator, message);
        return E_FAIL;
    }
    HRESULT WINAPI ignorableWarning(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }

    // Gives 0 while there is no locator. The number moves on with the parse, so anything reported
    // later must save it at once, as styleUses and listUses do.
    int Line() const {
        int line = 0;
        if (locator_) locator_->getLineNumber(&line);
        return line;
    }
    // Returns E_FAIL even when an earlier error is kept, so callers can write return Error(...) to
    // record the reason and stop the parse in one step.
    HRESULT Error(const std::wstring& reason);
    void Fail(ISAXLocator* locator, const wchar_t* message);
    bool failed() const { return !error_.empty(); }
    const std::wstring& error_text() const { return error_; }
    const std::wstring& file() const { return file_; }

    // The window read from a window file.
    std::unique_ptr<Node> window;

private:
    HRESULT StartConfig(const std::wstring& tag, const Attrs& attrs);
    HRESULT StartNode(const std::wstring& tag, const Attrs& attrs);
    HRESULT ReadStyle(const Attrs& attrs);
    HRESULT ReadImage(const Attrs& attrs);
    HRESULT ReadNodeAttrs(Node* node, const Attrs& attrs);

    Reader* reader_;
    std::wstring file_;
    ISAXLocator* locator_ = nullptr;
    // Doubles as the failure flag: failed() is true once this is not empty.
    std::wstring error_;
    std::vector<std::wstring> tags_;     // open elements
    std::vector<Node*> nodes_;           // open controls (the window root first)
};

// Reads config.xml and the window files it names into one Skin.
class Reader {
public:
    explicit Reader(SkinPtr skin) : skin_(std::move(skin)) {}
    bool ParseFile(const std::wstring& path, Handler* handler);
    Skin& skin() { return *skin_; }
    SkinPtr Take() { return std::move(skin_); }
    // Styles are checked when the whole skin is read (a window may name a later style).
    struct StyleUse { Node* node; std::wstring style; std::wstring file; int line; };
    // The Node pointers stay good while the tree grows, because a node lives on the heap and only
    // its unique_ptr moves.
    std::vector<StyleUse> styleUses;
    // So are the lists that scroll bars name (a bar may come before its list in the window).
    struct ListUse { Node* bar; Node* window; std::wstring file; int line; };
    // The window is stored with the bar because list names are looked up inside that window alone.
    std::vector<ListUse> listUses;
private:
    // Shared with LoadSkin while reading. When LoadSkin returns null on an error, both references
    // go and the half-built skin goes with them.
    SkinPtr skin_;
};

HRESULT Handler::Error(const std::wstring& reason) {
    if (error_.empty()) error_ = FileName(file_) + L"(" + std::to_wstring(Line()) + L"): " + reason;
    return E_FAIL;
}

void Handler::Fail(ISAXLocator* locator, const wchar_t* message) {
    if (!error_.empty()) return;
    int line = 0;
    if (locator) locator->getLineNumber(&line);
    std::wstring text = message ? message : L"malformed XML";
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    error_ = FileName(file_) + L"(" + std::to_wstring(line) + L"): " + (text.empty() ? L"malformed XML" : text);
}

HRESULT Handler::startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t* qname, int qlen,
                              ISAXAttributes* attributes) {
    if (failed()) return E_FAIL;
    // The length is needed, as SAX strings are not null-terminated. The same holds for attribute
    // names and values below.
    std::wstring tag(qname, qlen);
    Attrs attrs;
    int count = 0;
    if (attributes && SUCCEEDED(attributes->getLength(&count))) {
        for (int i = 0; i < count; ++i) {
            const wchar_t* n = nullptr;
            const wchar_t* v = nullptr;
            int nl = 0, vl = 0;
            if (FAILED(attributes->getQName(i, &n, &nl)) || FAILED(attributes->getValue(i, &v, &vl))) continue;
            attrs.push_back({std::wstring(n, nl), std::wstring(v, vl)});
        }
    }
    HRESULT hr;
    // No open element means this is the root. Both roots are accepted here because config and
    // window files share this code; LoadSkin and StartConfig then refuse the wrong one by looking
    // at whether window was set.
    if (tags_.empty()) {
        if (tag == L"skin") hr = S_OK;
        else if (tag == L"window") hr = StartNode(tag, attrs);
        else hr = Error(L"the root element must be <skin> or <window>, not <" + tag + L">");
        if (tag == L"skin" && !attrs.empty()) hr = Error(L"unknown attribute \"" + attrs[0].name + L"\" of <skin>");
    } else if (tags_.front() == L"skin" && tags_.size() == 1) {
        hr = StartConfig(tag, attrs);
    } else {
        hr = StartNode(tag, attrs);
    }
    // Pushed after the element is handled: StartNode tells a window file's root from an inline
    // window by tags_ still being empty.
    tags_.push_back(tag);
    return hr;
}

HRESULT Handler::endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int) {
    if (failed()) return E_FAIL;
    if (!tags_.empty()) {
        const std::wstring& tag = tags_.back();
        // Undoes the push made by StartNode or by a window reference. An <image> entry in <skin>
        // pushed nothing, but nodes_ is empty there, so nothing is popped; an <image> control
        // inside a window is popped as it should be.
        if (tag != L"style" && tag != L"skin" && !nodes_.empty()) nodes_.pop_back();
        tags_.pop_back();
    }
    return S_OK;
}

HRESULT Handler::characters(const wchar_t* chars, int len) {
    if (failed()) return E_FAIL;
    // Blanks and line ends between elements are let through. Text may arrive in several pieces,
    // and each piece is checked by itself.
    for (int i = 0; i < len; ++i) {
        wchar_t c = chars[i];
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n')
            return Error(L"unexpected text; texts go in the text attribute");
    }
    return S_OK;
}

HRESULT Handler::StartConfig(const std::wstring& tag, const Attrs& attrs) {
    if (tag == L"style") return ReadStyle(attrs);
    if (tag == L"image") return ReadImage(attrs);
    if (tag != L"window") return Error(L"unknown element <" + tag + L"> in <skin>");
    // <window name="x" file="x.xml"/> names a window file; without file the window is inline.
    std::wstring fileAttr;
    // file is looked for first because it decides how the other attributes are read. An empty
    // file="" counts as no file, and StartNode then refuses it as an unknown attribute.
    for (const Attr& a : attrs)
        if (a.name == L"file") fileAttr = a.value;
    if (fileAttr.empty()) return StartNode(tag, attrs);
    std::wstring name;
    for (const Attr& a : attrs) {
        if (a.name == L"name") name = a.value;
        else if (a.name != L"file") return Error(L"unknown attribute \"" + a.name + L"\" of a window reference");
    }
    if (name.empty()) return Error(L"a window needs a name");
    // The test is on the text, not on a resolved path, so a name such as main..xml is refused as
    // well.
    if (fileAttr.find(L"..") != std::wstring::npos || fileAttr.find(L':') != std::wstring::npos)
        return Error(L"window file \"" + fileAttr + L"\" must lie in the skin's folder");
    if (reader_->skin().windows.count(name)) return Error(L"window \"" + name + L"\" is defined twice");
    // The inner handler has its own element stacks, locator and error, but shares the Reader. Its
    // images and its style and list uses therefore join the same skin and are checked with the
    // rest.
    Handler inner(reader_, reader_->skin().folder + fileAttr);
    if (!reader_->ParseFile(inner.file(), &inner)) {
        // Copied as it stands: it already names the inner file and line, and Error() would put
        // this file's name in front.
        error_ = inner.error_text();
        return E_FAIL;
    }
    // A file whose root is <skin> can parse without an error and still leave window empty.
    if (!inner.window) return Error(L"window file \"" + fileAttr + L"\" holds no <window>");
    if (inner.window->name != name)
        return Error(L"window file \"" + fileAttr + L"\" holds window \"" + inner.window->name + L"\", not \"" + name + L"\"");
    reader_->skin().windows[name] = std::move(inner.window);
    // Null also makes StartNode refuse a control written inside the reference, since there is no
    // node here to hold it.
    nodes_.push_back(nullptr);   // balanced by endElement
    return S_OK;
}

HRESULT Handler::ReadStyle(const Attrs& attrs) {
    auto style = std::make_unique<Style>();
    // Emptied so that the check after the loop sees only a name given by an attribute.
    style->name.clear();
    for (const Attr& a : attrs) {
        const std::wstring& n = a.name;
        const std::wstring& v = a.value;
        bool ok = true;
        if (n == L"name") style->name = v;
        else if (n == L"font") style->fontFace = v;
        else if (n == L"size") ok = ParseInt(v, &style->fontSize) && style->fontSize > 0 && style->fontSize < 200;
        else if (n == L"bold") ok = ParseBool(v, &style->bold);
        else if (n == L"italic") ok = ParseBool(v, &style->italic);
        else if (n == L"multiline") ok = ParseBool(v, &style->multiline);
        else if (n == L"align") {
            if (v == L"left") style->align = DT_LEFT;
            else if (v == L"center") style->align = DT_CENTER;
            else if (v == L"right") style->align = DT_RIGHT;
            else ok = false;
        } else if (n == L"bar") ok = ParseColor(v, &style->bar);
        else {
            bool known = false;
            // Tries the four prefixes with each suffix until one fits. For "border-checked" the
            // first three states fail and s = 3 matches, so the colour goes to border[3].
            for (int s = 0; s < SKIN_STATE_COUNT && !known; ++s) {
                std::wstring suffix = kStateSuffix[s];
                if (n == L"text" + suffix) { known = true; ok = ParseColor(v, &style->text[s]); }
                else if (n == L"back" + suffix) { known = true; ok = ParseColor(v, &style->back[s]); }
                else if (n == L"border" + suffix) { known = true; ok = ParseColor(v, &style->border[s]); }
                else if (n == L"image" + suffix) {
                    known = true;
                    std::wstring reason;
                    style->image[s] = reader_->skin().Image(v, &reason);
                    // Returns at once, because the reason from Image says more than the general
                    // "bad value" message below.
                    if (!style->image[s]) return Error(reason);
                }
            }
            if (!known) return Error(L"unknown attribute \"" + n + L"\" of <style>");
        }
        if (!ok) return Error(L"bad value \"" + v + L"\" for \"" + n + L"\" of <style>");
    }
    if (style->name.empty()) return Error(L"a style needs a name");
    if (reader_->skin().styles.count(style->name)) return Error(L"style \"" + style->name + L"\" is defined twice");
    // Made after the loop, since face, size, bold and italic may come in any order and all four
    // are needed.
    style->font = reader_->skin().Font(style->fontFace, style->fontSize, style->bold, style->italic);
    reader_->skin().styles[style->name] = std::move(style);
    return S_OK;
}

// <image name="chart_control_increase" file="icons/increase.png"/>: an image the program and the
// skin's later elements name instead of a file.
HRESULT Handler::ReadImage(const Attrs& attrs) {
    std::wstring name, file;
    for (const Attr& a : attrs) {
        if (a.name == L"name") name = a.value;
        else if (a.name == L"file") file = a.value;
        else return Error(L"unknown attribute \"" + a.name + L"\" of <image>");
    }
    if (name.empty() || file.empty()) return Error(L"an image needs a name and a file");
    Skin& skin = reader_->skin();
    if (skin.namedImages.count(name)) return Error(L"image \"" + name + L"\" is defined twice");
    std::wstring reason;
    // Loaded while the element is read, so a missing or bad file is reported at this <image> line
    // even if nothing uses the name.
    ImagePtr img = skin.Image(file, &reason);
    if (!img) return Error(reason);
    skin.namedImages[name] = img;
    return S_OK;
}

HRESULT Handler::StartNode(const std::wstring& tag, const Attrs& attrs) {
    auto node = std::make_unique<Node>();
    node->line = Line();
    if (tag == L"window") {
        // nodes_ also holds the null entry of a window reference, so a <window> inside such a
        // reference is refused here too.
        if (!nodes_.empty()) return Error(L"a window cannot hold another window");
        node->kind = Kind::Window;
    } else {
        // The back is null inside a window reference, and the stack is empty outside a window.
        if (nodes_.empty() || !nodes_.back()) return Error(L"<" + tag + L"> outside a window");
        bool found = false;
        for (const ElementKind& e : kElements)
            if (tag == e.tag) { node->kind = e.kind; found = true; }
        if (!found) return Error(L"unknown element <" + tag + L">");
        Kind parentKind = nodes_.back()->kind;
        // Kinds that may hold children. Buttons, menu items and radios are among them, while
        // Check, Static and Edit, for example, are not.
        bool container = parentKind == Kind::Window || parentKind == Kind::HLayout || parentKind == Kind::VLayout ||
                         parentKind == Kind::Layout || parentKind == Kind::List || parentKind == Kind::Menu ||
                         parentKind == Kind::Button || parentKind == Kind::MenuItem || parentKind == Kind::Radio;
        if (!container) return Error(L"<" + tag + L"> cannot be inside a control that holds no children");
    }
    // The kind must be set by now, because many attributes are accepted for certain kinds only.
    // The node is not yet on nodes_, so the front there is still its window.
    HRESULT hr = ReadNodeAttrs(node.get(), attrs);
    if (FAILED(hr)) return hr;
    if (node->kind == Kind::Window) {
        if (node->name.empty()) return Error(L"a window needs a name");
        // Taken before ownership moves to window or to the skin. The node itself stays where it
        // is, so nodes_ can keep the plain pointer.
        Node* raw = node.get();
        if (tags_.empty()) {
            // A window file: its root window.
            if (window) return Error(L"a window file holds one window");
            window = std::move(node);
        } else {
            // Inline windows and window references share one set of names.
            if (reader_->skin().windows.count(raw->name)) return Error(L"window \"" + raw->name + L"\" is defined twice");
            reader_->skin().windows[raw->name] = std::move(node);
        }
        nodes_.push_back(raw);
        return S_OK;
    }
    Node* parent = nodes_.back();
    node->parent = parent;
    Node* raw = node.get();
    // The parent owns its children from here on. The parent and nodes_ links are plain pointers
    // and own nothing.
    parent->children.push_back(std::move(node));
    nodes_.push_back(raw);
    return S_OK;
}

HRESULT Handler::ReadNodeAttrs(Node* node, const Attrs& attrs) {
    for (const Attr& a : attrs) {
        const std::wstring& n = a.name;
        const std::wstring& v = a.value;
        bool ok = true;
        bool b = false;
        if (n == L"name") node->name = v;
        else if (n == L"text") node->text = v;
        else if (n == L"tip") node->tip = v;
        else if (n == L"style") {
            // Only noted here, with the file and line as they are now; LoadSkin looks the style up
            // after all files are read. An empty style is the same as none.
            if (!v.empty()) reader_->styleUses.push_back({node, v, FileName(file_), Line()});
        } else if (n == L"x") ok = ParseInt(v, &node->x);
        else if (n == L"y") ok = ParseInt(v, &node->y);
        else if (n == L"width") ok = ParseInt(v, &node->width) && node->width >= 0;
        else if (n == L"height") ok = ParseInt(v, &node->height) && node->height >= 0;
        else if (n == L"padding") ok = ParsePadding(v, &node->padding);
        else if (n == L"spacing") ok = ParseInt(v, &node->spacing) && node->spacing >= 0;
        else if (n == L"visible") { ok = ParseBool(v, &b); node->visible = b; }
        else if (n == L"disabled") { ok = ParseBool(v, &b); node->disabled = b; }
        else if (n == L"checked" && (node->kind == Kind::Check || node->kind == Kind::Radio)) { ok = ParseBool(v, &b); node->check = b; }
        else if (n == L"password" && node->kind == Kind::Edit) { ok = ParseBool(v, &b); node->password = b; }
        else if (n == L"keyboard" && node->kind == Kind::List) { ok = ParseBool(v, &b); node->listKeyboard = b; }
        else if (n == L"group" && node->kind == Kind::Radio) node->group = v;
        else if (n == L"action" && node->kind == Kind::Button) {
            ok = v == L"close" || v == L"minimize" || v == L"maximize";
            node->action = v;
        } else if (n == L"caption" && node->kind == Kind::Window) ok = ParseInt(v, &node->caption) && node->caption >= 0;
        else if (n == L"alpha" && node->kind == Kind::Window) ok = ParseInt(v, &node->alpha) && node->alpha >= 0 && node->alpha <= 255;
        else if (n == L"list" && node->kind == Kind::ScrollBar && !nodes_.empty() && nodes_.front()) {
            node->listName = v;
            // The front of nodes_ is the window, however deep the bar lies. The list may not have
            // been read yet, so its name is checked at the end of LoadSkin.
            reader_->listUses.push_back({node, nodes_.front(), FileName(file_), Line()});
        }
        else if ((n == L"min" || n == L"max" || n == L"pos" || n == L"page") &&
                 (node->kind == Kind::Progress || node->kind == Kind::ScrollBar)) {
            // The four range attributes share one parse. pos is stored in check for a progress
            // control and in scrollPos for a scroll bar.
            int value = 0;
            ok = ParseInt(v, &value);
            if (n == L"min") node->rangeMin = value;
            else if (n == L"max") node->rangeMax = value;
            else if (n == L"page") node->page = value;
            else if (node->kind == Kind::Progress) node->check = value;
            else node->scrollPos = value;
        } else if (n == L"image") {
            std::wstring reason;
            node->image = reader_->skin().Image(v, &reason);
            if (!node->image) return Error(reason);
        } else {
            return Error(L"unknown attribute \"" + n + L"\"" + (node->name.empty() ? L"" : L" of \"" + node->name + L"\""));
        }
        if (!ok) return Error(L"bad value \"" + v + L"\" for \"" + n + L"\"");
    }
    // Checked after the loop because min and max may come in either order. The same goes for pos,
    // which is fitted below once the range is known.
    if (node->rangeMax < node->rangeMin) return Error(L"max is below min");
    // Positions outside the range are pulled into it, as the program's setters do.
    if (node->kind == Kind::ScrollBar) node->SetScrollPos(node->scrollPos);
    if (node->kind == Kind::Progress) node->SetCheck(node->check);
    return S_OK;
}

// Reads the file whole, runs one parse with the given handler and returns true only if that
// handler holds no error. COM must already be started on this thread, which LoadSkin does.
bool Reader::ParseFile(const std::wstring& path, Handler* handler) {
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        handler->Fail(nullptr, (L"cannot open " + path).c_str());
        return false;
    }
    LARGE_INTEGER size{};
    // 16 MB. The limit also keeps the size well inside the 32 bits that the ULONG and DWORD casts
    // below leave for it.
    const LONGLONG kMaxSkinFile = 16 * 1024 * 1024;
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxSkinFile) {
        handler->Fail(nullptr, L"file too large");
        return false;
    }
    // The file's bytes in a SAFEARRAY, as the reader takes them.
    quor::unique_handle<SafeArrayTraits> bytes(::SafeArrayCreateVector(VT_UI1, 0, (ULONG)size.QuadPart));
    if (!bytes) {
        handler->Fail(nullptr, L"out of memory");
        return false;
    }
    void* data = nullptr;
    DWORD got = 0;
    // The array is locked to get at its memory, then filled in one call. A short read counts as a
    // failure. An empty file skips ReadFile and passes with got at 0, leaving the parser to judge
    // it.
    bool read = SUCCEEDED(::SafeArrayAccessData(bytes.get(), &data)) &&
                (size.QuadPart == 0 || ::ReadFile(file.get(), data, (DWORD)size.QuadPart, &got, nullptr)) &&
                got == (DWORD)size.QuadPart;
    // The lock has to be released before the array can be destroyed, on the failure path as well.
    if (data) ::SafeArrayUnaccessData(bytes.get());
    if (!read) {
        handler->Fail(nullptr, (L"cannot read " + path).c_str());
        return false;
    }
    quor::unique_com<ISAXXMLReader> sax;
    HRESULT hr = ::CoCreateInstance(kClsidSaxReader30, nullptr, CLSCTX_INPROC_SERVER, kIidSaxReader, sax.put_void());
    if (FAILED(hr) || !sax) {
        handler->Fail(nullptr, L"MSXML's SAX reader is not available");
        return false;
    }
    // A skin is read from its own folder only: no external entities (the reader may not know a
    // feature; it is asked, not required).
    sax->putFeature(L"http://xml.org/sax/features/external-general-entities", VARIANT_FALSE);
    sax->putFeature(L"http://xml.org/sax/features/external-parameter-entities", VARIANT_FALSE);
    // The handler takes both roles: content callbacks build the nodes, error callbacks record what
    // the reader finds wrong.
    sax->putContentHandler(handler);
    sax->putErrorHandler(handler);
    VARIANT input;
    ::VariantInit(&input);
    // Marks the input as an array of bytes, so the parser works out the text encoding itself.
    V_VT(&input) = VT_ARRAY | VT_UI1;
    // VariantClear must not be called on this variant: it would destroy the array, and bytes would
    // then destroy it again.
    V_ARRAY(&input) = bytes.get();   // lent for the call; the owner destroys it
    hr = sax->parse(input);
    // Detached while the handler still exists, since the reader's references to it do not keep it
    // alive.
    sax->putContentHandler(nullptr);
    sax->putErrorHandler(nullptr);
    // parse can fail without calling an error callback. A text is set here so that the caller has
    // one to show.
    if (FAILED(hr) && !handler->failed()) handler->Fail(nullptr, L"malformed XML");
    return !handler->failed();
}


}  // namespace

// Parses config.xml and the window files it names, then settles the style and list names that had
// to wait. On failure it returns null with the reason in *error; on success *error is left as it
// was.
SkinPtr LoadSkin(const std::wstring& config_path, std::wstring* error) {
    quor::com_apartment com;   // the reader is a COM object
    auto skin = std::make_shared<Skin>();
    wchar_t full[MAX_PATH * 2];
    DWORD n = ::GetFullPathNameW(config_path.c_str(), MAX_PATH * 2, full, nullptr);
    // GetFullPathNameW returns 0 on failure and the needed length when the buffer is too small. In
    // both cases the path is used as it was given.
    std::wstring path = (n > 0 && n < MAX_PATH * 2) ? std::wstring(full) : config_path;
    size_t slash = path.find_last_of(L"\\/");
    // The slash is kept because file names are simply appended: C:\skins\dark\config.xml gives
    // C:\skins\dark\. A path without a slash gives an empty folder, and files are then opened
    // relative to the current directory.
    skin->folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    Reader reader(skin);
    Handler handler(&reader, path);
    if (!reader.ParseFile(path, &handler)) {
        *error = handler.error_text();
        return nullptr;
    }
    // The parse accepts a <window> root, so a window file passed as the configuration is caught
    // here.
    if (handler.window) {
        *error = FileName(path) + L"(1): config.xml must have <skin> as its root";
        return nullptr;
    }
    for (const auto& use : reader.styleUses) {
        Style* s = skin->FindStyle(use.style);
        if (!s) {
            *error = use.file + L"(" + std::to_wstring(use.line) + L"): unknown style \"" + use.style + L"\"";
            return nullptr;
        }
        // The node points at a style that the skin owns, so it must not outlive the skin.
        use.node->style = use.node->fileStyle = s;
    }
    for (const auto& use : reader.listUses) {
        // Only a check: nothing is linked here, and the bar keeps the name. The kind is tested
        // too, since a control of another kind may bear that name.
        Node* list = FindNode(use.window, use.bar->listName);
        if (!list || list->kind != Kind::List) {
            *error = use.file + L"(" + std::to_wstring(use.line) + L"): no list \"" + use.bar->listName +
                     L"\" in window \"" + use.window->name + L"\" for the scroll bar";
            return nullptr;
        }
    }
    return reader.Take();
}

}  // namespace skin
