// gdx__ApproxCurve - the curve-type dispatcher of the linear approximation, with
// MODEL_SPACE_PNT_TOL lowered to 1% of the chord tolerance while it runs.
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mda_lock.h"

namespace {

// Chooses between the open-surface and closed-surface routines for a composite edge curve, and
// leaves the deviation and the closed flags in the workspace.
int CompEdgeCurve(int flags, gdx_ApproxWorkspace *ws, const gdx_comp_edge_curve *cec)
{
    // Cleared first because the open-surface calls below are not handed the closed flags, which
    // would otherwise keep the values of an earlier curve.
    ws->max_deviation = 0.0;
    ws->u_closed = 0;
    ws->v_closed = 0;
    // With this flag the caller settles the choice, and no surface is looked up.
    if (flags & GDX_FACET_OPEN_SURF)
        return gdx__ApproxOpenSurfCmpEdgCrv(flags, cec, &ws->max_deviation);
    // The surface of the loop: the first surface use of its first member.
    db_ptr surface = MDA_NULL_PTR;
    // A loop without members, or whose first edge has no faces, leaves surface null and is treated
    // as open.
    if (cec->num_of_edge_curves > 0 && cec->surf_curves) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (const int status = lock.Lock(0, cec->surf_curves[0].edge_curve, &record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        if (ec->num_faces > 0 && ec->faces)
            surface = ec->faces[0].surf;
        // The surface pointer has been copied out by now, so the edge record need not stay locked
        // during the closedness query.
        if (const int status = lock.Release(0))
            return status;
    }
    if (surface == MDA_NULL_PTR)
        return gdx__ApproxOpenSurfCmpEdgCrv(flags, cec, &ws->max_deviation);
    int u_closed = 0, v_closed = 0;
    if (const int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return status;
    // Being closed in one direction is enough for the closed-surface routine; only a surface open
    // in both u and v is handled here.
    if (!u_closed && !v_closed)
        return gdx__ApproxOpenSurfCmpEdgCrv(flags, cec, &ws->max_deviation);
    return gdx__ApproxClosedSurfCmpEdgCrv(flags, cec, &ws->u_closed, &ws->v_closed, &ws->max_deviation);
}

} // namespace

// Runs again for each member of a composite, since gdx__ApproxCompCurve calls back here. It closes
// no chain itself, so that the members can be joined.
int gdx__ApproxCurve(int flags, const void *curve)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (curve == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    // Must stay a named local: it then lives until the chosen routine has returned, on every path
    // out of the switch.
    const gdx__ApproxPointTolGuard lowered(ws->tolerance);
    // The casts below are unchecked, so the record type is all that ties a record to its routine.
    // A new curve type needs its case and its cast to agree.
    switch (gdx_RecordType(curve)) {
    case GDX_CONIC:
        return gdx__ApproxConicRec(flags, static_cast<const gdx_conic *>(curve));
    case GDX_NURB_CURVE:
        return gdx__ApproxNurbCurve(flags, static_cast<const gdx_nurb_curve *>(curve));
    case GDX_ARC:
        return gdx__ApproxArc(flags, static_cast<const gdx_arc *>(curve));
    case GDX_SPLINE_CURVE:
        return gdx__ApproxSplineCurveRec(flags, static_cast<const gdx_spline_curve *>(curve));
    case GDX_POLYLINE:
        return gdx__ApproxPolyline(flags, static_cast<const gdx_polyline *>(curve));
    case GDX_COMP_CURVE:
        return gdx__ApproxCompCurve(flags, static_cast<const gdx_comp_curve *>(curve));
    case GDX_OFFSET_CURVE:
        return gdx__ApproxOffsetCurveRec(flags, static_cast<const gdx_offset_curve *>(curve));
    case GDX_TRIM_CURVE:
        return gdx__ApproxTrimCurveRec(flags, static_cast<const gdx_trim_curve *>(curve));
    case GDX_COMP_EDGE_CURVE:
        return CompEdgeCurve(flags, ws, static_cast<const gdx_comp_edge_curve *>(curve));
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
