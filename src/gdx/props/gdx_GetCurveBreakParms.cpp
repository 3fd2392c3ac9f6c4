// gdx_GetCurveBreakParms - the break parameters of any curve, by its type, optionally
// normalised over its range.
#include <vector>

#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
// The base's breaks that lie strictly inside [lo, hi], each mapped by f.
template <class Map>
int BaseBreaks(db_ptr base, double tol, double lo, double hi, Map f, std::vector<double> &out)
{
    double *list = nullptr;
    int n = 0;
    if (int status = gdx_GetCurveBreakParms(0, base, tol, &list, &n))
        return status;
    // The list belongs to this function, and the guard frees it on the early return from f too.
    // The return above it leaks nothing, since a failing gdx_GetCurveBreakParms leaves the pointer
    // null.
    gdx__MallocGuard free_list(list);
    for (int k = 0; k < n; ++k) {
        // v starts as the base's own parameter, so a map that leaves its output alone, as the
        // offset's does, keeps the value.
        double v = list[k];
        if (int status = f(list[k], &v))
            return status;
        // Strict on both sides, as a break on an end splits nothing: with limits 0 and 1, the
        // breaks 0, 0.4 and 1 leave 0.4. If lo is not below hi, nothing passes.
        if (v > lo && v < hi)
            out.push_back(v);
    }
    return 0;
}

// Types with breaks of their own fill parms and count directly. Offset and trim curves collect in
// values and share the code after the switch; their base goes back through gdx_GetCurveBreakParms,
// so nested curves resolve one level per call.
int BreaksByType(const void *record, double tol, double **parms, int *count)
{
    std::vector<double> values;
    switch (gdx_RecordType(record)) {
    case GDX_CONIC:
    case GDX_ARC:
        // A success with no breaks: parms and count keep the null and 0 the caller set.
        return 0;
    case GDX_NURB_CURVE:
        return gdx__NurbCurveBreakParms(0, static_cast<const gdx_nurb_curve *>(record), tol, parms, count);
    case GDX_SPLINE_CURVE:
        return gdx__SplineCurveBreaks(0, static_cast<const gdx_spline_curve *>(record), tol, parms, count);
    case GDX_POLYLINE:
        return gdx__PolylineBreaks(0, static_cast<const gdx_polyline *>(record), tol, parms, count);
    case GDX_COMP_CURVE:
        return gdx__CompCurveBreaks(0, static_cast<const gdx_comp_curve *>(record), tol, parms, count);
    case GDX_OFFSET_CURVE: {
        // The offset shares its base's parameter over [t0, t1]: the base's breaks there.
        const auto *rec = static_cast<const gdx_offset_curve *>(record);
        auto same = [](double, double *) { return 0; };
        if (int status = BaseBreaks(rec->curve, tol, rec->t0, rec->t1, same, values))
            return status;
        break;
    }
    case GDX_TRIM_CURVE: {
        const auto *rec = static_cast<const gdx_trim_curve *>(record);
        int closed = 0;
        gdx_CurveRange base;
        double length = 0.0;
        if (int status = gdx__TrimCurveBase(rec, &closed, base, &length))
            return status;
        const double trim[2] = {rec->t0, rec->t1};
        auto to_trim = [&](double b, double *s) {
            return gdx__BaseToTrimParm(0, b, closed, rec->sense, trim, base, s);
        };
        // Breaks closer than PARM_SPACE_PNT_TOL to the trim's ends would cut off nothing.
        const double ptol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
        // The limits apply to the mapped value, not to the base's parameter. With a length of 5
        // and a tolerance of 0.001, a break mapped to 0.0005 is dropped and one mapped to 2 is
        // kept.
        if (int status = BaseBreaks(rec->curve, tol, ptol, length - ptol, to_trim, values))
            return status;
        break;
    }
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
    // A trim against its base's direction, or across a closed base's seam, maps the
    // base's order around.
    int n = static_cast<int>(values.size());
    gdx__SortUnique(values.data(), &n);
    return gdx__HandBackList(values.data(), n, parms, count);
}
} // namespace

int gdx_GetCurveBreakParms(int flags, db_ptr curve, double tol, double **parms, int *count)
{
    *parms = nullptr;
    *count = 0;
    const TF tf = mda_GetEntityTF(curve);
    if (tf == MDA_NO_TYPE || !gdx_IsCurveType(gdx_TypeCode(tf)))
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    double *list = nullptr;
    int n = 0;
    int status = BreaksByType(record, tol, &list, &n);
    // Released before the status is tested, so a failure gives up the lock as well; record must
    // not be used after this.
    status = lock.Release(status, 0, "gdx_GetCurveBreakParms", __LINE__);
    // Takes the list before the first return that could lose it. The release() at the end passes
    // ownership to the caller, who then has to free the list.
    gdx__MallocGuard free_list(list);
    if (status)
        return status;
    if ((flags & GDX_NORMALISED) && n >= 1) {
        gdx_CurveRange r;
        if (int s = gdx_GetCurveRange(0, curve, r))
            return s;
        for (int k = 0; k < n; ++k) {
            // Over a range of 2 to 6, a break at 3 becomes (3 - 2) / (6 - 2) = 0.25. Values at or
            // beyond the two norm limits are then set to exactly 0 or 1.
            double v = (list[k] - r[0]) / (r[1] - r[0]);
            if (v <= GDX_NORM_LOW)
                v = 0.0;
            else if (v >= GDX_NORM_HIGH)
                v = 1.0;
            list[k] = v;
        }
    }
    *parms = static_cast<double *>(free_list.release());
    *count = n;
    return 0;
}
