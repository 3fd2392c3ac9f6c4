// gdx__ConvertNurbToExtSurf - the extruded surface of a NURB surface straight in one
// direction: its first iso curve across the straight direction swept to the far side.
#include "gcv_private.h"

namespace {

// Measures the sweep along one straight edge from the first corner and takes the iso curve through
// that corner as generatrix. The other straight edges are not compared with it here.
int ToExtSurf(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    // The straight direction: v when it is linear with two points, else u likewise.
    const bool straight_v = rec->v_degree == 1 && rec->num_of_v_ctrl_pts == 2;
    if (!straight_v && !(rec->u_degree == 1 && rec->num_of_u_ctrl_pts == 2))
        return gcv__NurbNotForm(flags, GDX_NURBNOTEXTRUDED);
    // Both measured points share the first parameter of the curved direction, so their difference
    // is the sweep alone. Points (0,0,0) and (0,0,4) give direction (0,0,1) and length 4.
    const double u0 = rec->u_bounds[0], v0 = rec->v_bounds[0];
    double start[3], end[3], E[3];
    if (const int status = gcv__NurbSurfAt(rec, u0, v0, start))
        return status;
    if (const int status = straight_v ? gcv__NurbSurfAt(rec, u0, rec->v_bounds[1], end)
                                      : gcv__NurbSurfAt(rec, rec->u_bounds[1], v0, end))
        return status;
    mth_Sub(3, end, start, E);
    const double length = mth_Length(3, E);
    // The length is read before this call because E is normalised in place. Coincident ends have
    // no direction and are rejected.
    if (mth_Normalize(3, E, E) != 0)
        return gcv__NurbNotForm(flags, GDX_NURBNOTEXTRUDED);
    gcv__Record<gdx_nurb_curve> gen;
    // Flag 0 holds v fixed and GDX_ISO_FIXED_U holds u fixed, so the parameter passed must belong
    // to the straight direction.
    if (const int status = gcv__NurbSurfIso(straight_v ? 0 : GDX_ISO_FIXED_U, rec, model, straight_v ? v0 : u0, gen))
        return status;
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_EXT_SURF), &raw))
        return status;
    gcv__Record<void> record(raw);
    auto *ext = static_cast<gdx_ext_surf *>(raw);
    std::copy(E, E + 3, ext->extrude_vec);
    ext->v_parm = length;
    db_ptr handle = MDA_NULL_PTR;
    if (const int status = gcv__StoreCurve(gen, &handle))
        return status;
    // The handle goes in by address because the rail step may change it. On failure the stored
    // curve must be deleted here, since no surface refers to it yet.
    if (const int status = gcv__NativeRail(flags, model, &handle)) {
        gdx_DeleteEntityTree(0, handle);
        return status;
    }
    ext->gen_curve = handle;
    return gcv__HandBackNative(flags, rec, model, record, &handle, 1, GDX_NURBNOTEXTRUDED, out);
}

} // namespace

int gdx__ConvertNurbToExtSurf(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return ToExtSurf(flags, model, rec, out); });
}
