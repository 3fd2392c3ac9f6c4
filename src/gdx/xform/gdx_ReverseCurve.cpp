// gdx_ReverseCurve - reverses the parameter direction of a stored curve in place.
#include <cmath>
#include <cstring>
#include <utility>

#include "gcv.h"
#include "gdx_eval_private.h"
#include "gdx_xform_private.h"
#include "mda_lock.h"
#include "mth.h"
#include "zox.h"

namespace {
constexpr const char *kName = "gdx_ReverseCurve";

// [a, b] of an angle range becomes [2 pi - b, 2 pi - a], or [4 pi - b, 4 pi - a] for a range
// that ends beyond 2 pi.
void MirrorAngles(double *a, double *b)
{
    const double turn = *b <= MTH_TWO_PI ? MTH_TWO_PI : 2.0 * MTH_TWO_PI;
    const double a0 = *a;
    *a = turn - *b;
    *b = turn - a0;
}

// Composes the placement of an arc or conic with the half turn about x, which maps the
// curve's own y and z to their negatives: a null placement first becomes a block holding
// the identity, and a result that is the identity again is freed and set back to null.
int TurnPlacement(void *record, mth_Matrix34 **matrix)
{
    if (*matrix == nullptr) {
        if (const int status = mda_AllocMem(0, record, static_cast<int32_t>(sizeof(mth_Matrix34)), matrix))
            return status;
        **matrix = gdx_IdentityTransform;
    }
    gdx__ComposePlacement(0, *matrix, &gdx_HalfTurnXTransform, *matrix);
    if (gdx__MatrixEqual(0, *matrix, &gdx_IdentityTransform)) {
        mda_FreeMemBlock(0, record, *matrix);
        *matrix = nullptr;
    }
    return 0;
}

int ReverseConic(gdx_conic *rec)
{
    switch (rec->crvtyp) {
    case GDX_CONIC_PARABOLA:
        std::swap(rec->t0, rec->t1);
        rec->t0 = -rec->t0;
        rec->t1 = -rec->t1;
        rec->coeffs[1] = -rec->coeffs[1];
        break;
    case GDX_CONIC_HYPERBOLA:
        std::swap(rec->t0, rec->t1);
        rec->t0 = -rec->t0;
        rec->t1 = -rec->t1;
        rec->coeffs[3] = -rec->coeffs[3];
        break;
    case GDX_CONIC_ELLIPSE:
        MirrorAngles(&rec->t0, &rec->t1);
        rec->coeffs[3] = -rec->coeffs[3];
        break;
    default:
        // A power-basis conic has no reversal that keeps its coefficients' form.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    }
    rec->coeffs[4] = -rec->coeffs[4];
    rec->angle = -rec->angle;
    return TurnPlacement(rec, &rec->matrix);
}

int ReverseArc(gdx_arc *rec)
{
    MirrorAngles(&rec->start_angle, &rec->end_angle);
    rec->center[1] = -rec->center[1];
    rec->z_depth = -rec->z_depth;
    return TurnPlacement(rec, &rec->matrix);
}

// Deletes a temporary stored entity on every path.
struct TempEntity {
    db_ptr handle = MDA_NULL_PTR;
    int *status;
    ~TempEntity()
    {
        if (handle != MDA_NULL_PTR && gdx_DeleteEntityTree(0, handle) != 0 && *status == 0)
            *status = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, __LINE__);
    }
};

// Through NURB form: the spline becomes a stored NURB curve, which is reversed and
// turned back into a spline whose breakpoints and coefficients replace the record's.
int ReverseSpline(gdx_spline_curve *rec)
{
    if (rec->nsegs <= 0)
        return 0;
    const int model = mda_PtrModel(rec->header.self);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    int status = 0;
    {
        TempEntity nurb{MDA_NULL_PTR, &status};
        if ((status = gdx__ParmSplToNurbCurve(GDX_CONV_STORE, model, rec, tol * 0.0001, &nurb.handle)))
            return status;
        if ((status = gdx_ReverseCurve(0, nurb.handle)))
            return status;
        void *raw = nullptr;
        if ((status = gdx_ConvertNurbToSplineCurve(0, model, nurb.handle, tol, &raw)))
            return status;
        auto *fresh = static_cast<gdx_spline_curve *>(raw);
        const int nsegs = fresh->nsegs, order = fresh->order;
        // Blocks of the new sizes (the record's own fields name them in its chain),
        // everything of the new spline copied into them.
        status = mda_ReallocMem(0, rec, rec->t, static_cast<int32_t>(sizeof(double) * (nsegs + 1)), &rec->t);
        if (status == 0)
            status = mda_ReallocArray(1, rec, rec->xyz_coefs, sizeof(double), &rec->xyz_coefs, 2, nsegs, 3 * order);
        if (status == 0) {
            std::memcpy(rec->t, fresh->t, sizeof(double) * static_cast<std::size_t>(nsegs + 1));
            for (int s = 0; s < nsegs; ++s)
                std::memcpy(rec->xyz_coefs[s], fresh->xyz_coefs[s], sizeof(double) * static_cast<std::size_t>(3 * order));
            rec->nsegs = nsegs;
            rec->order = order;
            rec->degree = order - 1;
            rec->type = fresh->type;
            rec->xy_planar = fresh->xy_planar;
        }
        if (mda_FreeMem(0, fresh) != 0 && status == 0)
            status = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, __LINE__);
    }
    return status;
}

int ReversePolyline(gdx_polyline *rec)
{
    if (rec->num_of_pnts <= 1)
        return 0;
    for (int i = 0, j = rec->num_of_pnts - 1; i < j; ++i, --j)
        for (int k = 0; k < 3; ++k)
            std::swap(rec->points[i][k], rec->points[j][k]);
    for (double &c : rec->plane_normal)
        c = -c;
    return 0;
}

template <class T>
void ReverseBlock(T *block, int n)
{
    if (block != nullptr)
        for (int i = 0, j = n - 1; i < j; ++i, --j)
            std::swap(block[i], block[j]);
}

int ReverseComposite(gdx_comp_curve *rec)
{
    const int n = rec->num_of_curves;
    if (rec->sense == nullptr) {
        // A member that other entities share is not reversed in place: the composite
        // takes a sense block instead.
        for (int i = 0; i < n && rec->sense == nullptr; ++i) {
            int parents = 0;
            if (const int status = mda_GetParentCount(0, rec->curves[i], &parents))
                return status;
            if (parents > 1) {
                if (const int status = mda_AllocMem(0, rec, n, &rec->sense))
                    return status;
                std::memset(rec->sense, 1, static_cast<std::size_t>(n));
            }
        }
    }
    if (rec->sense == nullptr) {
        for (int i = 0; i < n; ++i)
            if (const int status = gdx_ReverseCurve(0, rec->curves[i])) {
                for (int k = i - 1; k >= 0; --k)
                    gdx_ReverseCurve(0, rec->curves[k]);
                return status;
            }
    } else {
        for (int i = 0; i < n; ++i)
            rec->sense[i] = rec->sense[i] == 0 ? 1 : 0;
    }
    ReverseBlock(rec->curves, n);
    ReverseBlock(rec->sense, n);
    ReverseBlock(rec->parm_range, n);
    // Entry i - 1 is the joint between members i - 1 and i, the last one the closing
    // joint: the joints reverse among themselves and the closing joint stays last.
    ReverseBlock(rec->trans_code, n - 1);
    for (double &c : rec->plane_normal)
        c = -c;
    return 0;
}

int ReverseOffset(gdx_offset_curve *rec)
{
    if (const int status = gdx__UnshareChild(rec->header.self, &rec->curve))
        return status;
    double before[2], after[2];
    if (const int status = gdx_GetCurveRange(0, rec->curve, before))
        return status;
    if (const int status = gdx_ReverseCurve(0, rec->curve))
        return status;
    if (const int status = gdx_GetCurveRange(0, rec->curve, after)) {
        gdx_ReverseCurve(0, rec->curve);
        return status;
    }
    const double t0 = rec->t0;
    rec->t0 = after[1] - (rec->t1 - before[0]);
    rec->t1 = after[1] - (t0 - before[0]);
    for (double &c : rec->plane_normal)
        c = -c;
    return 0;
}

int ReverseRecord(void *record)
{
    switch (gdx_RecordType(record)) {
    case GDX_NURB_CURVE: {
        auto *rec = static_cast<gdx_nurb_curve *>(record);
        return gdx__ReverseNurbArrays(rec->knots, rec->num_of_knots, rec->degree, rec->ctrl_pts, rec->num_of_ctrl_pts, 4,
                                      nullptr, 0, rec->bounds);
    }
    case GDX_CONIC:
        return ReverseConic(static_cast<gdx_conic *>(record));
    case GDX_ARC:
        return ReverseArc(static_cast<gdx_arc *>(record));
    case GDX_SPLINE_CURVE:
        return ReverseSpline(static_cast<gdx_spline_curve *>(record));
    case GDX_POLYLINE:
        return ReversePolyline(static_cast<gdx_polyline *>(record));
    case GDX_COMP_CURVE:
        return ReverseComposite(static_cast<gdx_comp_curve *>(record));
    case GDX_OFFSET_CURVE:
        return ReverseOffset(static_cast<gdx_offset_curve *>(record));
    case GDX_TRIM_CURVE: {
        auto *rec = static_cast<gdx_trim_curve *>(record);
        std::swap(rec->t0, rec->t1);
        rec->sense = rec->sense == 0 ? 1 : 0;
        return 0;
    }
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
} // namespace

int gdx_ReverseCurve(int /*flags*/, db_ptr curve)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, curve, &record))
        return status;
    const int status = ReverseRecord(record);
    return lock.Release(status, status == 0 ? MDA_UNLOCK_MODIFIED : MDA_UNLOCK_INVALID);
}
