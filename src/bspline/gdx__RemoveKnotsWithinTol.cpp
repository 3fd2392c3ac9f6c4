// gdx__RemoveKnotsWithinTol - data reduction: removes knots of a fitted curve while the
// accumulated error of every data point stays within a tolerance.
#include <cfloat>
#include <cmath>

#include "bsp_private.h"

namespace {

// Repeatedly takes the interior knot value with the smallest removal error, adds the error this
// would cause to the data points it affects, and removes one occurrence if they all stay within
// tol. The table holds an entry per candidate value and ranges holds a pair of data indices per
// control point. Both are indexed against the current curve, so each removal must shift and partly
// recompute them before the next pick. params must not decrease.
template <class T>
using HeapArray = std::unique_ptr<T[], bsp__FreeDeleter>;

template <class T>
T *HeapNew(std::size_t n)
{
    if (n == 0)
        n = 1;
    // Keeps the byte count within a 32-bit signed int and the product from overflowing.
    if (n > 0x7fffffff / sizeof(T))
        return nullptr;
    return static_cast<T *>(gdx__HeapAlloc(sizeof(T) * n));
}

// The data range of control point i: the first data index with params >= U[i] and the
// last with params <= U[i + p + 1], searched on from lo and hi.
void Range(const double *U, int p, int i, const double *t, int count, int &lo, int &hi)
{
    // lo and hi only move forward, because the support bounds do not decrease from one control
    // point to the next.
    while (lo < count && t[lo] < U[i])
        ++lo;
    // When lo has jumped past hi, hi restarts just before lo, so an empty range shows as hi < lo.
    if (hi < lo - 1)
        hi = lo - 1;
    while (hi + 1 < count && t[hi + 1] <= U[i + p + 1])
        ++hi;
}

// The entry of the value whose last occurrence is at index last, recomputed.
int Recompute(const gdx_nurb_curve *curve, int last, gdx_KnotRemovalError *entry)
{
    int cnt = 0;
    // Passing the same index as both limits confines the call to one value.
    return gdx__KnotRemovalErrors(0, curve, last, last, entry, &cnt);
}

} // namespace

int gdx__RemoveKnotsWithinTol(int /*flags*/, gdx_nurb_curve *curve, const double *params, double *errors, int count,
                              double tol)
{
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    const int p = curve->degree;
    if (curve->num_of_knots == 2 * (p + 1))
        return 0;
    if (count < 1 || params == nullptr || errors == nullptr)
        return GDX_BADDATA;
    const int n0 = curve->num_of_ctrl_pts;
    HeapArray<gdx_KnotRemovalError> table(HeapNew<gdx_KnotRemovalError>(static_cast<std::size_t>(n0)));
    HeapArray<int> ranges(HeapNew<int>(2 * static_cast<std::size_t>(n0)));
    HeapArray<double> ne(HeapNew<double>(static_cast<std::size_t>(count)));
    if (!table || !ranges || !ne)
        return bsp__NoMemory();

    const double *U = curve->knots;
    // Entries are keyed by a value's last occurrence, so the scan starts at the end of the first
    // interior run.
    int firstRun = p + 1;
    while (firstRun + 1 < curve->num_of_knots && U[firstRun + 1] == U[firstRun])
        ++firstRun;
    int entries = 0;
    if (int rc = gdx__KnotRemovalErrors(0, curve, firstRun, n0 - 1, table.get(), &entries))
        return rc;
    {
        int lo = 0, hi = -1;
        for (int i = 0; i < n0; ++i) {
            Range(U, p, i, params, count, lo, hi);
            // A control point with no data in its support ends the call.
            if (hi < lo)
                return GDX_BADDATA;
            ranges[2 * i] = lo;
            ranges[2 * i + 1] = hi;
        }
    }

    while (entries > 0) {
        U = curve->knots;
        int sel = 0;
        for (int e = 1; e < entries; ++e)
            if (table[e].error < table[sel].error)
                sel = e;
        const double Br = table[sel].error;
        // If even the smallest error is DBL_MAX, every remaining value has been ruled out.
        if (Br == DBL_MAX)
            return 0;
        const int r = table[sel].last_index, s = table[sel].multiplicity;
        int a = 0;
        double g = Br;
        // The error is spread by one basis function, a. For p = 3, s = 1, r = 6 the sum is even
        // and a = 4 with the full Br; for s = 2, r = 7 it is odd, a = 5, and Br is scaled by 1 -
        // alpha.
        if ((p + s) % 2 == 0) {
            a = r - (p + s) / 2;
        } else {
            a = r - (p + s + 1) / 2 + 1;
            const double alpha = (U[r] - U[a]) / (U[a + p + 1] - U[a]);
            g = (1.0 - alpha) * Br;
        }
        // Function a vanishes outside its support, so other data points keep their errors. The
        // sums stay in ne until the removal succeeds.
        const int lo = ranges[2 * a], hi = ranges[2 * a + 1];
        bool within = true;
        for (int i = lo; i <= hi && within; ++i) {
            ne[i] = g * gdx__OneBasisFunc(p, curve->num_of_knots - 1, U, a, params[i]) + errors[i];
            within = ne[i] <= tol;
        }
        if (!within) {
            // The mark is lasting: the updates below skip entries at DBL_MAX, so a refused value
            // is not tried again.
            table[sel].error = DBL_MAX;
            continue;
        }
        int removed = 0;
        // The tolerance is huge because the decision was already made against the data points.
        if (int rc = gdx__RemoveNurbCurveKnot(0, curve, table[sel].value, 1, std::sqrt(1.7976931348623156e306),
                                              &removed))
            return rc;
        if (removed != 1) { // refused after all: the bookkeeping must not move
            table[sel].error = DBL_MAX;
            continue;
        }
        for (int i = lo; i <= hi; ++i)
            errors[i] = ne[i];
        const int n = curve->num_of_ctrl_pts;
        // With p + 1 control points no interior knot is left.
        if (n - 1 == p)
            return 0;
        U = curve->knots;

        // Data ranges: the control points after the changed ones move down by one, the
        // changed ones are searched again.
        const int c0 = std::max(0, r - p - 1), c1 = std::min(r - s, n - 1);
        // The old net had n + 1 pairs. With n = 9 and c1 = 5, pairs 7 to 9 move to 6 to 8.
        std::memmove(&ranges[2 * (c1 + 1)], &ranges[2 * (c1 + 2)], sizeof(int) * 2 * static_cast<std::size_t>(n - c1 - 1));
        {
            // The search resumes from the unchanged pair before c0, or from the start of the data.
            int rlo = c0 > 0 ? ranges[2 * (c0 - 1)] : 0, rhi = c0 > 0 ? ranges[2 * (c0 - 1) + 1] : -1;
            for (int i = c0; i <= c1; ++i) {
                Range(U, p, i, params, count, rlo, rhi);
                if (rhi < rlo)
                    return GDX_BADDATA;
                ranges[2 * i] = rlo;
                ranges[2 * i + 1] = rhi;
            }
        }

        // The table around the removed value.
        for (int e = std::max(0, sel - p); e < sel; ++e)
            if (table[e].last_index > r - p - 1 && table[e].error < DBL_MAX)
                if (int rc = Recompute(curve, table[e].last_index, &table[e]))
                    return rc;
        int out = sel;
        // A repeated value still has s - 1 occurrences, now ending at r - 1, and keeps its slot; a
        // single one gives its slot to the next entry.
        if (s > 1) {
            if (int rc = Recompute(curve, r - 1, &table[sel]))
                return rc;
            out = sel + 1;
        }
        for (int e = sel + 1; e < entries; ++e) {
            gdx_KnotRemovalError entry = table[e];
            // One knot fewer shifts every later index, including those of refused entries.
            entry.last_index -= 1;
            // Only entries near the removed knot are recomputed; the others keep their error.
            if (e <= sel + p && entry.error < DBL_MAX && entry.last_index <= r + p - s)
                if (int rc = Recompute(curve, entry.last_index, &entry))
                    return rc;
            table[out++] = entry;
        }
        entries = out;
    }
    return 0;
}
