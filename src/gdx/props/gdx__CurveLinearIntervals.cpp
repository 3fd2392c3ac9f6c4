// gdx__CurveLinearIntervals - the straight intervals of a curve in its own parameter,
// from its data: degree-1 curves whole, NURB spans with straight control points, spline
// segments with parallel derivatives, composites member by member.
#include <array>
#include <vector>

#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
using Interval = std::array<double, 2>;

// Opens and closes intervals while spans are visited in order.
struct Collector {
    // The last interval has a provisional end for as long as open is set.
    std::vector<Interval> out;
    bool open = false;
    // Successive straight spans share one interval: Straight(0), Straight(1), Curved(2) gives [0,
    // 2]. A corner between two straight spans therefore does not split it.
    void Straight(double at)
    {
        if (!open) {
            out.push_back({at, at});
            open = true;
        }
    }
    // Closes the interval at the start of the curved span. It does nothing when none is open, so
    // callers can also use it to finish the last interval.
    void Curved(double at)
    {
        if (open) {
            out.back()[1] = at;
            open = false;
        }
    }
};

// A span is straight when its control points are collinear, as the curve over a span stays in the
// line that holds them.
int NurbIntervals(const gdx_nurb_curve *rec, std::vector<Interval> &out)
{
    const int n = rec->num_of_ctrl_pts, p = rec->degree, nk = rec->num_of_knots;
    // The knot count is checked against n + p + 1 because the loop reads knots and control points
    // by index.
    if (n < 1 || p < 0 || rec->knots == nullptr || rec->ctrl_pts == nullptr || nk < n + p + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *K = rec->knots;
    // Spans are visited up to the end of the bounds or the last knot, whichever comes first.
    const double e = rec->bounds[1] < K[nk - 1] ? rec->bounds[1] : K[nk - 1];
    const int dim = rec->xy_planar ? 2 : 3;
    const double ptol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), atol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    Collector c;
    std::vector<double> pts(3 * static_cast<std::size_t>(p + 1));
    for (int k = gdx__FindKnotSpan(0, K, nk, p + 1, rec->bounds[0]); k + 1 < nk && K[k] < e; ++k) {
        // Repeated knots make spans of zero length, which hold no part of the curve.
        if (!(K[k] < K[k + 1]))
            continue;
        // Span k is shaped by control points k - p to k, for example 2 to 5 for a cubic at k = 5.
        // Both ends must lie in the array.
        if (k - p < 0 || k >= n)
            break;
        for (int i = 0; i <= p; ++i) {
            double x[3];
            gdx__Dehomog(rec->ctrl_pts + 4 * (k - p + i), x);
            // Points are packed with dim values each, the spacing that the linearity test is told
            // to expect.
            std::memcpy(&pts[dim * i], x, dim * sizeof(double));
        }
        // The first span may begin before the bounds, so the start of the interval is clipped to
        // them.
        if (mth_IsPolylineLinear(pts.data(), p + 1, dim, ptol, atol))
            c.Straight(K[k] > rec->bounds[0] ? K[k] : rec->bounds[0]);
        else
            c.Curved(K[k]);
    }
    c.Curved(e);
    out = std::move(c.out);
    return 0;
}

// A polynomial segment is fixed by its derivatives at one parameter, so it is straight when those
// of order 1 up to the degree are parallel at its start.
int SplineIntervals(const gdx_spline_curve *rec, std::vector<Interval> &out)
{
    if (rec->nsegs < 1 || rec->t == nullptr || rec->degree < 0 || rec->degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int dim = rec->xy_planar ? 2 : 3;
    const double atol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    Collector c;
    // Sized for the largest degree that the check above lets through.
    double d[GDX_MAX_DEG + 1][3];
    for (int s = 0; s < rec->nsegs; ++s) {
        if (int status = gdx__EvalSplineCurveAt(0, rec, rec->t[s], rec->degree, d))
            return status;
        bool straight = true;
        bool have_first = false;
        double first[3] = {0.0, 0.0, 0.0};
        for (int k = 1; k <= rec->degree && straight; ++k) {
            double u[3] = {0.0, 0.0, 0.0};
            // A vanishing derivative has no direction and cannot bend the segment, so it is
            // skipped. If all vanish, the segment counts as straight.
            if (mth_Normalize(dim, d[k], u) != 0)
                continue; // shorter than 1e-13
            if (!have_first) {
                std::memcpy(first, u, sizeof u);
                // The absolute value lets opposite directions count as parallel: (1, 0, 0) and
                // (-2, 0, 0) give 1 and pass, while (1, 0, 0) and (0, 1, 0) give 0 and the segment
                // is curved.
                have_first = true;
            } else
                straight = 1.0 - std::fabs(mth_Dot(dim, first, u)) <= atol;
        }
        if (straight)
            c.Straight(rec->t[s]);
        else
            c.Curved(rec->t[s]);
    }
    // The array t holds nsegs + 1 values, the last being the end of the final segment.
    c.Curved(rec->t[rec->nsegs]);
    out = std::move(c.out);
    return 0;
}

// Declared ahead because composites and offsets call it for the curves they are built on, which
// may be composites or offsets again.
int Intervals(db_ptr curve, std::vector<Interval> &out);

// The members' intervals laid into the composite's parameter as the evaluation places
// the members.
int CompIntervals(const gdx_comp_curve *rec, std::vector<Interval> &out)
{
    gdx_CurveRange whole;
    if (int status = gdx__CompCurveRange(0, rec, whole))
        return status;
    double x = 0.0;
    for (int i = 0; i < rec->num_of_curves; ++i) {
        std::vector<Interval> member;
        if (int status = Intervals(rec->curves[i], member))
            return status;
        gdx_CurveRange m;
        if (int status = gdx_GetCurveRange(0, rec->curves[i], m))
            return status;
        // Without a sense array all members run forward.
        const bool reversed = rec->sense != nullptr && rec->sense[i] != 1;
        // A reversed member is mirrored and walked from its last interval, which keeps the output
        // ascending. With a range [0, 4] and x = 10, the interval [0, 1] becomes [13, 14].
        if (reversed)
            for (auto it = member.rbegin(); it != member.rend(); ++it)
                out.push_back({x + (m[1] - (*it)[1]), x + (m[1] - (*it)[0])});
        else
            for (const Interval &v : member)
                out.push_back({x + (v[0] - m[0]), x + (v[1] - m[0])});
        x += rec->parm_range != nullptr ? rec->parm_range[i] : m[1] - m[0];
    }
    // Summed lengths carry rounding errors. Ends within the tolerance are made exactly equal,
    // since gdx__ClassifyCurveIntervals compares them exactly and would otherwise create sliver
    // pieces.
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    if (!out.empty() && std::fabs(out.back()[1] - whole[1]) <= zero)
        out.back()[1] = whole[1];
    // Neighbours that nearly touch meet at their mean but remain separate intervals.
    for (std::size_t k = 0; k + 1 < out.size(); ++k)
        if (std::fabs(out[k][1] - out[k + 1][0]) <= zero)
            out[k][1] = out[k + 1][0] = 0.5 * (out[k][1] + out[k + 1][0]);
    return 0;
}

// A single curve gives one interval over its range. A composite gives one per member, so that the
// joints stay visible as interval ends.
int DegreeOneIntervals(const void *record, const gdx_CurveRange range, std::vector<Interval> &out)
{
    if (gdx_RecordType(record) != GDX_COMP_CURVE) {
        out.push_back({range[0], range[1]});
        return 0;
    }
    const auto *rec = static_cast<const gdx_comp_curve *>(record);
    double x = 0.0;
    for (int i = 0; i < rec->num_of_curves; ++i) {
        gdx_CurveRange m;
        if (int status = gdx_GetCurveRange(0, rec->curves[i], m))
            return status;
        const double length = rec->parm_range != nullptr ? rec->parm_range[i] : m[1] - m[0];
        out.push_back({x, x + length});
        x += length;
    }
    // The last end is set to the range's own end, which the summed lengths may miss by rounding.
    if (!out.empty())
        out.back()[1] = range[1];
    return 0;
}

// The order of the tests matters: conics and arcs leave at once, an empty range has no intervals,
// and degree 1 is settled before the type is considered. Finding no intervals is a success, not an
// error.
int IntervalsOfRecord(const void *record, db_ptr curve, std::vector<Interval> &out)
{
    const int type = gdx_RecordType(record);
    if (type == GDX_CONIC || type == GDX_ARC)
        return 0;
    gdx_CurveRange range;
    if (int status = gdx__CurveRangeByType(0, record, range))
        return status;
    if (range[0] == range[1])
        return 0;
    int degree = 0;
    if (int status = gdx_GetCurveDegree(0, curve, &degree))
        return status;
    if (degree == 1)
        return DegreeOneIntervals(record, range, out);
    switch (type) {
    case GDX_TRIM_CURVE:
        return 0;
    case GDX_OFFSET_CURVE: {
        // The base's intervals, kept to the part of its parameter that the offset uses.
        const auto *rec = static_cast<const gdx_offset_curve *>(record);
        std::vector<Interval> base;
        if (int status = Intervals(rec->curve, base))
            return status;
        // Each interval is clipped to [t0, t1] and dropped if nothing remains. With t0 = 2 and t1
        // = 4, [0, 5] becomes [2, 4] and [5, 6] disappears.
        for (const Interval &v : base) {
            const double a = v[0] > rec->t0 ? v[0] : rec->t0;
            const double b = v[1] < rec->t1 ? v[1] : rec->t1;
            if (a < b)
                out.push_back({a, b});
        }
        return 0;
    }
    case GDX_NURB_CURVE:
        return NurbIntervals(static_cast<const gdx_nurb_curve *>(record), out);
    case GDX_SPLINE_CURVE:
        return SplineIntervals(static_cast<const gdx_spline_curve *>(record), out);
    case GDX_COMP_CURVE:
        return CompIntervals(static_cast<const gdx_comp_curve *>(record), out);
    default:
        return 0;
    }
}

// The record stays locked while its intervals are found, so a composite is still locked while its
// members are visited.
int Intervals(db_ptr curve, std::vector<Interval> &out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    const int status = IntervalsOfRecord(record, curve, out);
    return lock.Release(status, 0, "gdx__CurveLinearIntervals", __LINE__);
}
} // namespace

int gdx__CurveLinearIntervals(int, db_ptr curve, double (**intervals)[2], int *count)
{
    *intervals = nullptr;
    *count = 0;
    std::vector<Interval> found;
    if (int status = Intervals(curve, found))
        return status;
    // A curve without straight intervals returns success with a null array and a zero count.
    if (found.empty())
        return 0;
    // The caller takes over this array and has to free it.
    auto *out = static_cast<double(*)[2]>(std::malloc(sizeof(double[2]) * found.size()));
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (std::size_t k = 0; k < found.size(); ++k) {
        out[k][0] = found[k][0];
        out[k][1] = found[k][1];
    }
    *intervals = out;
    *count = static_cast<int>(found.size());
    return 0;
}
