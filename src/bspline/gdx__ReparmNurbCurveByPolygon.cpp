// gdx__ReparmNurbCurveByPolygon - gives each position-continuous segment of a clamped
// NURB curve a parameter length proportional to the length of its control polygon.
#include <cmath>

#include "bsp_private.h"
#include "mth.h"

namespace {

// One segment between break runs (knot runs of multiplicity >= p).
struct Segment {
    int run_first;   // index of the first knot of the run that opens the segment
    int run_mult;    // its multiplicity
    double start;    // knot value at the segment start
    int first_point; // first and last control point of the segment
    int last_point;
    int close_first; // index of the first knot of the run that closes it
    double length;   // length of its control polygon
};

} // namespace

int gdx__ReparmNurbCurveByPolygon(int, gdx_nurb_curve *curve, int *changed)
{
    *changed = 0;
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    const int p = curve->degree;
    const int nk = curve->num_of_knots;
    const int last = nk - 1;
    double *U = curve->knots;
    if (U[p] != U[0] || U[last - p] != U[last])
        return 0;

    // The segments: every run of equal knots from index p + 1 on with multiplicity >= p
    // closes one; the end run closes the last.
    gdx__Scratch<Segment> seg;
    if (int rc = seg.Alloc(static_cast<std::size_t>(nk)))
        return rc;
    int ns = 0;
    int open_first = 0, open_mult = p + 1;
    for (int i = p + 1; i < nk;) {
        int j = i;
        while (j + 1 < nk && U[j + 1] == U[i])
            ++j;
        const int mult = j - i + 1;
        if (mult >= p || j == last) {
            Segment &s = seg[ns++];
            s.run_first = open_first;
            s.run_mult = open_mult;
            s.start = U[open_first];
            s.first_point = ns == 1 ? 0 : open_first + open_mult - p - 1;
            s.last_point = i - 1;
            s.close_first = i;
            s.length = 0.0;
            open_first = i;
            open_mult = mult;
        }
        i = j + 1;
    }
    if (ns < 2)
        return 0;

    double L = 0.0;
    for (int r = 0; r < ns; ++r) {
        Segment &s = seg[r];
        double a[3], b[3];
        gdx__GetNurbCtrlPoint(curve, s.first_point, a);
        for (int i = s.first_point + 1; i <= s.last_point; ++i) {
            gdx__GetNurbCtrlPoint(curve, i, b);
            s.length += mth_Distance(3, a, b);
            a[0] = b[0];
            a[1] = b[1];
            a[2] = b[2];
        }
        L += s.length;
    }
    // A polygon without length gives no proportions: the curve is left as it is.
    if (!(L > 0.0) || !std::isfinite(L))
        return 0;

    // The new lengths; a segment below KNOT_TOL gets 0.97 KNOT_TOL, taken from the longest
    // so that the segments still fill the range.
    const double R = U[last] - U[0];
    const double knot_tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    gdx__Scratch<double> w;
    if (int rc = w.Alloc(static_cast<std::size_t>(ns)))
        return rc;
    double lifted = 0.0;
    int longest = 0;
    for (int r = 0; r < ns; ++r) {
        w[r] = seg[r].length / L * R;
        if (w[r] < knot_tol) {
            lifted += 0.97 * knot_tol - w[r];
            w[r] = 0.97 * knot_tol;
        } else if (w[r] > w[longest]) {
            longest = r;
        }
    }
    if (w[longest] - lifted <= knot_tol)
        return 0;
    w[longest] -= lifted;

    // The segments in order, from the old values: the opening run already holds the new
    // start; interior knots and bounds inside the segment are mapped affinely; the closing
    // run takes the new end, except the end run of the last segment, which stays.
    gdx__Scratch<double> old;
    if (int rc = old.Alloc(static_cast<std::size_t>(nk)))
        return rc;
    std::memcpy(old.get(), U, sizeof(double) * static_cast<std::size_t>(nk));
    const double old_b0 = curve->bounds[0], old_b1 = curve->bounds[1];
    for (int r = 0; r < ns; ++r) {
        const Segment &s = seg[r];
        const bool final = r == ns - 1;
        const int close_first = s.close_first;
        const double o0 = s.start;
        const double o1 = old[close_first];
        const double n0 = U[s.run_first];
        const double n1 = final ? old[last] : n0 + w[r];
        auto map = [&](double x) { return n0 + (x - o0) / (o1 - o0) * (n1 - n0); };
        for (int i = s.run_first + s.run_mult; i < close_first; ++i)
            U[i] = map(old[i]);
        const double olds[2] = {old_b0, old_b1};
        for (int b = 0; b < 2; ++b) {
            if (olds[b] > o0 && olds[b] < o1)
                curve->bounds[b] = map(olds[b]);
            else if (olds[b] == o1 && !final)
                curve->bounds[b] = n1;
        }
        if (!final) {
            for (int i = close_first; i < close_first + seg[r + 1].run_mult; ++i)
                U[i] = n1;
        }
    }
    *changed = 1;
    return 0;
}
