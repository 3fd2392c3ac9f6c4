// mth_private.h - internals of the math module's polygon and angular-range functions.
#pragma once

#include <cstdint>

#include "mth.h"

// 2 pi less the angular slack: where the angular ranges wrap (a start lies below it).
constexpr double mth__ANGLE_WRAP = MTH_TWO_PI - MTH_ANGLE_SLACK;

// One crossing of a closed polyline with a horizontal line: tag 1 or 2 tells which
// polyline it belongs to.
struct mth_Crossing {
    int32_t tag;
    double x;
};

// Heap-grown crossing list: capacity 0 until first used, then 50 records, 50 more
// whenever fewer than 3 are free.
struct mth_CrossingList {
    int32_t capacity;
    int32_t count;
    mth_Crossing *records;
};

// Appends to list the crossings of the closed polyline (n points of dim doubles, the
// last connecting back to the first) with the line at height y, each tagged. A point of
// the polyline on the line is recorded once where the polyline crosses the line there
// and twice where it turns back; a horizontal edge on the line records both its ends.
// 0 or MTH_NOMEMORY (FATAL).
int mth__CollectCrossings(int tag, double y, int dim, int n, const double *pts, mth_CrossingList *list);

// Angular range [*start, *end] swept about the origin by the polyline (n points of dim
// doubles) that does not pass the origin; tol is the turning-sense tolerance. The polar
// angle's MTH_ORIGIN_POINT is passed on.
int mth__RunAngleRange(int flags, int dim, int n, const double *pts, double tol, double *start, double *end);
