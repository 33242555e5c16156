/*
 * Copies, moves and destroys drawing records so that a GDI region handle has one owner at a time.
 * Copies and moves share one helper that leaves the regions out; a move then takes the handles
 * over and nulls them in the source. Both assignments delete the target's own regions first, as
 * its handles would otherwise be lost.
 */
#include "tagDrawGDI.h"

#include <cwchar>
#include <utility>

namespace {
// A field added to the record must be added here too, or copies and moves silently drop it.
void CopyFieldsButRegions(tagDrawGDI& to, const tagDrawGDI& from) {
    to.type = from.type;
    to.period = from.period;
    to.colour = from.colour;
    to.ptStart = from.ptStart;
    to.startPos = from.startPos;
    to.startPrice = from.startPrice;
    to.ptEnd = from.ptEnd;
    to.endPos = from.endPos;
    to.endPrice = from.endPrice;
    to.ptThird = from.ptThird;
    to.thirdPos = from.thirdPos;
    to.thirdPrice = from.thirdPrice;
    to.ptGrab = from.ptGrab;
    wmemcpy(to.text, from.text, kDrawTextChars + 1);
    to.text[kDrawTextChars] = 0;
}
}  // namespace

tagDrawGDI::tagDrawGDI(const tagDrawGDI& other) { CopyFieldsButRegions(*this, other); }

tagDrawGDI& tagDrawGDI::operator=(const tagDrawGDI& other) {
    if (this != &other) {
        DeleteRegions();
        CopyFieldsButRegions(*this, other);
    }
    return *this;
}

tagDrawGDI::tagDrawGDI(tagDrawGDI&& other) noexcept {
    CopyFieldsButRegions(*this, other);
    hRgn1 = std::exchange(other.hRgn1, nullptr);
    hRgn2 = std::exchange(other.hRgn2, nullptr);
}

tagDrawGDI& tagDrawGDI::operator=(tagDrawGDI&& other) noexcept {
    if (this != &other) {
        DeleteRegions();
        CopyFieldsButRegions(*this, other);
        hRgn1 = std::exchange(other.hRgn1, nullptr);
        hRgn2 = std::exchange(other.hRgn2, nullptr);
    }
    return *this;
}

tagDrawGDI::~tagDrawGDI() { DeleteRegions(); }

void tagDrawGDI::DeleteRegions() {
    if (hRgn1) ::DeleteObject(hRgn1);
    if (hRgn2) ::DeleteObject(hRgn2);
    hRgn1 = hRgn2 = nullptr;
}

void tagDrawGDI::SetText(const wchar_t* value) {
    wmemset(text, 0, kDrawTextChars + 1);
    // wcsncpy adds no terminator when 31 or more characters come in; the zero fill above supplies
    // it.
    if (value) wcsncpy(text, value, kDrawTextChars);
}
