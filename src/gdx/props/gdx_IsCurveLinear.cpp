// gdx_IsCurveLinear - whether a curve runs straight on: its control points, vertices or
// member joints pass the collinearity test, by its type.
#include <vector>

#include "gcv.h"
#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
constexpr const char *kSourceName = "gdx_IsCurveLinear";
constexpr int kCleanupLine = 276;

// Every three consecutive points of n (3 doubles apart) pass mth_IsCollinear; 1 when
// there are fewer than 3.
int RunsCollinear(const double *pts, int n, double tol)
{
    for (int i = 0; i + 2 < n; ++i)
        if (!mth_IsCollinear(3, tol, pts + 3 * i, pts + 3 * (i + 1), pts + 3 * (i + 2)))
            return 0;
    return 1;
}

// A NURB curve: its control polygon, the points divided by their weights (so that a
// rational straight line with unequal weights is straight).
int NurbLinear(const gdx_nurb_curve *rec, double tol, int *linear)
{
    const int n = rec->num_of_ctrl_pts;
    if (n < 1 || rec->ctrl_pts == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *linear = rec->degree > 1 ? 0 : 1;
    if (n <= 2)
        return 0;
    std::vector<double> pts(3 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        gdx__Dehomog(rec->ctrl_pts + 4 * i, &pts[3 * i]);
    *linear = RunsCollinear(pts.data(), n, tol);
    return 0;
}

// A composite: the chain of member starts and the last member's end, then every member.
int CompLinear(const gdx_comp_curve *rec, double tol, int *linear)
{
    const int n = rec->num_of_curves;
    if (n == 1)
        return gdx_IsCurveLinear(0, rec->curves[0], tol, linear);
    if (n < 1)
        return 0;
    double *raw = static_cast<double *>(std::malloc(sizeof(double[3]) * (static_cast<std::size_t>(n) + 1)));
    if (raw == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    gdx__MallocGuard free_raw(raw);
    double(*pts)[3] = reinterpret_cast<double(*)[3]>(raw);
    for (int i = 0; i < n; ++i) {
        const bool reversed = rec->sense != nullptr && rec->sense[i] != 1;
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->curves[i], reversed ? 1.0 : 0.0, 0, &pts[i]))
            return status;
    }
    const bool last_reversed = rec->sense != nullptr && rec->sense[n - 1] != 1;
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->curves[n - 1], last_reversed ? 0.0 : 1.0, 0, &pts[n]))
        return status;
    *linear = RunsCollinear(raw, n + 1, tol);
    for (int i = 0; i < n && *linear; ++i)
        if (int status = gdx_IsCurveLinear(0, rec->curves[i], tol, linear))
            return status;
    return 0;
}

int LinearByType(const void *record, double tol, int *linear)
{
    switch (gdx_RecordType(record)) {
    case GDX_NURB_CURVE:
        return NurbLinear(static_cast<const gdx_nurb_curve *>(record), tol, linear);
    case GDX_SPLINE_CURVE: {
        // The exact NURB form of the spline, in memory only, freed on every path.
        const auto *rec = static_cast<const gdx_spline_curve *>(record);
        gdx_nurb_curve *nurb = nullptr;
        if (int status = gdx__ParmSplToNurbCurve(0, mda_PtrModel(rec->header.self), rec, tol, &nurb)) {
            *linear = 0;
            return status;
        }
        const int status = NurbLinear(nurb, tol, linear);
        mda_FreeMem(0, nurb);
        return status;
    }
    case GDX_POLYLINE: {
        const auto *rec = static_cast<const gdx_polyline *>(record);
        if (rec->num_of_pnts == 1) {
            *linear = 0;
            return 0;
        }
        if (rec->num_of_pnts <= 2)
            return 0;
        *linear = RunsCollinear(&rec->points[0][0], rec->num_of_pnts, tol);
        return 0;
    }
    case GDX_COMP_CURVE:
        return CompLinear(static_cast<const gdx_comp_curve *>(record), tol, linear);
    case GDX_OFFSET_CURVE:
        return gdx_IsCurveLinear(0, static_cast<const gdx_offset_curve *>(record)->curve, tol, linear);
    case GDX_TRIM_CURVE: {
        // The trimmed piece as a curve of its own, in memory only, freed on every path.
        const auto *rec = static_cast<const gdx_trim_curve *>(record);
        void *piece = nullptr;
        if (int status = gdx__ConvertTrimCurve(0, rec->curve, rec->t0, rec->t1, rec->sense,
                                               mda_PtrModel(rec->header.self), &piece)) {
            *linear = 0;
            return status;
        }
        const int status = LinearByType(piece, tol, linear);
        gdx__FreeEntityRecordTree(0, piece);
        return status;
    }
    default:
        *linear = 0;
        return 0;
    }
}
} // namespace

int gdx_IsCurveLinear(int, db_ptr curve, double tol, int *linear)
{
    *linear = 1;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    const int status = LinearByType(record, tol, linear);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
