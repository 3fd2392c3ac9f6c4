// gdx__ExtractSubSplineSurf - the piece of a spline surface, cut from its exact NURB
// form and turned back into a spline surface.
#include "gcv_private.h"

int gdx__ExtractSubSplineSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                              int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubSplineSurf", 168, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_spline_surf *>(record);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // The NURB form keeps the breakpoints as its knots, and so the surface's parameters.
    db_ptr nurb = MDA_NULL_PTR;
    if (int status = gdx__ConvertSplineToNurbSurf(GDX_CONV_STORE, model, rec, tol, &nurb))
        return call.Finish(status, flags, MDA_NULL_PTR);
    call.Temporary(nurb);
    db_ptr nurb_piece = MDA_NULL_PTR;
    if (int status = gdx__ExtractSubNurbSurf(0, nurb, model, u0, u1, v0, v1, reparametrized, &nurb_piece)) {
        // The refusal names the spline surface, not its temporary NURB form.
        if (status == GDX_BADSUBPARMS)
            mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, surface);
        return call.Finish(status, flags, MDA_NULL_PTR);
    }
    call.Temporary(nurb_piece);
    void *piece_rec = nullptr;
    mda_LockGuard piece_lock;
    if (int status = piece_lock.Lock(0, nurb_piece, &piece_rec))
        return call.Finish(status, flags, MDA_NULL_PTR);
    db_ptr piece = MDA_NULL_PTR;
    int status = gdx__ConvertNurbToSplineSurf(GDX_CONV_STORE, model, static_cast<const gdx_nurb_surf *>(piece_rec),
                                              tol, &piece);
    status = piece_lock.Release(status, 0, "gdx__ExtractSubSplineSurf", 168);
    if (status == 0)
        status = mda_SetEntityOrigPtr(1, piece, rec->header.origin);
    return call.Finish(status, flags, piece);
}
