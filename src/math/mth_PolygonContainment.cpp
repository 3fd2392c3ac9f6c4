// mth_PolygonContainment - containment of one closed polyline in another, decided on
// the crossings of both with a horizontal line.
#include <cstdlib>

#include "mpm.h"
#include "mth.h"
#include "mth_private.h"

namespace {
constexpr int32_t CHUNK = 50; // records allocated at first and added at each growth
constexpr int32_t SPARE = 3;  // grow when fewer records are free

int Append(mth_CrossingList *list, int32_t tag, double x)
{
    if (list->capacity - list->count < SPARE) {
        const int32_t capacity = list->capacity + CHUNK;
        auto *records =
            static_cast<mth_Crossing *>(std::realloc(list->records, static_cast<size_t>(capacity) * sizeof(mth_Crossing)));
        if (!records)
            return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
        list->records = records;
        list->capacity = capacity;
    }
    list->records[list->count++] = {tag, x};
    return 0;
}

// The y range of n points of dim doubles.
void YRange(int dim, int n, const double *pts, double *lo, double *hi)
{
    *lo = *hi = pts[1];
    for (int i = 1; i < n; ++i) {
        const double y = pts[static_cast<std::ptrdiff_t>(i) * dim + 1];
        if (y < *lo)
            *lo = y;
        if (y > *hi)
            *hi = y;
    }
}
} // namespace

int mth__CollectCrossings(int tag, double y, int dim, int n, const double *pts, mth_CrossingList *list)
{
    enum Direction { UNKNOWN, RISING, FALLING };
    Direction dir = UNKNOWN; // how the polyline last arrived on the line
    int remembered = -1;     // a vertex on the line reached before any arrival was seen
    auto pt = [&](int i) { return pts + static_cast<std::ptrdiff_t>(i) * dim; };
    auto turnsBack = [&](double ynext) { return (dir == RISING && ynext < y) || (dir == FALLING && ynext > y); };

    for (int i = 0; i < n; ++i) {
        const double *p = pt(i);
        const double *q = pt(i + 1 < n ? i + 1 : 0);
        const double lo = p[1] < q[1] ? p[1] : q[1];
        const double hi = p[1] < q[1] ? q[1] : p[1];
        if (!(lo <= y && y <= hi))
            continue;
        int status = 0;
        if (p[1] == q[1]) {
            // A horizontal edge on the line.
            status = Append(list, tag, p[0]);
            if (status == 0)
                status = Append(list, tag, q[0]);
        } else if (p[1] == y) {
            // The edge leaves the line. Where the arrival is not known yet (the edge
            // into this vertex is the closing one, possibly behind a horizontal run
            // that starts the polyline), the vertex is settled after the last edge.
            status = Append(list, tag, p[0]);
            if (status == 0) {
                if (dir == UNKNOWN) {
                    if (remembered < 0)
                        remembered = i;
                } else if (turnsBack(q[1])) {
                    status = Append(list, tag, p[0]);
                }
            }
        } else if (q[1] == y) {
            dir = p[1] < y ? RISING : FALLING;
        } else {
            status = Append(list, tag, p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]));
        }
        if (status)
            return status;
    }
    if (remembered >= 0) {
        const double *next = pt(remembered + 1 < n ? remembered + 1 : 0);
        if (turnsBack(next[1]))
            return Append(list, tag, pt(remembered)[0]);
    }
    return 0;
}

int mth_PolygonContainment(int /*flags*/, int dim, int na, const double *a, int nb, const double *b,
                           int *result)
{
    if (dim < 2)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    *result = 2;
    if (na < 1 || nb < 1)
        return 0;
    double alo, ahi, blo, bhi;
    YRange(dim, na, a, &alo, &ahi);
    YRange(dim, nb, b, &blo, &bhi);
    const bool bInA = blo > alo && bhi < ahi;
    const bool aInB = alo > blo && ahi < bhi;
    if (!bInA && !aInB)
        return 0;
    const double y = ((alo > blo ? alo : blo) + (ahi < bhi ? ahi : bhi)) / 2;

    mth_CrossingList list{0, 0, nullptr};
    struct ListGuard {
        mth_CrossingList *l;
        ~ListGuard() { std::free(l->records); }
    } guard{&list};
    int status = mth__CollectCrossings(1, y, dim, na, a, &list);
    if (status == 0)
        status = mth__CollectCrossings(2, y, dim, nb, b, &list);
    if (status) {
        *result = 0;
        return status;
    }

    // Sort by x, stably: crossings at equal x keep the order in which they were found.
    mth_Crossing *r = list.records;
    for (int32_t i = 1; i < list.count; ++i) {
        const mth_Crossing c = r[i];
        int32_t j = i;
        for (; j > 0 && c.x < r[j - 1].x; --j)
            r[j] = r[j - 1];
        r[j] = c;
    }

    // The first run of one polyline's crossings of odd length that is followed by the
    // other polyline's crossings decides; the last run is not examined.
    int32_t runStart = 0;
    for (int32_t i = 1; i < list.count; ++i) {
        if (r[i].tag == r[i - 1].tag)
            continue;
        if ((i - runStart) % 2 == 1) {
            *result = r[i - 1].tag == 2 ? -1 : 1;
            return 0;
        }
        runStart = i;
    }
    return 0;
}
