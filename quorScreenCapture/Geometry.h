#pragma once
// Where things go on the capture screen: the selected area and the buttons under it.
#include <windows.h>

namespace capture {

// The area between the two corners of a drag, whichever way the mouse went: left/top are the
// smaller coordinates, right/bottom the larger (exclusive, so the width is the distance moved).
RECT NormalisedRect(POINT start, POINT end);
bool IsEmptyArea(const RECT& area);

// The three buttons in a row under the selection's bottom-right corner: cancel, save, finish,
// 30 pixels high, two pixels below the selection, the row ending at the selection's right edge.
struct ButtonRow {
    RECT cancel;
    RECT save;
    RECT finish;
};
// When the row would leave the screen it moves: above the selection when there is no room
// below, inside its bottom edge when there is none above either, and right as far as needed to
// start at the screen's left edge.
ButtonRow PlaceButtons(const RECT& selection, SIZE screen);

}  // namespace capture
