// gdx_TransformCurve - moves a stored curve by a placement, in place.
#include <cmath>

#include "gdx_xform_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {

// The placement of an arc or conic after m: a null one becomes a block holding m,
// otherwise m after it; a result equal to the identity is freed and set to null.
int PlaceAfter(void *record, mth_Matrix34 **matrix, const mth_Matrix34 *m)
{
    // A null matrix stands for no placement, so m after it is simply m. The new block is allocated
    // on the record that owns the field.
    if (*matrix == nullptr) {
        if (const int status = mda_AllocMem(0, record, static_cast<int32_t>(sizeof(mth_Matrix34)), matrix))
            return status;
        **matrix = *m;
    } else {
        // The matrix is both input and output, which works because gdx__ComposePlacement builds
        // the product in a local first.
        gdx__ComposePlacement(0, m, *matrix, *matrix);
    }
    // Two half turns about x show the cycle: the first call stores diag(1, -1, -1), the second
    // composes it to diag(1, 1, 1), which matches the identity, so the block is freed and the
    // field is null again.
    if (gdx__MatrixEqual(0, *matrix, &gdx_IdentityTransform)) {
        mda_FreeMemBlock(0, record, *matrix);
        *matrix = nullptr;
    }
    return 0;
}

int TransformNurb(gdx_nurb_curve *rec, const mth_Matrix34 *m)
{
    // The flat array is read as quadruples (w x, w y, w z, w) and is moved in place, each point
    // being copied before it is overwritten.
    auto *pts = reinterpret_cast<double(*)[4]>(rec->ctrl_pts);
    gdx__TransformHomogPoints(0, rec->num_of_ctrl_pts, m, rec->rational, pts, pts);
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    // A placement can move the curve into or out of z = 0, so the flag is worked out afresh; one
    // point beyond the tolerance clears it.
    rec->xy_planar = 1;
    for (int i = 0; i < rec->num_of_ctrl_pts; ++i)
        if (std::fabs(pts[i][2]) > zero)
            rec->xy_planar = 0;
    if (rec->planar)
        gdx__TransformPlaneNormal(m, rec->plane_normal);
    return 0;
}

int TransformPolyline(gdx_polyline *rec, const mth_Matrix34 *m)
{
    gdx__TransformPoints(0, rec->num_of_pnts, m, rec->points, rec->points);
    // This test needs xy_planar as it was before the move, so it has to come ahead of the reset
    // below.
    if (rec->planar || rec->xy_planar)
        gdx__TransformPlaneNormal(m, rec->plane_normal);
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    rec->xy_planar = 1;
    for (int i = 0; i < rec->num_of_pnts; ++i)
        if (std::fabs(rec->points[i][2]) > zero)
            rec->xy_planar = 0;
    return 0;
}

int TransformComposite(gdx_comp_curve *rec, const mth_Matrix34 *m)
{
    for (int i = 0; i < rec->num_of_curves; ++i) {
        // Without this step, another entity that references the member would see it move too. The
        // field may be rewritten here, so the move below must read it afterwards.
        if (const int status = gdx__UnshareChild(rec->header.self, &rec->curves[i]))
            return status;
        if (const int status = gdx_TransformCurve(0, rec->curves[i], m))
            return status;
    }
    // The points belong to the member curves, so the flag is read off the normal, which must be
    // updated first. A quarter turn about x takes (0, 0, 1) to (0, -1, 0) and clears it.
    if (rec->planar || rec->xy_planar) {
        gdx__TransformPlaneNormal(m, rec->plane_normal);
        const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
        const double *n = rec->plane_normal;
        rec->xy_planar = std::fabs(n[0]) <= zero && std::fabs(n[1]) <= zero && std::fabs(n[2] - 1.0) <= zero ? 1 : 0;
    }
    return 0;
}

// Transforms the record; *changed is set when the record itself was written (not only
// the curves it references).
int TransformRecord(void *record, const mth_Matrix34 *m, int *changed)
{
    *changed = 1;
    switch (gdx_RecordType(record)) {
    case GDX_NURB_CURVE:
        return TransformNurb(static_cast<gdx_nurb_curve *>(record), m);
    case GDX_CONIC: {
        auto *rec = static_cast<gdx_conic *>(record);
        return PlaceAfter(rec, &rec->matrix, m);
    }
    case GDX_ARC: {
        auto *rec = static_cast<gdx_arc *>(record);
        return PlaceAfter(rec, &rec->matrix, m);
    }
    case GDX_SPLINE_CURVE:
        return gdx__TransformSplineCurve(0, static_cast<gdx_spline_curve *>(record), m);
    case GDX_POLYLINE:
        return TransformPolyline(static_cast<gdx_polyline *>(record), m);
    case GDX_COMP_CURVE:
        return TransformComposite(static_cast<gdx_comp_curve *>(record), m);
    case GDX_OFFSET_CURVE: {
        auto *rec = static_cast<gdx_offset_curve *>(record);
        if (const int status = gdx__UnshareChild(rec->header.self, &rec->curve))
            return status;
        if (const int status = gdx_TransformCurve(0, rec->curve, m))
            return status;
        gdx__TransformPlaneNormal(m, rec->plane_normal);
        return 0;
    }
    case GDX_TRIM_CURVE: {
        // A base that other entities also use is copied first, and the trim curve moved
        // onto the copy.
        auto *rec = static_cast<gdx_trim_curve *>(record);
        if (const int status = gdx__UnshareChild(rec->header.self, &rec->curve))
            return status;
        return gdx_TransformCurve(0, rec->curve, m);
    }
    case GDX_EDGE_CURVE: {
        *changed = 0;
        auto *rec = static_cast<gdx_edge_curve *>(record);
        // Either reference may be null and is then passed over.
        if (rec->mod_curve != MDA_NULL_PTR)
            if (const int status = gdx_TransformCurve(0, rec->mod_curve, m))
                return status;
        if (rec->approx_curv != MDA_NULL_PTR)
            return gdx_TransformCurve(0, rec->approx_curv, m);
        return 0;
    }
    case GDX_COMP_EDGE_CURVE: {
        *changed = 0;
        auto *rec = static_cast<gdx_comp_edge_curve *>(record);
        for (int i = 0; i < rec->num_of_edge_curves; ++i)
            if (const int status = gdx_TransformCurve(0, rec->surf_curves[i].edge_curve, m))
                return status;
        return 0;
    }
    default:
        *changed = 0;
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
} // namespace

int gdx__TransformSplineCurve(int /*flags*/, gdx_spline_curve *rec, const mth_Matrix34 *m)
{
    const int order = rec->order;
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    rec->xy_planar = 1;
    for (int s = 0; s < rec->nsegs; ++s) {
        // A segment stores all x coefficients, then all y, then all z: with order 4, the triple
        // for c = 1 sits at indices 1, 5 and 9.
        double *coef = rec->xyz_coefs[s];
        for (int c = 0; c < order; ++c) {
            double v[1][3] = {{coef[c], coef[order + c], coef[2 * order + c]}};
            // Moving c0 + c1 t + ... gives (R c0 + T) + R c1 t + ..., so the translation T goes
            // into the constant term alone.
            gdx__TransformPoints(c == 0 ? 0 : GDX_XFORM_DIRECTION, 1, m, v, v);
            coef[c] = v[0][0];
            coef[order + c] = v[0][1];
            coef[2 * order + c] = v[0][2];
            if (std::fabs(v[0][2]) > zero)
                rec->xy_planar = 0;
        }
    }
    return 0;
}

int gdx_TransformCurve(int /*flags*/, db_ptr curve, const mth_Matrix34 *m)
{
    void *record = nullptr;
    mda_LockGuard lock;
    // Curves that reference others come back here for each child, so the parent stays locked while
    // the child is handled. m must not be null.
    if (const int status = lock.Lock(0, curve, &record))
        return status;
    int changed = 0;
    const int status = TransformRecord(record, m, &changed);
    // The flag follows changed rather than status, so a failure after a partial write still
    // releases the record as modified.
    return lock.Release(status, changed ? MDA_UNLOCK_MODIFIED : 0);
}
