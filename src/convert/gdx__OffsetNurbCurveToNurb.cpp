// gdx__OffsetNurbCurveToNurb - the planar offset of a NURB curve: lines and circular arcs
// exactly, any other curve by its offset control polygon, refined span by span until the
// sampled distance holds.
#include <cmath>
#include <vector>

#include "gcv_private.h"
#include "gpj.h"

namespace {
// distance * unit(N x T) into v; MTH_ZERO_VECTOR (unissued) when N x T vanishes.
int offset_vector(const double N[3], const double T[3], double distance, double v[3])
{
    // With N = (0,0,1), T = (1,0,0) and distance 2 the vector is (0,2,0); a negative distance
    // gives the opposite side.
    double c[3];
    mth_Cross(N, T, c);
    if (const int status = mth_Normalize(3, c, c))
        return status;
    mth_Scale(3, c, distance, v);
    return 0;
}

// The result's arrays sized for w's counts and its knots copied.
int shape_like(gdx_nurb_curve *r, const gdx_nurb_curve *w)
{
    double *knots = nullptr;
    double *points = nullptr;
    if (const int status =
            mda_ReallocMem(0, r, r->knots, static_cast<int32_t>(sizeof(double) * w->num_of_knots), &knots))
        return status;
    // Stored before the second reallocation, so that if that one fails the record does not keep a
    // pointer to the old block.
    r->knots = knots;
    if (const int status =
            mda_ReallocMem(0, r, r->ctrl_pts, static_cast<int32_t>(sizeof(double) * 4 * w->num_of_ctrl_pts), &points))
        return status;
    r->ctrl_pts = points;
    // The counts change after both arrays have grown, so a failure never leaves them larger than
    // the storage.
    r->num_of_knots = w->num_of_knots;
    r->num_of_ctrl_pts = w->num_of_ctrl_pts;
    std::memcpy(r->knots, w->knots, sizeof(double) * w->num_of_knots);
    return 0;
}

// Stores the point in homogeneous form: (1,2,3) with weight 2 becomes (2,4,6,2).
void set_point(double *cp, const double p[3], double w)
{
    cp[0] = w * p[0];
    cp[1] = w * p[1];
    cp[2] = w * p[2];
    cp[3] = w;
}

// Builds R's control points from W's polygon: the ends at the offset end points, each
// interior point where the offset legs meet.
int build_from_polygon(gdx_nurb_curve *R, const gdx_nurb_curve *W, const double N[3], double distance,
                       const double P0[3], const double T0[3], const double P1[3])
{
    // W gains control points from pass to pass, so R is resized on each build.
    if (const int status = shape_like(R, W))
        return status;
    const int n = W->num_of_ctrl_pts;
    const bool rational = W->rational != 0;
    auto weight = [&](int i) { return rational ? W->ctrl_pts[4 * i + 3] : 1.0; };
    set_point(R->ctrl_pts, P0, weight(0));
    set_point(R->ctrl_pts + 4 * (n - 1), P1, weight(n - 1));
    const double ptol = gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL);
    double prev_p[3], prev_d[3];
    std::memcpy(prev_p, P0, sizeof prev_p);
    // The first offset leg is the line through P0 along the start tangent.
    std::memcpy(prev_d, T0, sizeof prev_d);
    for (int i = 1; i <= n - 2; ++i) {
        double Q[3], Qn[3], D[3], v[3], p[3], x[3];
        gdx__GetNurbCtrlPoint(W, i, Q);
        gdx__GetNurbCtrlPoint(W, i + 1, Qn);
        mth_Sub(3, Qn, Q, D);
        // Two coincident neighbouring control points give a leg without direction, and the build
        // ends with that status.
        if (const int status = offset_vector(N, D, distance, v))
            return status;
        mth_Add(3, Q, v, p);
        bool met = false;
        if (W->xy_planar) {
            double xy[2];
            // For legs from (0,0) to (1,0) to (1,1), N along z and distance 0.1, the offset lines
            // y = 0.1 and x = 0.9 meet at (0.9, 0.1).
            met = mth_Intersect2DLines(2, ptol, prev_p, prev_d, p, D, nullptr, nullptr, xy) == 0;
            x[0] = xy[0];
            x[1] = xy[1];
            x[2] = 0.0;
        } else
            met = mth_LineLineClosest(6, ptol, prev_p, prev_d, p, D, nullptr, nullptr, x) == 0;
        // Parallel legs have no crossing, so the control point moved by the offset vector is
        // taken.
        if (!met)
            std::memcpy(x, p, sizeof x);
        set_point(R->ctrl_pts + 4 * i, x, weight(i));
        // The next step needs the line of this leg, so the moved point p is kept rather than the
        // crossing x.
        std::memcpy(prev_p, p, sizeof prev_p);
        std::memcpy(prev_d, D, sizeof prev_d);
    }
    return 0;
}

// The offset of a general curve by refinement of W, a copy of rec.
int refine(gdx_nurb_curve *R, const gdx_nurb_curve *rec, int model, const double N[3], double distance, double tol,
           int limit, const double P0[3], const double T0[3])
{
    const int p = rec->degree;
    double end[2][3];
    // The end point and tangent come from the original curve once, so each pass pins the same P1.
    if (const int status = gdx__EvalNurbCurve(0, rec, rec->knots[rec->num_of_ctrl_pts], 1, end))
        return status;
    double v1[3], P1[3];
    if (const int status = offset_vector(N, end[1], distance, v1))
        return status;
    mth_Add(3, end[0], v1, P1);
    if (limit <= 0)
        return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
    gdx_nurb_curve *w_raw = nullptr;
    if (const int status = gdx__CopyNurbCurveRecord(0, model, rec, &w_raw))
        return status;
    gcv__Record<gdx_nurb_curve> W(w_raw);
    // An odd number of steps per span: 3 for degrees 1 and 2, 5 for degree 3.
    const int ns = p + (p % 2) + 1;
    const double ktol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    const double proj_tol = gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL);
    const double cos_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    std::vector<int> flags_now, flags_next;
    std::vector<double> inserts;
    // Each pass rebuilds R from W, samples the spans still open, and halves those that miss the
    // tolerance by inserting knots into W. R and W share the same knots during the sampling, so
    // one walk serves both.
    for (int pass = 0;; ++pass) {
        if (const int status = build_from_polygon(R, W.get(), N, distance, P0, T0, P1))
            return status;
        flags_next.clear();
        inserts.clear();
        // The non-empty spans of W (and R) in order.
        const double *U = W->knots;
        const int last = W->num_of_ctrl_pts; // index of the domain end
        int span = 0;
        double a = U[p];
        for (int k = p + 1; k <= last; ++k) {
            // Knots within tolerance of each other count as one break, so empty spans are passed
            // over and do not use up a flag.
            if (!(U[k] > a + ktol))
                continue;
            int run_end = k;
            while (run_end + 1 <= last && U[run_end + 1] <= U[k] + ktol)
                ++run_end;
            const double b = U[run_end];
            // There are no flags on the first pass, so each span is tested. Later flags match
            // spans by position: a good span followed by a bad one leaves {-1, 1, 1}, the bad one
            // having become two.
            const int flag = span < static_cast<int>(flags_now.size()) ? flags_now[span] : 1;
            ++span;
            if (flag == -1) {
                flags_next.push_back(-1);
            } else {
                bool good = true;
                const double h = (b - a) / ns;
                // Degrees 1 and 2 skip the span's start and use two interior samples; from degree
                // 3 the start is sampled too. The span's end is left out in both cases.
                for (int s = p < 3 ? 1 : 0; s < ns && good; ++s) {
                    // Rounding in a + s * h must not carry t beyond the domain.
                    const double t = std::min(a + s * h, U[last]);
                    double S[1][3];
                    if (const int status = gdx__EvalNurbCurve(0, R, t, 0, S))
                        return status;
                    // The search for the nearest point on the original starts from its point at
                    // the same parameter, which normally lies close to the foot.
                    double F[3] = {S[0][0], S[0][1], S[0][2]};
                    double ft = t;
                    double C[1][3];
                    if (gdx__EvalNurbCurve(0, rec, t, 0, C) == 0)
                        std::memcpy(F, C[0], sizeof F);
                    gdx__ProjectPointNurbCurve(0, rec, S[0], t, 10, proj_tol, cos_tol, &ft, F);
                    // Only the size of the distance is compared, so the test does not tell which
                    // side of the curve S lies on.
                    if (std::fabs(std::fabs(distance) - mth_Distance(3, S[0], F)) > tol)
                        good = false;
                }
                if (good)
                    flags_next.push_back(-1);
                else {
                    inserts.push_back(0.5 * (a + b));
                    flags_next.push_back(1);
                    flags_next.push_back(1);
                }
            }
            a = b;
            k = run_end;
        }
        // No span asked for a knot, so R is the result, and its closed flag is set from its own
        // shape.
        if (inserts.empty())
            return gdx__SetNurbCurveClosed(0, R, tol);
        // The last argument is the highest index of the list, not its length.
        if (const int status = gdx__NurbCurveRefineKnots(0, W.get(), inserts.data(), ktol,
                                                         static_cast<int>(inserts.size()) - 1))
            return status;
        flags_now.swap(flags_next);
        // The limit counts builds: with 1, a single failed pass ends in GDX_NOCONVERGE.
        if (pass + 1 >= limit)
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
    }
}
} // namespace

// Takes one of three routes by curve type: a line is translated, an arc is scaled about its
// centre, and any other curve goes to the iterative refinement. All three start from the offset
// vector at the curve's start, whose side follows from normal x tangent and the sign of the
// distance. Tolerance and limit matter to the third route alone. The result keeps the original's
// degree, bounds and origin, but a refined curve may have more knots.
int gdx__OffsetNurbCurveToNurb(int flags, const gdx_nurb_curve *rec, int model, const double normal[3],
                               double distance, double tol, int limit, void *out)
{
    if (rec == nullptr || out == nullptr || normal == nullptr || rec->knots == nullptr || rec->ctrl_pts == nullptr ||
        rec->degree < 1 || rec->num_of_ctrl_pts <= rec->degree)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double start[2][3];
    // A zero start tangent, or one parallel to the normal, gives no offset direction and ends the
    // call here.
    if (const int status = gdx__EvalNurbCurve(0, rec, rec->knots[rec->degree], 1, start))
        return status;
    double V0[3];
    if (const int status = offset_vector(normal, start[1], distance, V0))
        return status;

    gcv__Record<void> result;
    if (const int status = gcv__NewNurbRecord(model, rec->degree, rec->num_of_ctrl_pts, result))
        return status;
    auto *R = static_cast<gdx_nurb_curve *>(result.get());
    R->periodic = rec->periodic;
    R->rational = rec->rational;
    R->planar = rec->planar;
    R->xy_planar = rec->xy_planar;
    R->bounds[0] = rec->bounds[0];
    R->bounds[1] = rec->bounds[1];
    std::memcpy(R->plane_normal, rec->plane_normal, sizeof R->plane_normal);
    // The new record was sized for the same degree and point count, so the knots fit. Refinement
    // replaces them later.
    std::memcpy(R->knots, rec->knots, sizeof(double) * rec->num_of_knots);

    if (rec->type == GDX_NURB_LINE) {
        R->type = GDX_NURB_LINE;
        R->closed = 0;
        for (int i = 0; i < rec->num_of_ctrl_pts; ++i) {
            const double *cp = rec->ctrl_pts + 4 * i;
            double *rp = R->ctrl_pts + 4 * i;
            // Control points are homogeneous, so the shift is multiplied by the weight: (2,0,0)
            // with weight 2 moved by (0,1,0) becomes (2,2,0), the point (1,1,0).
            for (int c = 0; c < 3; ++c)
                rp[c] = cp[c] + cp[3] * V0[c];
            rp[3] = cp[3];
        }
    } else if (rec->type == GDX_NURB_CIRCULAR_ARC) {
        R->type = GDX_NURB_CIRCULAR_ARC;
        R->closed = rec->closed;
        // The circle fit reads R, so its knots, plane, closed flag and control points must be in
        // place first.
        std::memcpy(R->ctrl_pts, rec->ctrl_pts, sizeof(double) * 4 * rec->num_of_ctrl_pts);
        double centre[3];
        double radius = 0.0;
        if (const int status = gdx__NurbCurveCircleFit(0, R, centre, &radius))
            return status;
        double to_centre[3];
        mth_Sub(3, centre, start[0], to_centre);
        // An offset pointing at the centre shrinks the arc, otherwise it grows: radius 5 and
        // distance 2 give factors 0.6 and 1.4.
        const double factor = mth_Dot(3, to_centre, V0) > 0.0 ? 1.0 - std::fabs(distance) / radius
                                                               : 1.0 + std::fabs(distance) / radius;
        // Towards the centre by the radius or more the arc would collapse or turn inside out.
        if (!(factor > 0.0))
            return mpm_IssueMessage(0, GDX_DEGNURBCURVE, MPM_ERROR);
        gdx__ScaleNurbCurveAbout(0, R, factor, centre);
    } else {
        R->type = GDX_NURB_PLANAR_OFFSET;
        double P0[3];
        mth_Add(3, start[0], V0, P0);
        if (const int status = refine(R, rec, model, normal, distance, tol, limit, P0, start[1]))
            return status;
    }
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
