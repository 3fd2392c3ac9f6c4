// gcv__NativeRail - a generatrix or rail curve made native on request.
#include "gcv_private.h"

// Swaps a curve for its native form when GDX_CONV_NATIVE_RAILS is set, and otherwise succeeds
// without touching it.
int gcv__NativeRail(int flags, int model, db_ptr *curve)
{
    if (!(flags & GDX_CONV_NATIVE_RAILS))
        return 0;
    db_ptr native = MDA_NULL_PTR;
    if (const int status = gdx__ConvertNurbCurveToNative(GDX_CONV_STORE | (flags & GDX_CONV_PREFER_SPLINE), *curve,
                                                         model, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &native))
        return status;
    // The old curve goes only once its replacement exists; if deleting it fails, the replacement
    // is dropped and *curve is unchanged.
    if (const int status = gdx_DeleteEntityTree(0, *curve)) {
        gdx_DeleteEntityTree(0, native);
        return status;
    }
    *curve = native;
    return 0;
}
