// gdx__ApproxOffsetCurve - the offset-curve dispatcher of the linear approximation: the
// offset approximator of the base curve's type, a trim curve through the piece of its
// base that it stands for.
#include <algorithm>
#include <cmath>

#include "gcv.h"
#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "mth.h"
#include "zox.h"

namespace {

// The offset of the piece t0 .. t1 of a trim curve: the piece is made as a curve of its
// base's type over the base parameters it covers, in the trim's direction, and offset
// over the whole of it.
int TrimBase(int flags, const gdx_trim_curve *trim, const double normal[3], double distance, double t0, double t1)
{
    int closed = 0;
    gdx_CurveRange base;
    double length = 0.0;
    if (int status = gdx__TrimCurveBase(trim, &closed, base, &length))
        return status;
    const double lo = std::min(length, 0.0), hi = std::max(length, 0.0);
    const double a = std::max(t0, lo), b = std::min(t1, hi);
    if (!(a <= b))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    // The trim's own ends are its base parameters t0 and t1 exactly.
    const double parm_tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    const double trim_range[2] = {trim->t0, trim->t1};
    const auto to_base = [&](double t) {
        if (std::fabs(t) <= parm_tol)
            return trim->t0;
        if (std::fabs(t - length) <= parm_tol)
            return trim->t1;
        double out = 0.0;
        gdx__TrimToBaseParm(0, t, closed, trim->sense, trim_range, base, &out);
        return out;
    };
    void *piece = nullptr;
    int status = gdx__ConvertTrimCurve(0, trim->curve, to_base(a), to_base(b), trim->sense,
                                       mda_PtrModel(reinterpret_cast<const mda_EntityHeader *>(trim)->self), &piece);
    if (status == 0) {
        gdx_CurveRange range;
        status = gdx__CurveRangeByType(0, piece, range);
        if (status == 0)
            status = gdx__ApproxOffsetCurve(flags, piece, normal, distance, range[0], range[1]);
    }
    if (piece != nullptr && gdx__FreeEntityRecordTree(0, piece) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ApproxOffsetCurve", __LINE__);
    return status;
}

} // namespace

int gdx__ApproxOffsetCurve(int flags, const void *base, const double normal[3], double distance, double t0,
                           double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (base == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    // One unit normal for every base type, so that the offset distance does not depend
    // on the normal's length.
    double n[3];
    if (normal == nullptr || !std::isfinite(normal[0]) || !std::isfinite(normal[1]) || !std::isfinite(normal[2]) ||
        mth_Normalize(3, normal, n) != 0 || !std::isfinite(distance) || std::isnan(t0) || std::isnan(t1))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const gdx__ApproxPointTolGuard lowered(ws->tolerance);
    switch (gdx_RecordType(base)) {
    case GDX_CONIC:
        return gdx__ApproxOffsetConic(flags, static_cast<const gdx_conic *>(base), n, distance, t0, t1);
    case GDX_NURB_CURVE:
        return gdx__ApproxOffsetNurbCurve(flags, static_cast<const gdx_nurb_curve *>(base), n, distance, t0, t1);
    case GDX_ARC:
        return gdx__ApproxOffsetArc(flags, static_cast<const gdx_arc *>(base), n, distance, t0, t1);
    case GDX_SPLINE_CURVE:
        return gdx__ApproxOffsetSplineCurve(flags, static_cast<const gdx_spline_curve *>(base), n, distance, t0,
                                            t1);
    case GDX_POLYLINE:
        return gdx__ApproxOffsetPolyline(flags, static_cast<const gdx_polyline *>(base), n, distance, t0, t1);
    case GDX_COMP_CURVE:
        return gdx__ApproxOffsetCompCurve(flags, static_cast<const gdx_comp_curve *>(base), n, distance, t0, t1);
    case GDX_OFFSET_CURVE:
        return gdx__ApproxOffsetOfOffsetCurve(flags, static_cast<const gdx_offset_curve *>(base), n, distance, t0,
                                              t1);
    case GDX_TRIM_CURVE:
        return TrimBase(flags, static_cast<const gdx_trim_curve *>(base), n, distance, t0, t1);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
