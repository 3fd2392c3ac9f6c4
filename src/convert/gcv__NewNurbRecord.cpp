// gcv__NewNurbRecord - a new NURB curve record with its knot and control point blocks.
#include "gcv_private.h"

int gcv__NewNurbRecord(int model, int degree, int num_pts, gcv__Record<void> &record)
{
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), &raw))
        return status;
    // The caller's record takes ownership before the blocks are allocated, so a failure below
    // leaves nothing loose.
    record.reset(raw);
    auto *rec = static_cast<gdx_nurb_curve *>(raw);
    rec->degree = degree;
    rec->order = degree + 1;
    rec->num_of_ctrl_pts = num_pts;
    // Degree 3 with 4 points gives 8 knots.
    rec->num_of_knots = num_pts + degree + 1;
    if (const int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * rec->num_of_knots), &rec->knots))
        return status;
    // Each control point takes four doubles, x, y, z and weight.
    return mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * 4 * num_pts), &rec->ctrl_pts);
}
