// gcv__NurbToPolyline - the polyline of a straight-run or degree-1 NURB curve record: its
// control points, collinear runs merged.
#include "gcv_native_private.h"

// Copies the control points in one pass, merging straight runs as it goes, then checks the
// polyline against the reference curve. Rational input is turned down, so gcv__NurbByData drops
// the weights first.
int gcv__NurbToPolyline(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out)
{
    if (rec->rational || (rec->degree > 1 && !gdx__IsNurbPolylineForm(rec)))
        return gcv__NotForm(call.flags, GDX_NURBNOTPOLYLINE);
    const int n = rec->num_of_ctrl_pts;
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, call.model, gdx_MakeTF(GDX_POLYLINE), &raw))
        return status;
    gcv__Record<void> record(raw);
    auto *poly = static_cast<gdx_polyline *>(raw);
    if (const int status = mda_AllocMem(0, poly, static_cast<int32_t>(sizeof(double) * 3 * n), &poly->points))
        return status;

    // From the third point on, a point that goes straight on from the last two kept ones
    // replaces the last kept one.
    const int dim = rec->xy_planar ? 2 : 3;
    const double collinear = gdx__Tol(&gdx_TolRecord::COLLINEAR_TOL);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        double p[3];
        gcv__Dehomog(rec->ctrl_pts + 4 * i, p);
        if (dim == 2)
            p[2] = 0.0;
        // Points (0,0), (1,0), (2,0), (2,1): the third overwrites (1,0) and kept stays 2, the
        // fourth is added, leaving three points.
        if (kept >= 2 && mth_IsCollinear(dim, collinear, poly->points[kept - 2], poly->points[kept - 1], p))
            --kept;
        std::memcpy(poly->points[kept++], p, sizeof p);
    }
    // Two points that coincide within ZERO_TOL stand for a single point.
    if (kept == 2 && mth_Distance(3, poly->points[0], poly->points[1]) <= gdx__Tol(&gdx_TolRecord::ZERO_TOL))
        kept = 1;
    poly->num_of_pnts = kept;
    poly->xy_planar = rec->xy_planar;
    // One or two points define no plane and enclose nothing, so the flags and the normal are
    // cleared.
    poly->planar = kept > 2 ? rec->planar : 0;
    poly->closed = kept > 2 ? rec->closed : 0;
    for (int c = 0; c < 3; ++c)
        poly->plane_normal[c] = poly->planar ? rec->plane_normal[c] : 0.0;
    if (kept < n)
        if (const int status =
                mda_ReallocMem(0, poly, poly->points, static_cast<int32_t>(sizeof(double) * 3 * kept), &poly->points))
            return status;

    // The merge looks only at the last two kept points, so small bends can add up over a long run;
    // this comparison with the curve catches such drift.
    bool fits = false;
    if (const int status = gcv__NativeReproduces(call.Reference(rec), poly, call.fit_tol, &fits))
        return status;
    if (!fits)
        return gcv__NotForm(call.flags, GDX_NURBNOTPOLYLINE);
    return gcv__HandBack(call.flags, record, call.origin, out);
}
