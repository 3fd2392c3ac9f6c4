// gdx__InsertNurbCurveKnot - knot insertion into a NURB curve, in place.
#include "bsp_private.h"
#include "gdx_private.h"

int gdx__InsertNurbCurveKnot(int, gdx_nurb_curve *rec, double t, int times, int *multiplicity)
{
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckKnotVector(rec->degree, rec->order, rec->num_of_knots, rec->num_of_ctrl_pts, rec->knots,
                                      rec->ctrl_pts))
        return rc;
    const int p = rec->degree;
    const int n = rec->num_of_ctrl_pts - 1;
    const int num_knots = rec->num_of_knots;

    bsp__InsertSite site;
    if (int rc = bsp__InsertionSite(rec->knots, num_knots, rec->order, t, times, &site))
        return rc;
    const int k = site.span;
    const int r = site.count;
    if (r <= 0) {
        if (multiplicity != nullptr)
            *multiplicity = site.existing;
        return 0;
    }

    // The new points and knots are built aside; the record changes only once both of
    // its blocks have their new sizes, so a failure leaves it as it was.
    const std::size_t new_pts = static_cast<std::size_t>(n + 1 + r);
    const std::size_t new_knots = static_cast<std::size_t>(num_knots + r);
    if (new_pts * 4 * sizeof(double) > 0x7fffffff || new_knots * sizeof(double) > 0x7fffffff)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    gdx__Scratch<double> Q, V;
    if (int status = Q.Alloc(4 * new_pts))
        return status;
    if (int status = V.Alloc(new_knots))
        return status;

    const double *P = rec->ctrl_pts;
    std::memcpy(Q.get(), P, sizeof(double) * 4 * static_cast<std::size_t>(k - p + 1));
    if (int rc = gdx__KnotInsertPoints(0, rec, site.t, k, r, Q.get() + 4 * (k - p + 1)))
        return rc;
    std::memcpy(Q.get() + 4 * (k + r), P + 4 * k, sizeof(double) * 4 * static_cast<std::size_t>(n - k + 1));
    bsp__InsertedKnots(rec->knots, num_knots, site, V.get());

    double *knots = nullptr;
    if (int rc = mda_ReallocMem(0, rec, rec->knots, static_cast<int32_t>(sizeof(double) * new_knots), &knots))
        return rc;
    rec->knots = knots; // the old values are kept until the points are resized too
    double *pts = nullptr;
    if (int rc = mda_ReallocMem(0, rec, rec->ctrl_pts, static_cast<int32_t>(sizeof(double) * 4 * new_pts), &pts))
        return rc;
    rec->ctrl_pts = pts;
    std::memcpy(rec->knots, V.get(), sizeof(double) * new_knots);
    std::memcpy(rec->ctrl_pts, Q.get(), sizeof(double) * 4 * new_pts);
    rec->num_of_ctrl_pts += r;
    rec->num_of_knots += r;
    if (multiplicity != nullptr)
        *multiplicity = site.existing + r;
    return 0;
}
