// gdx__ConvertNurbToRuledSurf - the ruled surface of a NURB surface straight in one
// direction: its two boundary iso curves across the straight direction as rails.
#include "gcv_private.h"

namespace {

// Stores both rails before allocating the surface record, so one cleanup block covers a failure at
// any of these steps. No sweep direction is measured, so the rulings need not be parallel.
int ToRuledSurf(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    const bool straight_v = rec->v_degree == 1 && rec->num_of_v_ctrl_pts == 2;
    if (!straight_v && !(rec->u_degree == 1 && rec->num_of_u_ctrl_pts == 2))
        return gcv__NurbNotForm(flags, GDX_NURBNOTRULED);
    const double *ends = straight_v ? rec->v_bounds : rec->u_bounds;
    db_ptr rails[2] = {MDA_NULL_PTR, MDA_NULL_PTR};
    int status = 0;
    // The loop stops at the first failure, which leaves a rail not yet reached at MDA_NULL_PTR.
    // Each curve is stored before gcv__NativeRail, which works on the handle.
    for (int k = 0; k < 2 && status == 0; ++k) {
        gcv__Record<gdx_nurb_curve> iso;
        status = gcv__NurbSurfIso(straight_v ? 0 : GDX_ISO_FIXED_U, rec, model, ends[k], iso);
        if (status == 0)
            status = gcv__StoreCurve(iso, &rails[k]);
        if (status == 0)
            status = gcv__NativeRail(flags, model, &rails[k]);
    }
    void *raw = nullptr;
    if (status == 0)
        status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_RULED_SURF), &raw);
    // Nothing owns the stored rails yet, so returning without this deletion would leave them
    // behind in the model.
    if (status != 0) {
        for (db_ptr h : rails)
            gdx_DeleteEntityTree(0, h);
        return status;
    }
    gcv__Record<void> record(raw);
    auto *ruled = static_cast<gdx_ruled_surf *>(raw);
    ruled->end_flag = 0;
    // The rail at the lower bound comes first, which keeps the ruling running in the same sense as
    // the surface's straight parameter.
    ruled->first_curve = rails[0];
    ruled->second_curve = rails[1];
    return gcv__HandBackNative(flags, rec, model, record, rails, 2, GDX_NURBNOTRULED, out);
}

} // namespace

int gdx__ConvertNurbToRuledSurf(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return ToRuledSurf(flags, model, rec, out); });
}
