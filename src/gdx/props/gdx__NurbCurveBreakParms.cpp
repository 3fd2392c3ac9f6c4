// gdx__NurbCurveBreakParms - the break parameters of a NURB curve: knots where the tangent
// direction jumps, reverses or vanishes, and the ends of its straight stretches.
#include <vector>

#include "bsp.h"
#include "gdx_props_private.h"

namespace {
// Collects break parameters in two passes over one working curve, which is the record itself or a
// sub-curve cut to its bounds. Breaks compares the tangents on both sides of interior knots, with
// coincident control points deciding where a tangent vanishes. The ends of straight spans are then
// added, and the union is sorted and handed to the caller as a malloc list.
struct Run {
    int first, length;
};

// The working curve over the record's bounds: the record itself when its bounds are its
// knot domain; otherwise the sub-curve over them.
int WorkingCurve(const gdx_nurb_curve *rec, double tol, const gdx_nurb_curve **work, void **owned)
{
    *work = rec;
    *owned = nullptr;
    const int p = rec->degree, n = rec->num_of_ctrl_pts;
    // The domain runs from knots[p] to knots[n]. The comparison is exact, so bounds that differ
    // even slightly lead to an extraction.
    if (rec->knots[p] == rec->bounds[0] && rec->knots[n] == rec->bounds[1])
        return 0;
    void *sub = nullptr;
    if (int status = gdx_ExtractNurbSubCurve(0, mda_PtrModel(rec->header.self), rec, rec->bounds[0], rec->bounds[1],
                                             tol, &sub))
        return status;
    *owned = sub;
    *work = static_cast<const gdx_nurb_curve *>(sub);
    return 0;
}

// Owns the extracted sub-curve on every return path. It holds null when the caller's record serves
// as the working curve, so that record is not freed.
struct FreeRecord {
    void *record;
    ~FreeRecord()
    {
        if (record)
            mda_FreeMem(0, record);
    }
};

int Breaks(const gdx_nurb_curve *c, double tol, std::vector<double> &out)
{
    const int n = c->num_of_ctrl_pts, p = c->degree;
    const double *K = c->knots;
    std::vector<double> P(3 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        gdx__Dehomog(c->ctrl_pts + 4 * i, &P[3 * i]);
    const double tol_sq = tol * tol;
    auto coincide = [&](int i, int j) { return mth_DistanceSq(3, &P[3 * i], &P[3 * j]) <= tol_sq; };

    // Past the leading run of coincident points.
    int s = 1;
    while (s < n && coincide(s, s - 1))
        ++s;
    // With at most one point behind the leading run there is no interior place to turn.
    if (s >= n - 1)
        return 0;
    // Interior runs; one that reaches the last point is not recorded.
    std::vector<Run> runs;
    int longest = 1;
    for (int i = s; i < n - 1;) {
        int r = 1;
        while (i + r < n && coincide(i + r - 1, i + r))
            ++r;
        if (i + r - 1 >= n - 1)
            break;
        if (r >= 2) {
            runs.push_back({i, r});
            if (r > longest)
                longest = r;
        }
        i += r;
    }
    const double knot_tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double angle = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    for (int j = p + 1; j < n;) {
        int m = 1;
        // Knots are grouped by their distance from the first of the group, so a chain of close
        // knots cannot stretch a group beyond knot_tol.
        while (j + m <= n - 1 && K[j + m] - K[j] <= knot_tol)
            ++m;
        const int candidate = j;
        j += m;
        // At a knot of multiplicity m below p the tangent depends on p - m + 1 neighbouring
        // control points, and vanishes if they coincide. A cubic without runs is therefore tested
        // from m = 3, one with a run of two from m = 2.
        if (m < p - longest + 1)
            continue;
        const double k = K[candidate];
        double left[2][3], right[2][3];
        if (int status = gdx__EvalNurbCurve(GDX_LEFT_U, c, k, 1, left))
            return status;
        if (int status = gdx__EvalNurbCurve(0, c, k, 1, right))
            return status;
        double a[3], b[3];
        std::memcpy(a, left[1], sizeof a);
        std::memcpy(b, right[1], sizeof b);
        if (mth_Length(3, a) <= tol || mth_Length(3, b) <= tol) {
            // A vanishing one-sided tangent: the control-polygon legs around the run of
            // coincident points there decide.
            for (const Run &run : runs)
                if (candidate - p - 1 <= run.first && run.first < candidate) {
                    // Both neighbours exist: runs start at index 1 or later and end before the
                    // last point.
                    mth_Sub(3, &P[3 * run.first], &P[3 * (run.first - 1)], a);
                    mth_Sub(3, &P[3 * (run.first + run.length)], &P[3 * run.first], b);
                    break;
                }
        }
        const double la = mth_Length(3, a), lb = mth_Length(3, b);
        // A side without length has no direction; it counts as a break and is kept out of the
        // divisions below.
        bool is_break = la <= zero || lb <= zero;
        if (!is_break) {
            mth_Scale(3, a, 1.0 / la, a);
            mth_Scale(3, b, 1.0 / lb, b);
            double x[3];
            mth_Cross(b, a, x);
            // For unit vectors the first term is the squared sine of the turn. It is 0 for a full
            // reversal too, which the dot product of -1 catches.
            is_break = mth_Dot(3, x, x) > angle || mth_Dot(3, b, a) <= zero;
        }
        if (is_break)
            out.push_back(k);
    }
    return 0;
}
} // namespace

int gdx__NurbCurveBreakParms(int, const gdx_nurb_curve *rec, double tol, double **parms, int *count)
{
    *parms = nullptr;
    *count = 0;
    if (rec == nullptr || rec->knots == nullptr || rec->ctrl_pts == nullptr || rec->num_of_ctrl_pts < 1 ||
        rec->degree < 0 || rec->num_of_knots < rec->num_of_ctrl_pts + rec->degree + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const gdx_nurb_curve *c = nullptr;
    void *owned = nullptr;
    if (int status = WorkingCurve(rec, tol, &c, &owned))
        return status;
    FreeRecord free_owned{owned};
    std::vector<double> values;
    if (int status = Breaks(c, tol, values))
        return status;
    double(*spans)[2] = nullptr;
    int num_spans = 0;
    if (int status = gdx__NurbCurveLinearSpans(0, c, &spans, &num_spans))
        return status;
    gdx__MallocGuard free_spans(spans);
    // The breaks with the ends of the straight spans, inside the domain, ascending.
    const double lo = c->knots[c->degree], hi = c->knots[c->num_of_ctrl_pts];
    for (int k = 0; k < num_spans; ++k)
        for (double v : spans[k])
            if (v != lo && v != hi)
                values.push_back(v);
    int n = static_cast<int>(values.size());
    // A knot can be both a break and the end of a straight span; n shrinks to the number of
    // different values.
    gdx__SortUnique(values.data(), &n);
    return gdx__HandBackList(values.data(), n, parms, count);
}
