// gdx__ConvertNurbToPlane - the plane of a flat bilinear NURB surface: its corner P00,
// its first edge's direction and the lengths of its two edges.
#include <cmath>

#include "gcv_private.h"

namespace {

// Works straight from the four control points, with no evaluation. Because rational records are
// refused, the coordinates can be used without dividing by a weight.
int ToPlane(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    if (rec->rational || rec->u_degree > 1 || rec->v_degree > 1 || rec->num_of_u_ctrl_pts != 2 ||
        rec->num_of_v_ctrl_pts != 2)
        return gcv__NurbNotForm(flags, GDX_NURBNOTPLANE);
    // Each row of ctrl_pts holds one v index with four doubles per point, so +4 steps along u and
    // the next row steps along v.
    const double *P00 = rec->ctrl_pts[0], *P01 = rec->ctrl_pts[0] + 4, *P10 = rec->ctrl_pts[1],
                 *P11 = rec->ctrl_pts[1] + 4;
    double A01[3], A10[3], A11[3], n[3];
    mth_Sub(3, P01, P00, A01);
    mth_Sub(3, P10, P00, A10);
    mth_Sub(3, P11, P00, A11);
    mth_Cross(A01, A10, n);
    // The dot product is the fourth corner's distance from the plane of the other three. A
    // collapsed or parallel pair of edges has no normal, and the negated comparison also rejects
    // NaN.
    if (mth_Normalize(3, n, n) != 0 ||
        !(std::fabs(mth_Dot(3, A11, n)) <= gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL)))
        return gcv__NurbNotForm(flags, GDX_NURBNOTPLANE);
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_PLANE), &raw))
        return status;
    gcv__Record<void> record(raw);
    auto *plane = static_cast<gdx_plane *>(raw);
    std::copy(P00, P00 + 3, plane->center);
    std::copy(n, n + 3, plane->axis_vec);
    // A01 cannot be zero here, because its cross product with A10 has already been normalised.
    // Edges (3,0,0) and (0,2,0) give reference (1,0,0), u_parm 3 and v_parm 2.
    mth_Normalize(3, A01, plane->ref_vec);
    plane->u_parm = mth_Length(3, A01);
    plane->v_parm = mth_Length(3, A10);
    return gcv__HandBackNative(flags, rec, model, record, nullptr, 0, GDX_NURBNOTPLANE, out);
}

} // namespace

int gdx__ConvertNurbToPlane(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return ToPlane(flags, model, rec, out); });
}
