// gdx__ExtractSubRevSurf - the piece of a revolved surface: the generatrix piece turned
// over the angle range of the rectangle.
#include <cmath>

#include "gcr.h"
#include "gcv_private.h"

// Cuts or copies the generatrix over u, then revolves it from a start to an end angle worked out
// from v. The result keeps the source's parameters only if neither step moved them.
int gdx__ExtractSubRevSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                           int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubRevSurf", 221, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_rev_surf *>(record);
    gdx_SurfRange range;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const int mode = GCV_SUB_IN_RANGE | GCV_SUB_WRAP;
    if (int status = gcv__CheckSubParms(surface, mode, u_closed, range[0], range[1], &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gcv__CheckSubParms(surface, mode, v_closed, range[2], range[3], &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const db_ptr origin = rec->header.origin;
    db_ptr gen = MDA_NULL_PTR;
    int status = 0;
    // The comparison is exact: only the untouched full range takes the plain copy. Otherwise u0
    // and u1 go to the trim as they are, because u is the generatrix's own parameter here, not a
    // normalised one.
    if (u0 == range[0] && u1 == range[1]) {
        status = gdx_CopyEntity(0, model, rec->gen_curve, &gen);
    } else {
        status = gdx__ConvertTrimCurve(GDX_CONV_STORE, rec->gen_curve, u0, u1, 1, model, &gen);
    }
    if (status != 0)
        return call.Finish(status, flags, MDA_NULL_PTR);
    call.Temporary(gen);
    if ((status = mda_SetEntityOrigPtr(1, gen, origin)))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const double turn = 2.0 * M_PI;
    // A start at or past a full turn is brought back by one turn, and the end with it, so the
    // swept angle is unchanged: 7 to 8 becomes about 0.717 to 1.717.
    const double start = v0 >= turn ? v0 - turn : v0;
    // When v1 is not above v0 the piece crosses the seam, and its sweep is the part before the
    // seam plus the part after it. With a range of 0 to 2 pi, v0 = 1.5 pi and v1 = 0.5 pi give an
    // end of 1.5 pi + 0.5 pi + 0.5 pi = 2.5 pi, which stays above the start.
    const double end = v1 > v0 ? (v0 >= turn ? v1 - turn : v1) : start + (v1 - range[2]) + (range[3] - v0);
    db_ptr piece = MDA_NULL_PTR;
    status = gcr_RevSurf(0, origin, rec->revolve_pnt, rec->revolve_vec, start, end, gen, model, &piece);
    if (status == 0) {
        gdx_CurveRange gen_range;
        status = gdx_GetCurveRange(0, gen, gen_range);
        // The new generatrix's range is read back instead of assumed, as the trim may number it
        // differently. A shifted start or an end carried over the seam also leaves *reparametrized
        // at 1.
        if (status == 0 && start == v0 && end == v1 && gen_range[0] == u0 && gen_range[1] == u1)
            *reparametrized = 0;
    }
    return call.Finish(status, flags, piece);
}
