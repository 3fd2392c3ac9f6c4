// gdx__ConvertOffsetToNurbCurve - an offset curve in NURB form: refused until the planar
// offset of NURB curves exists.
#include "gcv_private.h"

int gdx__ConvertOffsetToNurbCurve(int flags, const gdx_offset_curve *rec, int model, double tol, int limit,
                                  void *out)
{
    (void)flags;
    (void)rec;
    (void)model;
    (void)tol;
    (void)limit;
    (void)out;
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
