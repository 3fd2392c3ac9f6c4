// gdx__ConvertNurbToCylinder - the cylinder of a rational NURB surface of one circular
// and one straight direction, from its axis.
#include "gcv_private.h"

namespace {

// Takes the axis from two surface normals through gdx__NurbSurfCylinderAxis, so unlike the cone it
// needs no opposite points on the circle.
int ToCylinder(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    if (!rec->rational || (rec->u_degree != 1 && rec->v_degree != 1) || (rec->u_closed && rec->v_closed) ||
        (rec->num_of_u_ctrl_pts != 2 && rec->num_of_v_ctrl_pts != 2))
        return gcv__NurbNotForm(flags, GDX_NURBNOTCYLINDER);
    if ((flags & GDX_CONV_ANALYTIC_AS_REV) || (!rec->u_closed && !rec->v_closed))
        return gcv__NurbRecToRevSurf(flags, model, rec, out);
    double radius = 0.0, height = 0.0, base[3], top[3], corner[3];
    int direction = 0;
    // The axis finder returns GDX_NURBNOTCYLINDER without issuing a message when the normals give
    // no axis, so that code goes through gcv__NurbNotForm with the flags. Other failures pass
    // through unchanged.
    if (const int status = gdx__NurbSurfCylinderAxis(0, rec, &radius, &height, base, top, corner, &direction))
        return status == GDX_NURBNOTCYLINDER ? gcv__NurbNotForm(flags, status) : status;
    double axis[3], ref[3];
    // With corner (2,0,0), base (0,0,0) and top (0,0,5), the axis is (0,0,1), the reference
    // (1,0,0), the radius 2 and the height 5. The reference therefore points at the surface's
    // first corner.
    mth_Sub(3, top, base, axis);
    mth_Sub(3, corner, base, ref);
    if (mth_Normalize(3, axis, axis) != 0 || mth_Normalize(3, ref, ref) != 0)
        return gcv__NurbNotForm(flags, GDX_NURBNOTCYLINDER);
    gcv__Record<void> record;
    if (const int status = gcv__NewAnalyticRecord(model, GDX_CYLINDER, base, axis, ref, record))
        return status;
    auto *cyl = static_cast<gdx_cylinder *>(record.get());
    cyl->radius = radius;
    cyl->top_parm = height;
    return gcv__HandBackNative(flags, rec, model, record, nullptr, 0, GDX_NURBNOTCYLINDER, out);
}

} // namespace

int gdx__ConvertNurbToCylinder(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return ToCylinder(flags, model, rec, out); });
}
