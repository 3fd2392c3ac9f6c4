// gdx__ExtractSubExtSurf - the piece of an extruded surface: the generatrix piece moved
// to the start height and extruded over the height range of the rectangle.
#include "gcr.h"
#include "gcv_private.h"

int gdx__ExtractSubExtSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                           int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubExtSurf", 194, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_ext_surf *>(record);
    const bool bounded = rec->v_parm > 0.0;
    gdx_SurfRange range;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status =
            gcv__CheckSubParms(surface, GCV_SUB_IN_RANGE | GCV_SUB_WRAP, u_closed, range[0], range[1], &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gcv__CheckSubParms(surface, bounded ? GCV_SUB_IN_RANGE : GCV_SUB_FORWARD, 0, range[2], range[3],
                                        &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    gdx_CurveRange gen_range;
    if (int status = gdx_GetCurveRange(0, rec->gen_curve, gen_range))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const db_ptr origin = rec->header.origin;
    // The generatrix piece in the curve's own parameters; a bounded surface's u is
    // normalised over the generatrix. The piece runs through the seam of a closed
    // generatrix when u1 < u0.
    const bool whole = bounded && u0 == 0.0 && u1 == 1.0;
    db_ptr gen = MDA_NULL_PTR;
    int status = 0;
    if (whole) {
        status = gdx_CopyEntity(0, model, rec->gen_curve, &gen);
    } else {
        const double t0 = bounded ? gen_range[0] + u0 * (gen_range[1] - gen_range[0]) : u0;
        const double t1 = bounded ? gen_range[0] + u1 * (gen_range[1] - gen_range[0]) : u1;
        status = gdx__ConvertTrimCurve(GDX_CONV_STORE, rec->gen_curve, t0, t1, 1, model, &gen);
    }
    if (status != 0)
        return call.Finish(status, flags, MDA_NULL_PTR);
    call.Temporary(gen);
    if ((status = mda_SetEntityOrigPtr(1, gen, origin)))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (v0 != 0.0) {
        mth_Matrix34 shift = {{1, 0, 0, v0 * rec->extrude_vec[0], 0, 1, 0, v0 * rec->extrude_vec[1], 0, 0, 1,
                               v0 * rec->extrude_vec[2]}};
        if ((status = gdx_TransformCurve(0, gen, &shift)))
            return call.Finish(status, flags, MDA_NULL_PTR);
    }
    db_ptr piece = MDA_NULL_PTR;
    status = gcr_ExtSurf(0, origin, rec->extrude_vec, gen, v1 - v0, model, &piece);
    // The piece's u is normalised over its generatrix: the source's parameters only when
    // that is the whole generatrix of a bounded source, and its height starts at 0.
    if (status == 0 && whole && v0 == 0.0)
        *reparametrized = 0;
    return call.Finish(status, flags, piece);
}
