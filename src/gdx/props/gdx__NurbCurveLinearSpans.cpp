// gdx__NurbCurveLinearSpans - the straight stretches of a NURB curve's knot domain: runs
// of knot spans whose control points lie on a line in order.
#include <vector>

#include "gdx_props_private.h"

namespace {
// Tests the control points of each non-empty knot span for lying on a line, then joins
// neighbouring straight spans. A span's curve depends on its p + 1 control points alone, so their
// straightness carries over to it. The result is a malloc array of start and end parameters, or
// null with count 0.
struct Span {
    double start, end;
    int first, last; // control point indices
};
} // namespace

int gdx__NurbCurveLinearSpans(int, const gdx_nurb_curve *rec, double (**spans)[2], int *count)
{
    *spans = nullptr;
    *count = 0;
    const int n = rec->num_of_ctrl_pts;
    const int p = rec->degree;
    if (n < 1 || p < 0 || rec->knots == nullptr || rec->ctrl_pts == nullptr || rec->num_of_knots < n + p + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *K = rec->knots;
    std::vector<double> E(3 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double *h = rec->ctrl_pts + 4 * i;
        // Control points are stored four doubles apart in both cases; without weights the fourth
        // is ignored.
        if (rec->rational)
            gdx__Dehomog(h, &E[3 * i]);
        else
            std::memcpy(&E[3 * i], h, 3 * sizeof(double));
    }
    const double ptol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double atol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    auto straight = [&](int first, int last) {
        return mth_IsPolylineLinear(&E[3 * first], last - first + 1, 3, ptol, atol) != 0;
    };
    std::vector<Span> found;
    for (int i = p + 1; i <= n; ++i) {
        // Repeated knots enclose no curve. For p = 3 the first span tested is K[3] to K[4], with
        // points 0 to 3.
        if (!(K[i - 1] < K[i]))
            continue;
        if (straight(i - p - 1, i - 1))
            found.push_back({K[i - 1], K[i], i - p - 1, i - 1});
    }
    // Neighbours that meet are merged while the joined control points stay straight.
    std::vector<Span> merged;
    for (const Span &s : found) {
        // The whole joined range is tested again, since two straight spans may meet at a corner;
        // such spans stay separate.
        if (!merged.empty() && merged.back().end == s.start && straight(merged.back().first, s.last)) {
            merged.back().end = s.end;
            merged.back().last = s.last;
        } else
            merged.push_back(s);
    }
    if (merged.empty())
        return 0;
    auto *out = static_cast<double(*)[2]>(std::malloc(sizeof(double[2]) * merged.size()));
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (std::size_t k = 0; k < merged.size(); ++k) {
        out[k][0] = merged[k].start;
        out[k][1] = merged[k].end;
    }
    *spans = out;
    *count = static_cast<int>(merged.size());
    return 0;
}
