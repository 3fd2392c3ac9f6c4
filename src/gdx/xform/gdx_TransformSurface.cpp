// gdx_TransformSurface - moves a stored surface by a placement, in place.
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "gdx_xform_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {

// 1 when R is orthonormal within 1e-10 per entry of R^T R - I.
int IsRigid(const mth_Matrix34 *m)
{
    // Each entry of R^T R is the dot product of two columns. Mirrors pass, since the determinant's
    // sign is not tested: diag(1, 1, -1) returns 1, while a uniform scale of 2 gives 4 on the
    // diagonal and returns 0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0.0;
            for (int k = 0; k < 3; ++k)
                dot += gdx__M34(*m, k, i) * gdx__M34(*m, k, j);
            if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > 1e-10)
                return 0;
        }
    return 1;
}

void Transform1(int flags, const mth_Matrix34 *m, double v[3])
{
    double io[1][3] = {{v[0], v[1], v[2]}};
    gdx__TransformPoints(flags, 1, m, io, io);
    for (int k = 0; k < 3; ++k)
        v[k] = io[0][k];
}

// Transforms the record; *changed is set when the record itself was written.
int TransformRecord(void *record, const mth_Matrix34 *m, int *changed)
{
    *changed = 0;
    const int type = gdx_RecordType(record);
    switch (type) {
    case GDX_NURB_SURF:
        return gdx__TransformNurbSurfCtrlPts(0, static_cast<gdx_nurb_surf *>(record), m);
    case GDX_SPLINE_SURF:
        return gdx__TransformSplineSurfCoefs(0, static_cast<gdx_spline_surf *>(record), m);
    case GDX_RULED_SURF: {
        auto *rec = static_cast<gdx_ruled_surf *>(record);
        // The loop runs over the addresses of the fields, so that a copy made by gdx__UnshareChild
        // lands in the record and is the curve that then moves.
        for (db_ptr *rail : {&rec->first_curve, &rec->second_curve}) {
            if (const int status = gdx__UnshareChild(rec->header.self, rail))
                return status;
            if (const int status = gdx_TransformCurve(0, *rail, m))
                return status;
        }
        return 0;
    }
    case GDX_REV_SURF: {
        auto *rec = static_cast<gdx_rev_surf *>(record);
        *changed = 1;
        return gdx__TransformCurveAxis(0, type, rec->revolve_pnt, rec->revolve_vec, &rec->gen_curve, rec->header.self,
                                       m);
    }
    case GDX_EXT_SURF: {
        auto *rec = static_cast<gdx_ext_surf *>(record);
        *changed = 1;
        if (const int status = gdx__UnshareChild(rec->header.self, &rec->gen_curve))
            return status;
        if (const int status = gdx_TransformCurve(0, rec->gen_curve, m))
            return status;
        // The vector is not renormalised, so its length follows the map: under a scale of 2, (0,
        // 0, 5) becomes (0, 0, 10).
        Transform1(GDX_XFORM_DIRECTION, m, rec->extrude_vec);
        return 0;
    }
    case GDX_PLANE:
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS: {
        // The five analytic surfaces share the layout center, axis_vec, ref_vec.
        auto *rec = static_cast<gdx_plane *>(record);
        *changed = 1;
        return gdx__TransformPointDirs(0, type, rec->center, rec->axis_vec, rec->ref_vec, m);
    }
    case GDX_OFFSET_SURF:
    case GDX_RECT_TRIM_SURF: {
        db_ptr *base = type == GDX_OFFSET_SURF ? &static_cast<gdx_offset_surf *>(record)->surface
                                               : &static_cast<gdx_rect_trim_surf *>(record)->surface;
        // Reading self through mda_EntityHeader relies on the header standing at the start of both
        // record types.
        if (const int status = gdx__UnshareChild(static_cast<mda_EntityHeader *>(record)->self, base))
            return status;
        return gdx_TransformSurface(0, *base, m);
    }
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
} // namespace

// TransformRecord reads the analytic surfaces through a gdx_plane pointer; a layout change that
// shifts a compared field stops the build here.
static_assert(offsetof(gdx_plane, center) == offsetof(gdx_cylinder, center) &&
              offsetof(gdx_plane, axis_vec) == offsetof(gdx_cone, axis_vec) &&
              offsetof(gdx_plane, ref_vec) == offsetof(gdx_sphere, ref_vec) &&
              offsetof(gdx_plane, ref_vec) == offsetof(gdx_torus, ref_vec) &&
              offsetof(gdx_plane, center) == offsetof(gdx_torus, center));

int gdx__TransformNurbSurfCtrlPts(int /*flags*/, gdx_nurb_surf *rec, const mth_Matrix34 *m)
{
    for (int j = 0; j < rec->num_of_v_ctrl_pts; ++j) {
        // Row j holds the u points for one v index, four doubles each, and is transformed onto
        // itself.
        auto *row = reinterpret_cast<double(*)[4]>(rec->ctrl_pts[j]);
        gdx__TransformHomogPoints(0, rec->num_of_u_ctrl_pts, m, rec->rational, row, row);
    }
    return 0;
}

int gdx__TransformSplineSurfCoefs(int /*flags*/, gdx_spline_surf *rec, const mth_Matrix34 *m)
{
    // Both degrees are inclusive: a patch of degree 3 by 3 has 16 coefficients, and the (0, 0) one
    // alone takes the translation, since the others multiply powers of the parameters.
    for (int i = 0; i < rec->nusegs; ++i)
        for (int j = 0; j < rec->nvsegs; ++j)
            for (int b = 0; b <= rec->v_degree; ++b)
                for (int a = 0; a <= rec->u_degree; ++a)
                    Transform1(a == 0 && b == 0 ? 0 : GDX_XFORM_DIRECTION, m, rec->poly_surf[i][j].patches[b][a]);
    return 0;
}

int gdx__TransformPointDirs(int /*flags*/, int type, double point[3], double dir1[3], double dir2[3],
                            const mth_Matrix34 *m)
{
    const double det = gdx__TransformDeterminant(m);
    // This check and the next come before the first write, so a refused placement leaves the point
    // and both directions as they were. A plane has no such limit on mirrors.
    if (det < 0.0 && type != GDX_PLANE)
        return mpm_IssueMessage(0, GDX_NEG_DET_MATRIX, MPM_ERROR);
    // Radii, heights and the frame's orthogonality do not follow a scaling or a shear.
    if (!IsRigid(m))
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    Transform1(0, m, point);
    Transform1(GDX_XFORM_DIRECTION, m, dir1);
    Transform1(GDX_XFORM_DIRECTION, m, dir2);
    // A mirror M reverses cross products: M(a x b) = -(Ma x Mb). Negating dir1 makes dir1 x dir2
    // the image of the old product. Mirroring in z takes dir1 from (0, 0, 1) to (0, 0, -1), and
    // the negation brings it back.
    if (type == GDX_PLANE && det < 0.0)
        for (int k = 0; k < 3; ++k)
            dir1[k] = -dir1[k];
    return 0;
}

int gdx__TransformCurveAxis(int /*flags*/, int /*type*/, double point[3], double vec[3], db_ptr *curve, db_ptr owner,
                            const mth_Matrix34 *m)
{
    // A revolution stays one only under a rigid placement.
    if (!IsRigid(m))
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    // The steps that can fail run before the axis is touched, so the point and vector keep their
    // values on an error.
    if (const int status = gdx__UnshareChild(owner, curve))
        return status;
    if (const int status = gdx_TransformCurve(0, *curve, m))
        return status;
    Transform1(0, m, point);
    Transform1(GDX_XFORM_DIRECTION, m, vec);
    // Under a mirror, a turn by an angle about v becomes the opposite turn about the mapped v,
    // which equals the same turn about its negative.
    if (gdx__TransformDeterminant(m) < 0.0)
        for (int k = 0; k < 3; ++k)
            vec[k] = -vec[k];
    return 0;
}

int gdx_TransformSurface(int /*flags*/, db_ptr surface, const mth_Matrix34 *m)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, surface, &record))
        return status;
    int changed = 0;
    const int status = TransformRecord(record, m, &changed);
    // Several branches leave changed at 0 even though they write the record, so success alone also
    // marks it modified.
    return lock.Release(status, changed || status == 0 ? MDA_UNLOCK_MODIFIED : 0);
}
