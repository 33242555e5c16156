#include "uwpEnv.h"

#include "quorLook.h"

namespace {

// The chart colours of the product's own modules and quote lists.
constexpr tagUWPEnvConfig kCorvaneColours = {
    0xC8C8C8, 0x4FF0F0, 0xCACA54, 0x3333FF, 0x4AB254, 0xE6E6E6, 0xE9CC2A, 0xFCFC54, 0xE9CC2A, 0xD59ED5,
    0x414141,
    {0x0000C8, 0x00C8FA, 0x966432, 0x969632},
    0x3232FF, 0xC7C046,
    {0x00CCFF, 0xE1E1E1, 0x009933, 0xE9CC2A, 0x4BB155, 0x3333FE, 0x9E38BF, 0x337AFC, 0xFF00FF, 0x4080FF,
     0xFF8000, 0x000099, 0x0033FF, 0xFF3300, 0xD1D1D1, 0xBEBEBE, 0x00F9F7, 0xFF80FF, 0x00E600, 0xFF8182,
     0x57CDCF, 0x65AC6B, 0xD7A25A, 0xD75AA2, 0xB454C9},
    {0x9E0000, 0x008080, 0xC8C8C8, 0x0000FF, 0x00FF00},
    0xEBEBEB, 0x2CCA00, 0x3232FF, 0xE1E102, 0x3AC4E2, 0x70CFF9,
};

// The set of the chart pane class and the older minute chart: the same but for seven fields.
constexpr tagUWPEnvConfig PaneColours() {
    tagUWPEnvConfig c = kCorvaneColours;
    c.gridColor = 0x354258;
    c.candleUpColor = 0x3333FE;
    c.candleDownColor = 0xC6A565;
    c.listTextColor = 0xE6E6E6;
    c.listDownColor = 0x54C03B;
    c.listUpColor = 0x3333FF;
    c.reserved51 = 0x64BAD0;
    return c;
}

}  // namespace

tagUWPEnvConfig uwpEnvCorvane = kCorvaneColours;
tagUWPEnvConfig uwpEnv = PaneColours();

quorLookSettings g_quorLook;

COLORREF quorGetPriceColor(int64_t price, int64_t reference) {
    if (price > reference) return uwpEnv.upColor;
    if (price < reference) return uwpEnv.downColor;
    return uwpEnv.flatColor;
}
