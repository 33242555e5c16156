#pragma once
// The quote panel's texts and colours for one snapshot, without any window: what each field of
// the instrument's kind says and in which style (the colour of a rise, a fall or no change), the
// last price's arrow, and the quotes beside a spot metal's last price.
#include <cstdint>
#include <string>
#include <vector>

#include "quorrecords.h"

namespace panel {

// The styles of a fall, no change and a rise (sign < 0, 0, > 0) in the small (size 0) or large
// (1 right-aligned, 2 left-aligned) text.
const wchar_t* Style(int sign, int size = 0);
extern const wchar_t* const kTextStyle;
// The style of a trade's side: 0 bought (a rise's colour), 1 sold, anything else plain.
const wchar_t* SideStyle(int side);
// A price as the instrument shows it; a count as "1234", "1.23万" or "1.23亿"; an integer.
std::wstring Price(int64_t raw, const tagStockBaseIndex& r);
std::wstring Units(int64_t v);
std::wstring Integer(int64_t v);
inline bool In(int kind, int low, int high) { return kind >= low && kind <= high; }

struct Field {
    std::wstring name;              // the control's name; "%ls" stands for the layout's suffix
    std::wstring text;
    const wchar_t* style = nullptr; // null keeps the control's style
};

// A quote beside the last price, at a width that fits its text.
struct SideQuote {
    const wchar_t* name = nullptr;  // the control's whole name
    std::wstring text;
    const wchar_t* style = nullptr;
    int width = 0;
};

struct SnapshotFields {
    std::vector<Field> fields;      // in the order they are set
    size_t beforeArrow = 0;         // fields[0..beforeArrow) go in before the arrow and the quotes
    bool arrow = false;             // the kind shows an arrow beside the last price
    const wchar_t* arrowImage = nullptr;
    bool arrowShown = false;
    std::vector<SideQuote> quotes;  // bid and ask beside a spot metal's last price
};

// The panel's fields for snapshot `s` of instrument `r`. A suspended snapshot shows "-" for the
// prices of the day; prices are judged against the snapshot's previous close (the list's only
// when the snapshot carries none), futures against the previous settlement.
SnapshotFields FieldsOfSnapshot(const tagStockBaseIndex& r, const tagMARKETDATABase& s);

}  // namespace panel
