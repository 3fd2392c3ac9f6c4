// gcr_NurbCurve - creates a NURB curve from knot and control-point blocks, with its knots
// repaired to the bounds and its derived flags.
#include "bsp.h"
#include "gcr_private.h"

namespace {
// Takes over a knot block and a block of four-double control points and builds a GDX_NURB_CURVE
// record around them. Both blocks are registered in owned first, so every failure leaves through
// owned.Fail. The record's counts are filled in before the blocks are chained to it, and the
// planar and closed flags are computed last, on the normalized points and repaired knots.
constexpr const char *kName = "gcr_NurbCurve";

// The argument checks that 0x10000 skips, in order.
int check_args(int degree, int n, const double *knots, const double *ctrl_pts, const double bounds[2], int model)
{
    if (const int rc = gcr__CheckModel(model))
        return rc;
    if (const int rc = gcr__CheckDegree(degree, GCR_NURB_DEGREE))
        return rc;
    if (const int rc = gcr__CheckCtrlCount(n, degree, GCR_NURB_CTRL_PNTS))
        return rc;
    // Counted in 64 bits so that the byte sizes cannot overflow: degree 3 with 4 points needs 8
    // knots, 64 bytes, and 128 bytes of control points.
    const int64_t num_of_knots = int64_t(n) + degree + 1;
    if (const int rc = gcr__CheckBlock(knots, num_of_knots * int64_t(sizeof(double))))
        return rc;
    if (const int rc = gcr__CheckBlock(ctrl_pts, int64_t(n) * 4 * int64_t(sizeof(double))))
        return rc;
    // The values are read only after both block sizes have been confirmed.
    if (const int rc = gcr__CheckKnots(degree, n, knots))
        return rc;
    if (const int rc = gcr__CheckFinitePoints(n, ctrl_pts, 4))
        return rc;
    if (bounds != nullptr)
        if (const int rc = gcr__CheckRange(degree, n, knots, bounds))
            return rc;
    return 0;
}
} // namespace

int gcr_NurbCurve(int flags, db_ptr source, char form, int degree, int n, double *knots, double *ctrl_pts,
                  const double bounds[2], int model, db_ptr *out)
{
    gcr__Owned owned(kName);
    owned.blocks[0] = knots;
    // One pointer passed for both arguments is registered once, so that it is not held twice; the
    // call is then refused below.
    owned.blocks[1] = ctrl_pts != knots ? ctrl_pts : nullptr;
    if (out == nullptr || knots == nullptr || ctrl_pts == nullptr)
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    *out = MDA_NULL_PTR;
    if (ctrl_pts == knots)
        return owned.Fail(gcr__Refuse(GCR_INVALID_ARG), __LINE__);
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (const int rc = check_args(degree, n, knots, ctrl_pts, bounds, model))
            return owned.Fail(rc, __LINE__);
    } else {
        // Even a trusted caller's counts must let the knots be indexed at all.
        if (const int rc = gcr__CheckDegree(degree, GCR_NURB_DEGREE))
            return owned.Fail(rc, __LINE__);
        if (n < 1 || n > GCR_MAX_CTRL_PTS)
            return owned.Fail(gcr__Refuse(GCR_NURB_CTRL_PNTS), __LINE__);
    }

    if (const int rc = gcr__AllocRecord(owned, model, GDX_NURB_CURVE))
        return owned.Fail(rc, __LINE__);
    auto *rec = static_cast<gdx_nurb_curve *>(owned.record);
    rec->type = form;
    rec->degree = degree;
    rec->order = degree + 1;
    rec->num_of_ctrl_pts = n;
    rec->num_of_knots = degree + n + 1;

    // Unclamped ends (exact comparison: a fully repeated end knot is clamped).
    const int last = rec->num_of_knots - 1;
    // Taken from the knots as given, before any repair. With degree 3 and 4 points, last is 7:
    // knots 1 to 3 must equal knot 0, and knots 4 to 6 must equal knot 7, or the curve is marked
    // periodic.
    rec->periodic = 0;
    for (int i = 1; i <= degree && !rec->periodic; ++i)
        rec->periodic = knots[i] != knots[0];
    for (int i = last - degree; i <= last - 1 && !rec->periodic; ++i)
        rec->periodic = knots[i] != knots[last];

    if (const int rc = owned.Chain(0, &rec->knots))
        return owned.Fail(rc, __LINE__);

    // Weights, whatever the flags.
    int uniform = 0;
    if (const int rc = gcr__CheckWeights(n, ctrl_pts, 4, &uniform))
        return owned.Fail(rc, __LINE__);
    // Equal weights are divided out and the curve is stored as non-rational. The coordinates are
    // held multiplied by their weight, so (4, 2, 0, 2) becomes (2, 1, 0, 1). w0 is read before the
    // loop because the first pass overwrites ctrl_pts[3].
    if (uniform) {
        rec->rational = 0;
        const double w0 = ctrl_pts[3];
        for (int i = 0; i < n; ++i) {
            double *p = ctrl_pts + 4 * i;
            if (w0 != 1.0)
                for (int k = 0; k < 3; ++k)
                    p[k] /= w0;
            p[3] = 1.0;
        }
    } else {
        rec->rational = 1;
    }
    if (const int rc = owned.Chain(1, &rec->ctrl_pts))
        return owned.Fail(rc, __LINE__);

    // Without given bounds the active range is the knot domain: for degree 3, 4 points and knots 0
    // 0 0 0 1 1 1 1 it runs from knots[3] = 0 to knots[4] = 1.
    rec->bounds[0] = bounds ? bounds[0] : knots[degree];
    rec->bounds[1] = bounds ? bounds[1] : knots[n];

    // The knot repair; each change is reported with MODIFIED_KNOTS and creation goes on.
    if (!(flags & GCR_SKIP_CHECKS))
        if (const int rc = gdx__RepairNurbCurveKnots(0, rec))
            return owned.Fail(rc, __LINE__);

    const gdx_TolRecord &tol = gcr__Tol();
    if (const int rc = gdx__SetNurbCurvePlanar(0, rec, tol.COPLANAR_TOL))
        return owned.Fail(rc, __LINE__);
    // The end gap is judged in the units of the curve's space, so GCR_PARM_SPACE selects the
    // parameter-space tolerance.
    if (const int rc = gdx__SetNurbCurveClosed(
            0, rec, (flags & GCR_PARM_SPACE) ? tol.PARM_SPACE_PNT_TOL : tol.MODEL_SPACE_PNT_TOL))
        return owned.Fail(rc, __LINE__);

    if (const int rc = owned.Store(0, source, out))
        return owned.Fail(rc, __LINE__);
    return 0;
}
