#pragma once
// The memory DC over a 32-bit DIB section that tests draw into and read pixels back from: the
// window library's own DIB (top-down unless asked otherwise).
#include "quorDib.h"

namespace testkit {

using DibSurface = quordraw::Dib;

}  // namespace testkit
