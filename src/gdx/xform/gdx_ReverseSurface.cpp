// gdx_ReverseSurface - reverses the u or v direction (or both) of a stored surface in
// place.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "gcv.h"
#include "gdx_eval_private.h"
#include "gdx_xform_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {

void Negate(double v[3])
{
    for (int k = 0; k < 3; ++k)
        v[k] = -v[k];
}

// Frees an unstored record on every path.
struct TempRecord {
    // Stays null until a conversion fills it in, so a return before that frees nothing.
    void *record = nullptr;
    ~TempRecord()
    {
        if (record != nullptr)
            mda_FreeMem(0, record);
    }
};

// Gives the record the breakpoints and patches of fresh, in blocks of the new sizes
// chained to the record (the counts may change where the conversion merged patches that
// join smoothly). The old patch blocks are freed. A failure leaves the record partly
// rebuilt: the caller discards its memory image.
int ReplacePatches(gdx_spline_surf *rec, const gdx_spline_surf *fresh)
{
    const int nu = fresh->nusegs, nv = fresh->nvsegs, p = fresh->u_degree, q = fresh->v_degree;
    // The breakpoint table needs one entry more than there are segments.
    if (const int status = mda_ReallocMem(0, rec, rec->ubrkpt, static_cast<int32_t>(sizeof(double) * (nu + 1)),
                                          &rec->ubrkpt))
        return status;
    if (const int status = mda_ReallocMem(0, rec, rec->vbrkpt, static_cast<int32_t>(sizeof(double) * (nv + 1)),
                                          &rec->vbrkpt))
        return status;
    // These loops need the old counts and the old patch table, so they run before the table is
    // reallocated and before nusegs and nvsegs change.
    for (int i = 0; i < rec->nusegs; ++i)
        for (int j = 0; j < rec->nvsegs; ++j)
            if (rec->poly_surf[i][j].patches != nullptr) {
                mda_FreeMemBlock(0, rec, rec->poly_surf[i][j].patches);
                rec->poly_surf[i][j].patches = nullptr;
            }
    if (const int status =
            mda_ReallocArray(1, rec, rec->poly_surf, sizeof(gdx_poly_surf), &rec->poly_surf, 2, nu, nv))
        return status;
    // The counts change only once the table has its new size, so they never describe a table that
    // failed to grow.
    rec->nusegs = nu;
    rec->nvsegs = nv;
    rec->u_degree = p;
    rec->v_degree = q;
    rec->u_order = p + 1;
    rec->v_order = q + 1;
    rec->type = fresh->type;
    std::memcpy(rec->ubrkpt, fresh->ubrkpt, sizeof(double) * static_cast<std::size_t>(nu + 1));
    std::memcpy(rec->vbrkpt, fresh->vbrkpt, sizeof(double) * static_cast<std::size_t>(nv + 1));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            gdx_poly_surf &patch = rec->poly_surf[i][j];
            // The v index comes first, then u, then the coordinate. Degree 3 in u and 2 in v gives
            // a block of 3 x 4 x 3 = 36 doubles.
            if (const int status = mda_AllocArray(0, rec, sizeof(double), &patch.patches, 3, q + 1, p + 1, 3))
                return status;
            for (int b = 0; b <= q; ++b)
                for (int a = 0; a <= p; ++a)
                    for (int c = 0; c < 3; ++c)
                        patch.patches[b][a][c] = fresh->poly_surf[i][j].patches[b][a][c];
        }
    return 0;
}

// Through NURB form; the reversed patches replace the record's own, which keeps the
// entity, its handle and every reference to it.
int ReverseSpline(int flags, gdx_spline_surf *rec)
{
    const int model = mda_PtrModel(rec->header.self);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // Both are declared before the first conversion, so whichever exist are freed on any return,
    // and the new spline outlives the copy made from it in ReplacePatches.
    TempRecord nurb, spline;
    if (const int status = gdx__ConvertSplineToNurbSurf(0, model, rec, tol, &nurb.record))
        return status;
    auto *n = static_cast<gdx_nurb_surf *>(nurb.record);
    // gdx__ReverseNurbSurf refuses both directions in one call, so they are passed one at a time.
    for (const int dir : {GDX_REVERSE_U, GDX_REVERSE_V})
        if (flags & dir)
            if (const int status = gdx__ReverseNurbSurf(dir, n))
                return status;
    if (const int status = gdx__ConvertNurbToSplineSurf(0, model, n, tol, &spline.record))
        return status;
    return ReplacePatches(rec, static_cast<const gdx_spline_surf *>(spline.record));
}

// u runs along the generating curve and v is the angle, so u reverses the curve and v turns the
// axis round. The curve is changed in place, which is why it is unshared first.
int ReverseRev(int flags, gdx_rev_surf *rec)
{
    if (flags & GDX_REVERSE_U) {
        if (const int status = gdx__UnshareChild(rec->header.self, &rec->gen_curve))
            return status;
        if (const int status = gdx_ReverseCurve(0, rec->gen_curve))
            return status;
    }
    if (flags & GDX_REVERSE_V) {
        // Angle a about the old axis is 2 pi - a about the negated one, so [0.5, 2] becomes about
        // [4.283, 5.783]. The old start is saved because it is overwritten before the new end is
        // computed.
        const double start = rec->start_angle;
        rec->start_angle = MTH_TWO_PI - rec->end_angle;
        rec->end_angle = MTH_TWO_PI - start;
        // A range that ends beyond 2 pi mirrors to a negative start: [5, 7] gives about [-0.717,
        // 1.283], and a full turn added to both ends gives [5.566, 7.566], the same points.
        if (rec->start_angle < 0.0) {
            rec->start_angle += MTH_TWO_PI;
            rec->end_angle += MTH_TWO_PI;
        }
        Negate(rec->revolve_vec);
    }
    return 0;
}

// A nonzero end_flag is treated as first_curve running against u. Both branches leave it at 0,
// with the direction held by the curves themselves.
int ReverseRuled(int flags, gdx_ruled_surf *rec)
{
    const db_ptr self = rec->header.self;
    if (flags & GDX_REVERSE_U) {
        if (const int status = gdx__UnshareChild(self, &rec->second_curve))
            return status;
        if (const int status = gdx_ReverseCurve(0, rec->second_curve))
            return status;
        if (rec->end_flag == 0) {
            if (const int status = gdx__UnshareChild(self, &rec->first_curve))
                return status;
            if (const int status = gdx_ReverseCurve(0, rec->first_curve))
                return status;
        } else {
            // first_curve already ran against u, so clearing the flag reverses its part in the
            // surface without touching the curve.
            rec->end_flag = 0;
        }
    }
    if (flags & GDX_REVERSE_V) {
        // The flag concerns first_curve alone. It has to be worked into that curve before the
        // swap, or it would then apply to the other one. After a u reversal it is already 0.
        if (rec->end_flag != 0) {
            if (const int status = gdx__UnshareChild(self, &rec->first_curve))
                return status;
            if (const int status = gdx_ReverseCurve(0, rec->first_curve))
                return status;
            rec->end_flag = 0;
        }
        std::swap(rec->first_curve, rec->second_curve);
    }
    return 0;
}

int ReverseExt(int flags, gdx_ext_surf *rec)
{
    if (flags & GDX_REVERSE_U) {
        if (const int status = gdx__UnshareChild(rec->header.self, &rec->gen_curve))
            return status;
        if (const int status = gdx_ReverseCurve(0, rec->gen_curve))
            return status;
    }
    if (flags & GDX_REVERSE_V) {
        // The curve moves to the far end, from which the negated vector leads back. With length 5
        // along z the curve rises by 5, and the new v = 2 lies at height 3, the old v = 3. Without
        // a length there is no far end, and v simply becomes -v.
        if (rec->v_parm > 0.0) {
            if (const int status = gdx__UnshareChild(rec->header.self, &rec->gen_curve))
                return status;
            mth_Matrix34 shift = gdx_IdentityTransform;
            for (int k = 0; k < 3; ++k)
                shift.m[4 * k + 3] = rec->v_parm * rec->extrude_vec[k];
            if (const int status = gdx_TransformCurve(0, rec->gen_curve, &shift))
                return status;
        }
        Negate(rec->extrude_vec);
    }
    return 0;
}

// The second in-plane direction is axis x ref. Negating both vectors turns u and keeps v; negating
// the axis alone turns v and keeps u. The surface normal flips in either case.
int ReversePlane(int flags, gdx_plane *rec)
{
    if (flags & GDX_REVERSE_U) {
        if (rec->u_parm > 0.0) {
            double p[3];
            // The far edge is evaluated with the old vectors, so this must come before they are
            // negated.
            if (const int status = gdx__PlaneSurfPoint(0, rec, rec->u_parm, 0.0, p))
                return status;
            std::memcpy(rec->center, p, sizeof p);
        }
        Negate(rec->axis_vec);
        Negate(rec->ref_vec);
    }
    // After a u reversal this works on the updated record. A 4 by 3 plane cornered at the origin
    // has its center at (4, 0) by now and ends at (4, 3), the opposite corner.
    if (flags & GDX_REVERSE_V) {
        if (rec->v_parm > 0.0) {
            double p[3];
            if (const int status = gdx__PlaneSurfPoint(0, rec, 0.0, rec->v_parm, p))
                return status;
            std::memcpy(rec->center, p, sizeof p);
        }
        Negate(rec->axis_vec);
    }
    return 0;
}

// Reversing one direction of the base flips its normal, so the distance changes sign to keep the
// offset on the same side. Reversing both flips it twice, and the distance ends as it began.
int ReverseOffset(int flags, gdx_offset_surf *rec)
{
    if (const int status = gdx__UnshareChild(rec->header.self, &rec->surface))
        return status;
    for (const int dir : {GDX_REVERSE_U, GDX_REVERSE_V})
        if (flags & dir) {
            // One direction per call keeps the sign of the distance in step with the reversals
            // that have succeeded.
            if (const int status = gdx_ReverseSurface(dir, rec->surface))
                return status;
            rec->off_distance = -rec->off_distance;
        }
    return 0;
}

int ReverseRecord(int flags, void *record)
{
    switch (gdx_RecordType(record)) {
    case GDX_NURB_SURF:
        for (const int dir : {GDX_REVERSE_U, GDX_REVERSE_V})
            if (flags & dir)
                if (const int status = gdx__ReverseNurbSurf(dir, static_cast<gdx_nurb_surf *>(record)))
                    return status;
        return 0;
    case GDX_SPLINE_SURF:
        return ReverseSpline(flags, static_cast<gdx_spline_surf *>(record));
    case GDX_REV_SURF:
        return ReverseRev(flags, static_cast<gdx_rev_surf *>(record));
    case GDX_RULED_SURF:
        return ReverseRuled(flags, static_cast<gdx_ruled_surf *>(record));
    case GDX_EXT_SURF:
        return ReverseExt(flags, static_cast<gdx_ext_surf *>(record));
    case GDX_PLANE:
        return ReversePlane(flags, static_cast<gdx_plane *>(record));
    case GDX_OFFSET_SURF:
        return ReverseOffset(flags, static_cast<gdx_offset_surf *>(record));
    // The reversal lives in the sense flags and the swapped limits, so the base is left alone and
    // needs no unsharing.
    case GDX_RECT_TRIM_SURF: {
        auto *rec = static_cast<gdx_rect_trim_surf *>(record);
        if (flags & GDX_REVERSE_U) {
            rec->u_sense = rec->u_sense == 0 ? 1 : 0;
            std::swap(rec->u0, rec->u1);
        }
        if (flags & GDX_REVERSE_V) {
            rec->v_sense = rec->v_sense == 0 ? 1 : 0;
            std::swap(rec->v0, rec->v1);
        }
        return 0;
    }
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS:
        // Returned as a bare status without issuing a message, and the record is unchanged.
        return GDX_ENTITYNOTSUPPORTED;
    default:
        return GDX_BADDATA;
    }
}
} // namespace

// Takes exactly one direction; neither or both give GDX_BADDATA before anything is changed.
int gdx__ReverseNurbSurf(int flags, gdx_nurb_surf *rec)
{
    const int u = flags & GDX_REVERSE_U, v = flags & GDX_REVERSE_V;
    if ((u != 0) == (v != 0))
        return GDX_BADDATA;
    if (u) {
        // A row ctrl_pts[j] holds four doubles per u control point, which move together. With 5
        // points, 0 trades with 4 and 1 with 3, and the middle one stays.
        for (int j = 0; j < rec->num_of_v_ctrl_pts; ++j)
            for (int a = 0, b = rec->num_of_u_ctrl_pts - 1; a < b; ++a, --b)
                for (int k = 0; k < 4; ++k)
                    std::swap(rec->ctrl_pts[j][4 * a + k], rec->ctrl_pts[j][4 * b + k]);
        // The control points are already reversed, so null and zero are passed for them and this
        // call handles just the knots and the bounds.
        gdx__ReverseNurbArrays(rec->u_knots, rec->num_of_u_knots, rec->u_degree, nullptr, 0, 0, nullptr, 0,
                               rec->u_bounds);
    } else {
        // The rows trade their contents; the row table of the array block stays as it is.
        for (int a = 0, b = rec->num_of_v_ctrl_pts - 1; a < b; ++a, --b)
            std::swap_ranges(rec->ctrl_pts[a], rec->ctrl_pts[a] + 4 * rec->num_of_u_ctrl_pts, rec->ctrl_pts[b]);
        gdx__ReverseNurbArrays(rec->v_knots, rec->num_of_v_knots, rec->v_degree, nullptr, 0, 0, nullptr, 0,
                               rec->v_bounds);
    }
    return 0;
}

// Checks the type by handle, then locks the record and reverses it in place. Curves and bases
// below it are reversed through their own handles, which brings an offset surface back here for
// its base.
int gdx_ReverseSurface(int flags, db_ptr surface)
{
    // Without a direction the handle is not even looked at, so the result is 0 for whatever
    // surface is passed.
    if ((flags & (GDX_REVERSE_U | GDX_REVERSE_V)) == 0)
        return 0;
    if (!gdx_IsSurfaceType(gdx_TypeCode(mda_GetEntityTF(surface))))
        return GDX_BADDATA;
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, surface, &record))
        return status;
    const int status = ReverseRecord(flags, record);
    // A spline surface that failed half-way through its rebuilding is discarded from
    // memory.
    const int failed = gdx_RecordType(record) == GDX_SPLINE_SURF ? MDA_UNLOCK_INVALID : 0;
    // The release comes last because choosing the failure mode still reads the record's type.
    return lock.Release(status, status == 0 ? MDA_UNLOCK_MODIFIED : failed);
}
