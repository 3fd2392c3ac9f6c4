// gdx__CopyNurbCurveRecord - an in-memory copy of a NURB curve record for a model.
#include "bsp_private.h"

int gdx__CopyNurbCurveRecord(int flags, int model, const gdx_nurb_curve *rec, gdx_nurb_curve **copy)
{
    return mda_CopyEntityMem(flags, model, rec, copy);
}
