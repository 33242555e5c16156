/*
 * Keeps one shared hook set, built on first use; installing replaces it whole.
 */
#include "DrawPaletteHooks.h"

namespace {
DrawPaletteHooks& Hooks() {
    static DrawPaletteHooks hooks;
    return hooks;
}
}  // namespace

void SetDrawPaletteHooks(const DrawPaletteHooks& hooks) { Hooks() = hooks; }
const DrawPaletteHooks& GetDrawPaletteHooks() { return Hooks(); }
