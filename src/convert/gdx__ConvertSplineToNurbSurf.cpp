// gdx__ConvertSplineToNurbSurf - the NURB surface of a spline surface: one Bezier patch
// per polynomial patch.
#include <vector>

#include "bsp.h"
#include "gcv_private.h"

namespace {
// Turns a grid of polynomial patches into a single NURB surface. The input is checked first, since
// later sizes and indexes rest on its degrees, segment counts and breakpoints. Knots are then
// built from the breakpoints, and each patch's power coefficients are scaled, converted to Bezier
// points and summed into a common net in which neighbours share their border points. Averaging the
// shared points completes the net; surplus knots are removed and closure is set before the result
// is handed back.
int SplineSurfConsistent(const gdx_spline_surf *rec)
{
    if (rec == nullptr || rec->nusegs < 1 || rec->nvsegs < 1 || rec->u_degree < 1 || rec->v_degree < 1 ||
        rec->u_degree > GDX_MAX_DEG || rec->v_degree > GDX_MAX_DEG || rec->u_order != rec->u_degree + 1 ||
        rec->v_order != rec->v_degree + 1 || rec->ubrkpt == nullptr || rec->vbrkpt == nullptr ||
        rec->poly_surf == nullptr)
        return 0;
    // The negated test turns down NaN as well as equal or falling breakpoints.
    for (int i = 0; i < rec->nusegs; ++i)
        if (!(rec->ubrkpt[i] < rec->ubrkpt[i + 1]))
            return 0;
    for (int j = 0; j < rec->nvsegs; ++j)
        if (!(rec->vbrkpt[j] < rec->vbrkpt[j + 1]))
            return 0;
    for (int i = 0; i < rec->nusegs; ++i)
        for (int j = 0; j < rec->nvsegs; ++j)
            if (rec->poly_surf[i][j].patches == nullptr)
                return 0;
    return 1;
}

// The knots of one direction: the ends order-fold, the interior breakpoints degree-fold.
void FillKnots(const double *breaks, int segs, int p, double *U)
{
    // Three cubic segments give 4 + 2 * 3 + 4 = 14 knots, matching nu + p + 1 with nu = 10; the
    // caller's array must hold that many.
    int at = 0;
    for (int k = 0; k <= p; ++k)
        U[at++] = breaks[0];
    for (int i = 1; i < segs; ++i)
        for (int k = 0; k < p; ++k)
            U[at++] = breaks[i];
    for (int k = 0; k <= p; ++k)
        U[at++] = breaks[segs];
}

gcv__Matrix PowerToBezier(int n, int *status)
{
    double **rows = nullptr;
    *status = gdx__BasisConvMatrix(GDX_POWER_TO_BEZIER, n, &rows);
    return gcv__Matrix(rows);
}
} // namespace

int gdx__ConvertSplineToNurbSurf(int flags, int model, const gdx_spline_surf *rec, double /*tol*/, void *out)
{
    if (!SplineSurfConsistent(rec) || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->u_degree, q = rec->v_degree;
    // Adjacent patches share a row or column of points, so a segment adds p (or q) points and one
    // more closes the row: two cubic segments need 7, not 8.
    const int nu = rec->nusegs * p + 1, nv = rec->nvsegs * q + 1;
    int status = 0;
    const gcv__Matrix Nu = PowerToBezier(p + 1, &status);
    if (status)
        return status;
    const gcv__Matrix Nv = PowerToBezier(q + 1, &status);
    if (status)
        return status;

    void *raw = nullptr;
    if ((status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &raw)))
        return status;
    // Owned from here on, so the early returns below need no explicit cleanup.
    gcv__Record<void> result(raw);
    auto *nurb = static_cast<gdx_nurb_surf *>(raw);
    nurb->type = GDX_NSURF_GENERAL;
    nurb->u_degree = p;
    nurb->v_degree = q;
    nurb->u_order = p + 1;
    nurb->v_order = q + 1;
    nurb->num_of_u_ctrl_pts = nu;
    nurb->num_of_v_ctrl_pts = nv;
    nurb->num_of_u_knots = nu + p + 1;
    nurb->num_of_v_knots = nv + q + 1;
    nurb->u_coords = 4 * nu;
    if ((status = mda_AllocMem(0, nurb, static_cast<int32_t>(sizeof(double) * nurb->num_of_u_knots), &nurb->u_knots)))
        return status;
    if ((status = mda_AllocMem(0, nurb, static_cast<int32_t>(sizeof(double) * nurb->num_of_v_knots), &nurb->v_knots)))
        return status;
    if ((status = mda_AllocArray(0, nurb, sizeof(double), &nurb->ctrl_pts, 2, nv, 4 * nu)))
        return status;
    FillKnots(rec->ubrkpt, rec->nusegs, p, nurb->u_knots);
    FillKnots(rec->vbrkpt, rec->nvsegs, q, nurb->v_knots);
    nurb->u_bounds[0] = rec->ubrkpt[0];
    nurb->u_bounds[1] = rec->ubrkpt[rec->nusegs];
    nurb->v_bounds[0] = rec->vbrkpt[0];
    nurb->v_bounds[1] = rec->vbrkpt[rec->nvsegs];

    // Each patch's Bezier points are added into the net; points on shared patch edges
    // and corners are then divided by the number of patches that wrote them.
    std::vector<int> writes(static_cast<std::size_t>(nu) * nv, 0);
    for (int row = 0; row < nv; ++row)
        for (int k = 0; k < 4 * nu; ++k)
            nurb->ctrl_pts[row][k] = 0.0;
    double **Mu = Nu.get(), **Mv = Nv.get();
    double pu[GDX_MAX_DEG + 1], pv[GDX_MAX_DEG + 1];
    std::vector<double> scaled(static_cast<std::size_t>(3 * (p + 1) * (q + 1)));
    for (int i = 0; i < rec->nusegs; ++i) {
        gcv__Powers(rec->ubrkpt[i + 1] - rec->ubrkpt[i], p, pu);
        for (int j = 0; j < rec->nvsegs; ++j) {
            gcv__Powers(rec->vbrkpt[j + 1] - rec->vbrkpt[j], q, pv);
            double ***C = rec->poly_surf[i][j].patches;
            // Multiplying coefficient (a, b) by width^a * height^b re-expresses the patch over the
            // unit square that the Bezier conversion works on. With width 2, the u squared
            // coefficient is multiplied by 4.
            for (int b = 0; b <= q; ++b)
                for (int a = 0; a <= p; ++a)
                    for (int c = 0; c < 3; ++c)
                        scaled[3 * (b * (p + 1) + a) + c] = C[b][a][c] * pu[a] * pv[b];
            for (int b2 = 0; b2 <= q; ++b2)
                for (int a2 = 0; a2 <= p; ++a2) {
                    double P[3] = {0.0, 0.0, 0.0};
                    // The power-to-Bezier matrix is lower triangular, so terms beyond a2 and b2
                    // are zero and are skipped.
                    for (int b = 0; b <= b2; ++b)
                        for (int a = 0; a <= a2; ++a) {
                            const double f = Mu[a2][a] * Mv[b2][b];
                            for (int c = 0; c < 3; ++c)
                                P[c] += f * scaled[3 * (b * (p + 1) + a) + c];
                        }
                    // The last column of patch i is the first of patch i + 1: with p = 3, a2 = 3
                    // of patch 0 and a2 = 0 of patch 1 both land on col 3.
                    const int row = j * q + b2, col = i * p + a2;
                    double *dst = nurb->ctrl_pts[row] + 4 * col;
                    for (int c = 0; c < 3; ++c)
                        dst[c] += P[c];
                    ++writes[static_cast<std::size_t>(row) * nu + col];
                }
        }
    }
    for (int row = 0; row < nv; ++row)
        for (int col = 0; col < nu; ++col) {
            double *dst = nurb->ctrl_pts[row] + 4 * col;
            // Never zero, since the patches cover the entire net: 1 inside a patch, 2 on an edge
            // between two, 4 where four meet.
            const int count = writes[static_cast<std::size_t>(row) * nu + col];
            for (int c = 0; c < 3; ++c)
                dst[c] /= count;
            dst[3] = 1.0;
        }

    int removed = 0;
    // Degree-fold interior knots only guarantee a continuous join; where the patches meet more
    // smoothly, some of them can go without moving the surface beyond the tolerance.
    if ((status = gdx__RemoveNurbSurfKnots(0, nurb, 10.0 * gdx__Tol(&gdx_TolRecord::ZERO_TOL), &removed)))
        return status;
    if ((status = gdx__SetNurbSurfClosed(0, nurb, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL))))
        return status;
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
