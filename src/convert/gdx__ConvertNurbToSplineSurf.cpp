// gdx__ConvertNurbToSplineSurf - the spline surface of the polynomial patches of a NURB
// surface.
#include <vector>

#include "bsp.h"
#include "gcv_private.h"

namespace {
// The loops below index knots and control points from these counts, and the power arrays hold
// GDX_MAX_DEG + 1 entries, so the limits must hold first. For example, degree 3 with 4 control
// points needs order 4 and 8 knots.
int NurbSurfConsistent(const gdx_nurb_surf *rec)
{
    return rec != nullptr && rec->u_degree >= 1 && rec->v_degree >= 1 && rec->u_degree <= GDX_MAX_DEG &&
           rec->v_degree <= GDX_MAX_DEG && rec->u_order == rec->u_degree + 1 && rec->v_order == rec->v_degree + 1 &&
           rec->num_of_u_ctrl_pts >= rec->u_order && rec->num_of_v_ctrl_pts >= rec->v_order &&
           rec->num_of_u_knots == rec->num_of_u_ctrl_pts + rec->u_order &&
           rec->num_of_v_knots == rec->num_of_v_ctrl_pts + rec->v_order && rec->u_knots != nullptr &&
           rec->v_knots != nullptr && rec->ctrl_pts != nullptr;
}

// The comparison is exact: equal weights other than 1 are rejected too. Passing it means the
// stored coordinates are the plain ones, with no weight to divide out.
int PolynomialNet(const gdx_nurb_surf *rec)
{
    for (int j = 0; j < rec->num_of_v_ctrl_pts; ++j)
        for (int i = 0; i < rec->num_of_u_ctrl_pts; ++i)
            if (rec->ctrl_pts[j][4 * i + 3] != 1.0)
                return 0;
    return 1;
}

// The size n is the degree plus one. On failure the row pointer stays null and the reason is in
// status, which the caller must test before using the matrix.
gcv__Matrix BezierToPower(int n, int *status)
{
    double **rows = nullptr;
    *status = gdx__BasisConvMatrix(GDX_BEZIER_TO_POWER, n, &rows);
    return gcv__Matrix(rows);
}
} // namespace

// Reduces a private copy of the surface to Bezier patches by knot insertion, then turns each patch
// into power coefficients and stores them with the breakpoints. The input record is only read,
// since the insertions change the net and the knots.
int gdx__ConvertNurbToSplineSurf(int flags, int model, const gdx_nurb_surf *rec, double tol, void *out)
{
    if (!NurbSurfConsistent(rec) || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!PolynomialNet(rec))
        return mpm_IssueMessage(0, GDX_NORAT, MPM_ERROR);

    // The working copy: the active range over the unit square, or the whole surface.
    gcv__Record<void> work;
    const double *U = rec->u_knots, *V = rec->v_knots;
    int status = 0;
    if (rec->u_bounds[0] != U[0] || rec->u_bounds[1] != U[rec->num_of_u_knots - 1] || rec->v_bounds[0] != V[0] ||
        rec->v_bounds[1] != V[rec->num_of_v_knots - 1]) {
        void *piece = nullptr;
        if ((status = gdx__ExtractNurbSurfRange(0, rec, rec->u_bounds[0], rec->u_bounds[1], rec->v_bounds[0],
                                                rec->v_bounds[1], tol, model, &piece)))
            return status;
        work.reset(piece);
        // An extracted range therefore gets breakpoints from 0 to 1, while a surface used whole
        // keeps its own knot values.
        if ((status = gdx__ReparmNurbSurfKnots(0, static_cast<gdx_nurb_surf *>(piece), 0.0, 1.0, 0.0, 1.0)))
            return status;
    } else {
        void *copy = nullptr;
        if ((status = mda_CopyEntityMem(0, model, rec, &copy)))
            return status;
        work.reset(copy);
    }
    auto *w = static_cast<gdx_nurb_surf *>(work.get());
    std::vector<double> ub, vb;
    // The callbacks read the arrays and counts from w at each call, because inserting a knot
    // changes them.
    const gcv__KnotDirection u_dir{
        w->u_degree, [w] { return w->u_knots; }, [w] { return w->num_of_u_ctrl_pts; },
        [w](double value, int times) { return gdx__InsertNurbSurfKnot(GDX_INSERT_U_KNOT, w, value, times, nullptr); }};
    const gcv__KnotDirection v_dir{
        w->v_degree, [w] { return w->v_knots; }, [w] { return w->num_of_v_ctrl_pts; },
        [w](double value, int times) { return gdx__InsertNurbSurfKnot(0, w, value, times, nullptr); }};
    // Both directions must be in Bezier form before the net is indexed by patch below.
    // Neighbouring patches then share a row of control points: a cubic direction with two segments
    // has 7, and its patches start at 0 and 3.
    if ((status = gcv__BezierBreaks(u_dir, ub)) || (status = gcv__BezierBreaks(v_dir, vb)))
        return status;
    const int p = w->u_degree, q = w->v_degree;
    const int su = static_cast<int>(ub.size()) - 1, sv = static_cast<int>(vb.size()) - 1;

    const gcv__Matrix Mu = BezierToPower(p + 1, &status);
    if (status)
        return status;
    const gcv__Matrix Mv = BezierToPower(q + 1, &status);
    if (status)
        return status;

    void *raw = nullptr;
    if ((status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_SPLINE_SURF), &raw)))
        return status;
    // From here the holder owns the record, so the early returns below need no cleanup of their
    // own.
    gcv__Record<void> result(raw);
    auto *spline = static_cast<gdx_spline_surf *>(raw);
    spline->type = GDX_SPLINE_TYPE_CONVERTED;
    spline->u_degree = p;
    spline->v_degree = q;
    spline->u_order = p + 1;
    spline->v_order = q + 1;
    spline->nusegs = su;
    spline->nvsegs = sv;
    if ((status = mda_AllocMem(0, spline, static_cast<int32_t>(sizeof(double) * (su + 1)), &spline->ubrkpt)) ||
        (status = mda_AllocMem(0, spline, static_cast<int32_t>(sizeof(double) * (sv + 1)), &spline->vbrkpt)) ||
        (status = mda_AllocArray(0, spline, sizeof(gdx_poly_surf), &spline->poly_surf, 2, su, sv)))
        return status;
    for (int i = 0; i <= su; ++i)
        spline->ubrkpt[i] = ub[i];
    for (int j = 0; j <= sv; ++j)
        spline->vbrkpt[j] = vb[j];

    double **A = Mu.get(), **B = Mv.get();
    double pu[GDX_MAX_DEG + 1], pv[GDX_MAX_DEG + 1];
    for (int i = 0; i < su; ++i) {
        // The conversion matrices work over the unit interval, while the patch spans the distance
        // between its breakpoints; these powers make up the difference.
        gcv__Powers(ub[i + 1] - ub[i], p, pu);
        for (int j = 0; j < sv; ++j) {
            gcv__Powers(vb[j + 1] - vb[j], q, pv);
            gdx_poly_surf &patch = spline->poly_surf[i][j];
            // The coefficients are indexed by v power, then u power, then coordinate.
            if ((status = mda_AllocArray(0, spline, sizeof(double), &patch.patches, 3, q + 1, p + 1, 3)))
                return status;
            for (int b = 0; b <= q; ++b)
                for (int a = 0; a <= p; ++a) {
                    double C[3] = {0.0, 0.0, 0.0};
                    // The matrices are lower triangular and row a stores only a + 1 entries, so
                    // the inner loops must stop at b and a. In a degree 1 direction the rows are
                    // {1} and {-1, 1}, which gives the coefficients P0 and P1 - P0.
                    for (int b2 = 0; b2 <= b; ++b2)
                        for (int a2 = 0; a2 <= a; ++a2) {
                            const double f = A[a][a2] * B[b][b2];
                            // Patch (i, j) begins at control point i * p in u and j * q in v, and
                            // each control point takes four doubles.
                            const double *P = w->ctrl_pts[j * q + b2] + 4 * (i * p + a2);
                            for (int c = 0; c < 3; ++c)
                                C[c] += f * P[c];
                        }
                    // Rescales from the unit interval to the real patch size: at a width of 0.5 in
                    // u, a coefficient 3 of the squared term becomes 3 / 0.25 = 12.
                    for (int c = 0; c < 3; ++c)
                        patch.patches[b][a][c] = C[c] / (pu[a] * pv[b]);
                }
        }
    }
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
