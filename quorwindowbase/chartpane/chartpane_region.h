#pragma once
// Inside the chart pane: the hit region of a drawn line. Not exported.
#include <windows.h>

#include <cstddef>

// The union of the 10-pixel bands (quorChartBase::SegmentBandCorners) around the segments of
// the polyline `pts`, limited to rows clipTop .. clipBottom - 1; one point alone gives the band
// of the segment from it to 5 pixels right and below. Null when nothing lies in those rows.
HRGN ChartBandUnionRegion(const POINT* pts, size_t count, int clipTop, int clipBottom);
