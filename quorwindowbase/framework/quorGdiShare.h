#pragma once
// Pens, brushes, fonts and icons shared by every holder that asks for the same one: a chart
// pane, its drawing tools and its cross cursor each used to make their own, so a workspace of
// charts held the same few dozen pens hundreds of times over. A holder keeps the object alive;
// it is deleted with its last holder, never while another still draws with it. Any thread.
#include <windows.h>

#include <memory>

#include "quorwindowbase_api.h"
#include "unique_handle.h"

namespace quorwb {

template <class Traits>
class SharedGdi {
public:
    using pointer = typename Traits::pointer;
    using Owner = quor::unique_handle<Traits>;

    SharedGdi() = default;
    explicit SharedGdi(std::shared_ptr<const Owner> owner) : owner_(std::move(owner)) {}
    pointer get() const noexcept { return owner_ ? owner_->get() : Traits::invalid(); }
    explicit operator bool() const noexcept { return owner_ && owner_->valid(); }
    void reset() noexcept { owner_.reset(); }

private:
    std::shared_ptr<const Owner> owner_;
};

using SharedGdiPen = SharedGdi<quor::gdi_traits<HPEN>>;
using SharedGdiBrush = SharedGdi<quor::gdi_traits<HBRUSH>>;
using SharedGdiFont = SharedGdi<quor::gdi_traits<HFONT>>;
using SharedGdiIcon = SharedGdi<quor::icon_traits>;

// CreatePen(style, width, colour).
QUORWB_API SharedGdiPen SharePen(int style, int width, COLORREF colour);
// CreateSolidBrush(colour).
QUORWB_API SharedGdiBrush ShareSolidBrush(COLORREF colour);
// CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face): at most
// LF_FACESIZE - 1 characters of the face count.
QUORWB_API SharedGdiFont ShareFont(int height, int weight, const wchar_t* face);
// The icon resource `id` of `module` at size x size pixels (LoadImageW).
QUORWB_API SharedGdiIcon ShareIcon(HMODULE module, UINT id, int size);

// How many shared objects are alive now (for tests).
QUORWB_API size_t SharedGdiObjects();

}  // namespace quorwb
