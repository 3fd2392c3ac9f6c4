// gdx__ConvertTrimSplineToSplineCrv - the trimmed piece of a spline curve, cut from its
// NURB form and turned back into a spline curve.
#include "gcv_private.h"

int gdx__ConvertTrimSplineToSplineCrv(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    db_ptr nurb = MDA_NULL_PTR;
    if (const int status = gdx_ConvertSplineToNurbCurve(GDX_CONV_STORE, model, base, tol * 0.0001, &nurb))
        return status;
    void *raw = nullptr;
    int status = gdx__ConvertTrimNurbToNurbCurve(0, nurb, t0, t1, sense, model, &raw);
    gcv__Record<void> piece(raw);
    if (status == 0)
        status = gdx__NurbToSplineCurve(flags, model, static_cast<const gdx_nurb_curve *>(raw), tol, out);
    piece.reset();
    if (gdx_DeleteEntityTree(0, nurb) != 0) {
        // The failure replaces the status: a result already handed back is removed.
        if (status == 0) {
            if (flags & GDX_CONV_STORE)
                gdx_DeleteEntityTree(0, *static_cast<db_ptr *>(out));
            else
                gdx__FreeEntityRecordTree(0, *static_cast<void **>(out));
        }
        return mda_CleanupError(__FILE__, __LINE__);
    }
    return status;
}
