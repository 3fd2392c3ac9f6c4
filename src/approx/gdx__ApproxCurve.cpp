// gdx__ApproxCurve - the curve-type dispatcher of the linear approximation, with
// MODEL_SPACE_PNT_TOL lowered to 1% of the chord tolerance while it runs.
#include "gdx_approx_private.h"

namespace {

int CompEdgeCurve(gdx_ApproxWorkspace *ws)
{
    ws->max_deviation = 0.0;
    ws->u_closed = 0;
    ws->v_closed = 0;
    // Composite edge curves are approximated through their surfaces (open and closed
    // surface workers), which this build does not have yet.
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}

} // namespace

int gdx__ApproxCurve(int flags, const void *curve)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (curve == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    const gdx__ApproxPointTolGuard lowered(ws->tolerance);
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
        return CompEdgeCurve(ws);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
