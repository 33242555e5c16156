#pragma once
// The two exported colour records of the window library. uwpEnvCorvane colours the product's
// chart modules and the main program's quote lists; uwpEnv colours the chart pane class, the
// older minute chart and quorGetPriceColor. Both hold their built-in values from the moment the
// library is loaded and nothing writes them afterwards: readers take a field when they need it.
//
// The record is an interface between modules: the main program reads uwpEnvCorvane by field
// offset through its import, so the 53 colours keep their places (asserted below).
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "quorwindowbase_api.h"

struct tagUWPEnvConfig {
    COLORREF textColor;          // general chart text, time-axis labels, cross-hair pen
    COLORREF codeColor;          // history chart title: the code
    COLORREF nameColor;          // history chart title: the name
    COLORREF upColor;            // rising
    COLORREF downColor;          // falling
    COLORREF flatColor;          // unchanged
    COLORREF volumeColor;        // volume captions and labels
    COLORREF amountColor;        // amount and open-interest captions
    COLORREF flowLabelColor;     // money-flow pane labels
    COLORREF volumeLineColor;    // second line of the minute chart's volume pane
    COLORREF gridColor;          // grid pens of every pane
    COLORREF fillColors[4];      // fill colours of output lines 0..3 (history chart)
    COLORREF candleUpColor;      // rising candles (history chart)
    COLORREF candleDownColor;    // falling candles (history chart)
    COLORREF lineColors[25];     // output lines and overlays
    COLORREF reserved42[5];      // read by nothing; kept in place
    COLORREF listTextColor;      // quote lists: plain cells, prices equal to their reference
    COLORREF listDownColor;      // quote lists: prices below their reference
    COLORREF listUpColor;        // quote lists: prices above their reference
    COLORREF listVolumeColor;    // quote lists: volume and amount cells
    COLORREF reserved51;         // read by nothing; kept in place
    COLORREF labelBoxTextColor;  // value boxes in a pane's margins at the mouse's height
};
static_assert(sizeof(COLORREF) == 4, "COLORREF is 32 bits");
static_assert(sizeof(tagUWPEnvConfig) == 212, "53 colours, nothing else");
static_assert(offsetof(tagUWPEnvConfig, gridColor) == 40, "gridColor");
static_assert(offsetof(tagUWPEnvConfig, candleUpColor) == 60, "candleUpColor");
static_assert(offsetof(tagUWPEnvConfig, lineColors) == 68, "lineColors");
static_assert(offsetof(tagUWPEnvConfig, reserved42) == 168, "reserved block");
static_assert(offsetof(tagUWPEnvConfig, listTextColor) == 188, "listTextColor");
static_assert(offsetof(tagUWPEnvConfig, listVolumeColor) == 200, "listVolumeColor");
static_assert(offsetof(tagUWPEnvConfig, labelBoxTextColor) == 208, "labelBoxTextColor");

QUORWB_C tagUWPEnvConfig uwpEnv;
QUORWB_C tagUWPEnvConfig uwpEnvCorvane;

// upColor of uwpEnv when price > reference, downColor when lower, flatColor when equal.
QUORWB_C COLORREF quorGetPriceColor(int64_t price, int64_t reference);
