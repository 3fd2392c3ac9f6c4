// bsp__NewCurve - a new NURB curve record for a model with its knot and point blocks.
#include "bsp_private.h"

// Allocates the record first, since both blocks are requested against it, and sets *out only once
// everything has succeeded; on failure it stays nullptr. The knot and point values are left for
// the caller to fill.
int bsp__NewCurve(int model, int degree, int num_of_knots, int num_of_ctrl_pts, gdx_nurb_curve **out)
{
    *out = nullptr;
    // A control point takes 32 bytes, so this bound keeps its byte count within int32_t.
    if (num_of_knots < 1 || num_of_ctrl_pts < 1 || static_cast<long>(num_of_ctrl_pts) > 0x7fffffffL / 32)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_nurb_curve *rec = nullptr;
    if (int rc = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), reinterpret_cast<void **>(&rec)))
        return rc;
    if (int rc = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * num_of_knots), &rec->knots)) {
        mda_FreeMem(0, rec);
        return rc;
    }
    if (int rc = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * 4 * num_of_ctrl_pts), &rec->ctrl_pts)) {
        mda_FreeMem(0, rec);
        return rc;
    }
    rec->degree = degree;
    rec->order = degree + 1;
    rec->num_of_knots = num_of_knots;
    rec->num_of_ctrl_pts = num_of_ctrl_pts;
    *out = rec;
    return 0;
}
