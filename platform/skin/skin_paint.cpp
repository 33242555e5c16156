// Drawing of a control tree with GDI into the window's back buffer: per control its state's
// background, image and border from the style, then what the kind draws (check mark, bar,
// thumb, separator, grip), then the text, then the children. Lists clip their rows.
#include <algorithm>

#include "skin_internal.h"

namespace skin {
namespace {

const COLORREF kDefaultText = RGB(220, 220, 220);

void Fill(HDC dc, const RECT& r, COLORREF c) {
    if (c == CLR_INVALID || r.right <= r.left || r.bottom <= r.top) return;
    ::SetBkColor(dc, c);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Frame(HDC dc, const RECT& r, COLORREF c) {
    if (c == CLR_INVALID) return;
    Fill(dc, {r.left, r.top, r.right, r.top + 1}, c);
    Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, c);
    Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, c);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
    quor::unique_hpen pen(::CreatePen(PS_SOLID, 1, c));
    quor::select_guard sel(dc, pen.get());
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

// The memory DC images are drawn from: the paint's kept one, or one made for the paint (making
// one costs more than drawing a small image); each image selected into it in turn, its own bitmap
// put back at the end.
class ImageSource {
public:
    ImageSource(HDC dc, HDC kept) : dc_(dc), kept_(kept) {}
    ~ImageSource() { if (original_) ::SelectObject(Dc(), original_); }
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;
    // The DC with `bitmap` selected, or null.
    HDC With(HBITMAP bitmap) {
        if (!kept_ && !mem_) mem_.reset(::CreateCompatibleDC(dc_));
        HDC mem = Dc();
        if (!mem) return nullptr;
        HGDIOBJ previous = ::SelectObject(mem, bitmap);
        if (!previous || previous == HGDI_ERROR) return nullptr;
        if (!original_) original_ = previous;
        return mem;
    }
private:
    HDC Dc() const { return kept_ ? kept_ : mem_.get(); }
    HDC dc_;
    HDC kept_;
    quor::unique_hdc mem_;
    HGDIOBJ original_ = nullptr;
};

void DrawImage(HDC dc, ImageSource& images, const Image& img, const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    HDC src = images.With(img.bitmap.get());
    if (!src) return;
    if (img.alpha) {
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, r.left, r.top, w, h, src, 0, 0, img.width, img.height, bf);
    } else {
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, r.left, r.top, w, h, src, 0, 0, img.width, img.height, SRCCOPY);
    }
}

COLORREF TextColor(const Style* s, int state) {
    COLORREF c = s ? s->GetTextColor(state) : CLR_INVALID;
    return c == CLR_INVALID ? kDefaultText : c;
}

COLORREF BarColor(const Style* s, int state) {
    if (s && s->bar != CLR_INVALID) return s->bar;
    return TextColor(s, state);
}

void DrawCheckBox(HDC dc, const Node* n, const Style* s, int state, RECT* textArea) {
    const int box = 13;
    int top = (n->rect.top + n->rect.bottom - box) / 2;
    RECT b = {n->rect.left + 2, top, n->rect.left + 2 + box, top + box};
    Frame(dc, b, TextColor(s, state));
    if (n->check) {
        RECT mark = {b.left + 3, b.top + 3, b.right - 3, b.bottom - 3};
        Fill(dc, mark, BarColor(s, state));
    }
    textArea->left = b.right + 5;
}

void DrawProgress(HDC dc, const Node* n, const Style* s, int state) {
    int range = n->rangeMax - n->rangeMin;
    if (range <= 0) return;
    RECT r = n->rect;
    long long filled = (long long)(r.right - r.left) * (n->check - n->rangeMin) / range;
    r.right = r.left + (int)filled;
    Fill(dc, r, BarColor(s, state));
}

void DrawScrollBar(HDC dc, const Node* n, const Style* s, int state) {
    ScrollGeometry g = MeasureScrollBar(n);
    if (g.thumbLength > 0) Fill(dc, g.thumb, BarColor(s, state));
}

void DrawGrip(HDC dc, const Node* n, const Style* s, int state) {
    COLORREF c = BarColor(s, state);
    const RECT& r = n->rect;
    for (int i = 3; i <= 11; i += 4) Line(dc, r.right - i, r.bottom - 1, r.right - 1, r.bottom - i, c);
}

// Selecting a font costs far more than drawing a short text: select only when it changes, and
// put the DC's own font back at the end.
class FontSelector {
public:
    explicit FontSelector(HDC dc) : dc_(dc) {}
    ~FontSelector() { if (original_) ::SelectObject(dc_, original_); }
    FontSelector(const FontSelector&) = delete;
    FontSelector& operator=(const FontSelector&) = delete;
    void Use(HFONT font) {
        if (font == current_) return;
        HGDIOBJ previous = ::SelectObject(dc_, font);
        if (!original_) original_ = previous;
        current_ = font;
    }
private:
    HDC dc_;
    HGDIOBJ original_ = nullptr;
    HFONT current_ = nullptr;
};

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a paint draws: a few rectangles (parts of an update region) and the box around them.
// Controls that touch none of them are skipped with their children.
struct Clip {
    RECT box;
    const RECT* parts;
    size_t count;
    bool Touches(const RECT& r) const {
        if (!Overlap(box, r)) return false;
        if (count == 1) return true;
        for (size_t i = 0; i < count; ++i)
            if (Overlap(parts[i], r)) return true;
        return false;
    }
};

void PaintNode(HDC dc, FontSelector& fonts, ImageSource& images, const Clip& clip, Node* n, SkinWindow* w) {
    if (!n->visible || !clip.Touches(n->rect)) return;
    int state = w->DrawState(n);
    const Style* s = n->style;
    if (s) {
        Fill(dc, n->rect, s->GetBackColor(state));
        if (const ImagePtr& img = s->StateImage(state)) DrawImage(dc, images, *img, n->rect);
    }
    RECT textArea = {n->rect.left + n->padding.left, n->rect.top + n->padding.top, n->rect.right - n->padding.right,
                     n->rect.bottom - n->padding.bottom};
    if (n->image) {
        if (n->kind == Kind::Image || n->text.empty()) {
            DrawImage(dc, images, *n->image, n->rect);
        } else {
            int h = std::min(n->image->height, (int)(n->rect.bottom - n->rect.top));
            int top = (n->rect.top + n->rect.bottom - h) / 2;
            RECT ir = {textArea.left + 2, top, textArea.left + 2 + n->image->width, top + h};
            DrawImage(dc, images, *n->image, ir);
            textArea.left = ir.right + 4;
        }
    }
    switch (n->kind) {
    case Kind::Check:
        // Without text a check box is an image toggle (a maximise/restore button): no box.
        if (!n->text.empty()) DrawCheckBox(dc, n, s, state, &textArea);
        break;
    case Kind::Progress: DrawProgress(dc, n, s, state); break;
    case Kind::ScrollBar: DrawScrollBar(dc, n, s, state); break;
    case Kind::SizeGrip: DrawGrip(dc, n, s, state); break;
    case Kind::MenuSep: {
        int mid = (n->rect.top + n->rect.bottom) / 2;
        COLORREF c = s && s->Border(state) != CLR_INVALID ? s->Border(state) : RGB(80, 80, 80);
        Fill(dc, {n->rect.left + 4, mid, n->rect.right - 4, mid + 1}, c);
        break;
    }
    default: break;
    }
    if (s) Frame(dc, n->rect, s->Border(state));
    if (!n->text.empty() && n->kind != Kind::Edit && n->kind != Kind::Window) {
        HFONT font = s && s->Font() ? s->Font() : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
        fonts.Use(font);
        ::SetTextColor(dc, TextColor(s, state));
        UINT format = DT_NOPREFIX | (s ? s->align : DT_LEFT);
        if (s && s->multiline) format |= DT_WORDBREAK;
        else format |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        RECT tr = textArea;
        if (n->kind != Kind::Button && n->kind != Kind::Radio && !(s && s->align == DT_CENTER)) tr.left += 2;
        ::DrawTextW(dc, n->text.c_str(), (int)n->text.size(), &tr, format);
    }
    if (n->children.empty()) return;
    if (n->kind == Kind::List) {
        // Rows scrolled out of the list are clipped away.
        // (The clip region is put back by hand: RestoreDC would also undo the font selection.)
        quor::unique_hrgn previous(::CreateRectRgn(0, 0, 0, 0));
        int hadClip = ::GetClipRgn(dc, previous.get());
        ::IntersectClipRect(dc, n->rect.left, n->rect.top, n->rect.right, n->rect.bottom);
        Clip inner = clip;
        ::IntersectRect(&inner.box, &clip.box, &n->rect);
        for (auto& c : n->children) PaintNode(dc, fonts, images, inner, c.get(), w);
        ::SelectClipRgn(dc, hadClip == 1 ? previous.get() : nullptr);
        return;
    }
    for (auto& c : n->children) PaintNode(dc, fonts, images, clip, c.get(), w);
}

}  // namespace

void PaintTree(HDC dc, HDC imageDc, const RECT* parts, size_t count, SkinWindow* w) {
    if (!parts || count == 0) return;
    Clip clip = {parts[0], parts, count};
    for (size_t i = 1; i < count; ++i) ::UnionRect(&clip.box, &clip.box, &parts[i]);
    FontSelector fonts(dc);
    ImageSource images(dc, imageDc);
    ::SetBkMode(dc, TRANSPARENT);
    PaintNode(dc, fonts, images, clip, w->root.get(), w);
}

}  // namespace skin
