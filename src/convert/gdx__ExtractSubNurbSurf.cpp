// gdx__ExtractSubNurbSurf - the piece of a NURB surface over a rectangle; a piece across
// a seam is joined from the pieces on either side of it.
#include "gcv_private.h"

namespace {
using Surf = gcv__Record<gdx_nurb_surf>;

int range_piece(const gdx_nurb_surf *rec, double u0, double u1, double v0, double v1, double tol, int model,
                Surf &piece)
{
    gdx_nurb_surf *out = nullptr;
    if (int status = gdx__ExtractNurbSurfRange(0, rec, u0, u1, v0, v1, tol, model, &out))
        return status;
    piece.reset(out);
    return 0;
}

// a followed by b; the joint's parameter to *joint. A refused join is reported here.
int join(int flags, const Surf &a, const Surf &b, double tol, int model, double *joint, Surf &out)
{
    gdx_nurb_surf *joined = nullptr;
    if (int status = gdx__JoinNurbSurfs(flags, a.get(), b.get(), tol, model, joint, &joined))
        return status == GDX_BADDATA ? mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR) : status;
    out.reset(joined);
    return 0;
}

// A wrapping range whose start is the range's end (or whose end is its start) is the
// plain range up to (or from) the seam.
bool wraps(double &a, double &b, double lo, double hi)
{
    if (b >= a)
        return false;
    const double ktol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    if (a >= hi - ktol) {
        a = lo;
        return false;
    }
    if (b <= lo + ktol) {
        b = hi;
        return false;
    }
    return true;
}
} // namespace

int gdx__ExtractSubNurbSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                            int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubNurbSurf", 268, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_nurb_surf *>(record);
    gdx_SurfRange R;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_GetSurfaceRange(0, surface, R))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const int mode = GCV_SUB_IN_RANGE | GCV_SUB_WRAP;
    if (int status = gcv__CheckSubParms(surface, mode, u_closed, R[0], R[1], &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gcv__CheckSubParms(surface, mode, v_closed, R[2], R[3], &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const bool u_wrap = wraps(u0, u1, R[0], R[1]);
    const bool v_wrap = wraps(v0, v1, R[2], R[3]);
    // The pieces before (u) and after the seam, first below the v seam and then above.
    const double ua[2] = {u0, u_wrap ? R[1] : u1}, ub[2] = {R[0], u1};
    const double va[2] = {v0, v_wrap ? R[3] : v1}, vb[2] = {R[2], v1};
    Surf lower, upper, piece;
    double u_joint = 0.0, v_joint = 0.0;
    for (int row = 0; row < (v_wrap ? 2 : 1); ++row) {
        const double *vr = row == 0 ? va : vb;
        Surf &line = row == 0 ? lower : upper;
        if (int status = range_piece(rec, ua[0], ua[1], vr[0], vr[1], tol, model, line))
            return call.Finish(status, flags, MDA_NULL_PTR);
        if (u_wrap) {
            Surf after, joined;
            if (int status = range_piece(rec, ub[0], ub[1], vr[0], vr[1], tol, model, after))
                return call.Finish(status, flags, MDA_NULL_PTR);
            if (int status = join(GDX_JOIN_ALONG_U, line, after, tol, model, &u_joint, joined))
                return call.Finish(status, flags, MDA_NULL_PTR);
            line = std::move(joined);
        }
    }
    if (v_wrap) {
        if (int status = join(0, lower, upper, tol, model, &v_joint, piece))
            return call.Finish(status, flags, MDA_NULL_PTR);
    } else {
        piece = std::move(lower);
    }
    // The joints are as smooth as the surface across its seam: the knots that the joins
    // left there go where the shape allows.
    int removed = 0;
    if (u_wrap && piece->u_degree > 1)
        if (int status = gdx__RemoveNurbSurfKnot(GDX_REMOVE_U_KNOT, piece.get(), u_joint, piece->u_degree - 1, tol,
                                                 &removed))
            return call.Finish(status, flags, MDA_NULL_PTR);
    if (v_wrap && piece->v_degree > 1)
        if (int status = gdx__RemoveNurbSurfKnot(0, piece.get(), v_joint, piece->v_degree - 1, tol, &removed))
            return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = mda_SetOrigPtr(1, piece.get(), rec->header.origin))
        return call.Finish(status, flags, MDA_NULL_PTR);
    db_ptr handle = MDA_NULL_PTR;
    if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, piece.get(), &handle))
        return call.Finish(status, flags, MDA_NULL_PTR);
    piece.release();
    if (!u_wrap && !v_wrap)
        *reparametrized = 0;
    return call.Finish(0, flags, handle);
}
