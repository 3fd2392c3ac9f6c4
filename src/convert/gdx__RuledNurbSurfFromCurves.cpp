// gdx__RuledNurbSurfFromCurves - the ruled NURB surface between two NURB curves, made
// compatible: degree 1 across, one rail per row of the net.
#include "gcv_private.h"

namespace {
using Curve = gcv__Record<gdx_nurb_curve>;

// A private copy of the curve over its bounds.
int rail_copy(int model, const gdx_nurb_curve *rec, double tol, Curve &copy)
{
    gdx_nurb_curve *out = nullptr;
    // Exact equality is wanted here: the copied knots must start and end at the bounds, because
    // the surface takes its u range from the first and last knot.
    const bool whole =
        rec->knots[0] == rec->bounds[0] && rec->knots[rec->num_of_knots - 1] == rec->bounds[1];
    const int status = whole ? gdx__CopyNurbCurveRecord(0, model, rec, &out)
                             : gdx_ExtractNurbSubCurve(0, model, rec, rec->bounds[0], rec->bounds[1], tol, &out);
    if (status != 0)
        return status;
    copy.reset(out);
    return 0;
}
} // namespace

// Copies both rails, brings the copies to a common degree and knot vector, and stores them as the
// two rows of the net. Points at equal u on the rails are then joined by straight lines along v.
// The input curves are const and stay as they are.
int gdx__RuledNurbSurfFromCurves(int flags, int model, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol,
                                 void *out)
{
    if (a == nullptr || b == nullptr || out == nullptr || a->knots == nullptr || b->knots == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    Curve ca, cb;
    if (int status = rail_copy(model, a, tol, ca))
        return status;
    if (int status = rail_copy(model, b, tol, cb))
        return status;
    // The array only borrows the copies; ca and cb keep them, and every return from here on leaves
    // the clean-up to these holders.
    gdx_nurb_curve *pair[2] = {ca.get(), cb.get()};
    if (int status = gdx__MakeNurbCurvesCompatible(0, 2, pair))
        return status;
    const gdx_nurb_curve *A = ca.get(), *B = cb.get();
    const int n = A->num_of_ctrl_pts, nk = A->num_of_knots;
    // One knot vector and one point count, both taken from A, serve the two rows. A mismatch would
    // make the copying below read past the end of B's points or pair them wrongly.
    if (B->num_of_ctrl_pts != n || B->num_of_knots != nk || B->degree != A->degree)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    void *raw = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &raw))
        return status;
    gcv__Record<void> owned(raw);
    auto *rec = static_cast<gdx_nurb_surf *>(raw);
    rec->type = GDX_NSURF_RULED;
    rec->u_degree = A->degree;
    rec->v_degree = 1;
    rec->u_order = A->degree + 1;
    rec->v_order = 2;
    rec->num_of_u_knots = nk;
    rec->num_of_v_knots = 4;
    rec->num_of_u_ctrl_pts = n;
    rec->num_of_v_ctrl_pts = 2;
    // A row is counted in doubles, four to a point: 5 points make 20.
    rec->u_coords = 4 * n;
    // The surface closes along u only when both rails do, while one rational rail is enough to
    // make it rational.
    rec->u_closed = static_cast<char>(A->closed && B->closed);
    rec->v_closed = 0;
    rec->rational = static_cast<char>(A->rational || B->rational);
    rec->u_periodic = A->periodic;
    rec->v_periodic = 0;
    if (int status = mda_AllocMem(0, rec, static_cast<int32_t>(nk * sizeof(double)), &rec->u_knots))
        return status;
    if (int status = mda_AllocMem(0, rec, static_cast<int32_t>(4 * sizeof(double)), &rec->v_knots))
        return status;
    // Two rows of n points each, with A in row 0 and B in row 1.
    if (int status = mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, 2, 4 * n))
        return status;
    std::copy(A->knots, A->knots + nk, rec->u_knots);
    // Order 2 with two points needs 4 knots. This vector places A at v = 0 and B at v = 1.
    const double v_knots[4] = {0.0, 0.0, 1.0, 1.0};
    std::copy(v_knots, v_knots + 4, rec->v_knots);
    std::copy(A->ctrl_pts, A->ctrl_pts + 4 * n, rec->ctrl_pts[0]);
    std::copy(B->ctrl_pts, B->ctrl_pts + 4 * n, rec->ctrl_pts[1]);
    // The rails were cut to their bounds, so the whole knot range is valid.
    rec->u_bounds[0] = A->knots[0];
    rec->u_bounds[1] = A->knots[nk - 1];
    rec->v_bounds[0] = 0.0;
    rec->v_bounds[1] = 1.0;
    // Only the first curve's origin is passed on for the surface.
    return gcv__HandBack(flags, owned, a->header.origin, out);
}
