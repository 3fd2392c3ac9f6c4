// gdx_ConvertTrimCurve - the curve that a stored trim curve stands for, as a curve of its
// base's type.
#include "gcv_private.h"

int gdx_ConvertTrimCurve(int flags, db_ptr trim, int model, void *out)
{
    return gcv__WithLockedRecord<gdx_trim_curve>(trim, GDX_TRIM_CURVE, "gdx_ConvertTrimCurve",
                                                 [&](const gdx_trim_curve *rec) {
                                                     return gdx__ConvertTrimCurve(flags, rec->curve, rec->t0, rec->t1,
                                                                                  rec->sense, model, out);
                                                 });
}
