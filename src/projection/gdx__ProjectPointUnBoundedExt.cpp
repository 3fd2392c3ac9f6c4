// gdx__ProjectPointUnBoundedExt - point projection onto an extruded surface of unbounded length through a bounded, re-framed copy.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "fmt.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "gpj.h"
#include "mda.h"
#include "mda_lock.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Frees the approximation workspace on each way out of ZExtent, but only once open is set, that is
// after the workspace was really created.
struct Workspace {
    bool open = false;
    ~Workspace()
    {
        if (open)
            gdx_FreeApproxWorkspace();
    }
};

// The z extent of the curve's linear approximation (3 points per segment).
int ZExtent(db_ptr curve, double *zmin, double *zmax)
{
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    Workspace ws;
    if (int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 0, 0, 0, &desc))
        return status;
    ws.open = true;
    int status = gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG);
    if (status == 0)
        status = gdx_SetApproxTolerance(gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL));
    if (status == 0)
        status = gdx_SetApproxPntsPerSeg(3);
    if (status == 0)
        status = gdx__ApproxCurveEntity(0, curve);
    if (status)
        return status;
    const gdx_ApproxWorkspace *top = gdx_ApproxWorkspaceStack;
    // Without a point the loop would leave the extent at its inverted start values, DBL_MAX and
    // -DBL_MAX.
    if (top->num_points < 1)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    *zmin = DBL_MAX;
    *zmax = -DBL_MAX;
    for (int i = 0; i < top->num_points; ++i) {
        *zmin = std::min(*zmin, top->points[i][2]);
        *zmax = std::max(*zmax, top->points[i][2]);
    }
    return 0;
}

// The projection on the stored copy; *u, *v in the given surface's own parameters.
int OnCopy(int flags, int model, const gdx_ext_surf *rec, db_ptr copy, const double P[3], int limit, double *u,
           double *v)
{
    // Moves the copy into a frame with the extrusion along +z, makes it just long enough, and
    // projects P at a height in the middle of it. The height taken away is put back into v at the
    // end.
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, copy, range))
        return status;
    double D[GDX_SURF_STRIDE + 2][3] = {};
    // The frame is built from the surface point and first derivatives at the lower u bound and v =
    // 0.
    if (int status = gdx_EvalSurfDerivs(0, copy, range[0], 0.0, 1, D))
        return status;
    const double *S0 = D[0], *Su = D[gdx_SurfIndex(1, 0)], *Sv = D[gdx_SurfIndex(0, 1)];
    const double lv = std::sqrt(Dot(Sv, Sv));
    double E[3] = {0, 0, 0}, T[3], N[3];
    for (int k = 0; k < 3; ++k)
        E[k] = lv > 0.0 ? Sv[k] / lv : 0.0;
    // Su may lean along the extrusion; taking out its part along E leaves T perpendicular to E.
    const double se = Dot(Su, E);
    for (int k = 0; k < 3; ++k)
        T[k] = Su[k] - se * E[k];
    N[0] = T[1] * E[2] - T[2] * E[1];
    N[1] = T[2] * E[0] - T[0] * E[2];
    N[2] = T[0] * E[1] - T[1] * E[0];
    const double ln = std::sqrt(Dot(N, N)), lt = std::sqrt(Dot(T, T));
    // Fails for a zero extrusion vector, where E and so N are zero, and for a curve tangent
    // parallel to the extrusion, where T vanishes. The divisions below rely on this check.
    if (!(ln > 0.0) || !(lt > 0.0)) {
        // The message names the caller's surface, not the temporary copy.
        const long handle = static_cast<long>(rec->header.self);
        const int status = mpm_IssueMessage(0, GDX_DEGEN_SURFACE, MPM_ERROR);
        fmt_PrintStdout("Degenerate entity %<PTR> (%<PTR2>)... ", handle, handle);
        return status;
    }
    for (int k = 0; k < 3; ++k) {
        N[k] /= ln;
        T[k] /= lt;
    }
    // Rows N, T, E: S0 goes to the origin and the extrusion to +z.
    const mth_Matrix34 M = {{N[0], N[1], N[2], -Dot(N, S0), T[0], T[1], T[2], -Dot(T, S0), E[0], E[1], E[2],
                             -Dot(E, S0)}};
    if (int status = gdx_TransformSurface(0, copy, &M))
        return status;
    double h = 0.0, zmin = 0.0, zmax = 0.0, L = 0.0;
    {
        // The write lock covers only the change of v_parm and is released before the copy is
        // projected onto.
        mda_LockGuard lock;
        void *record = nullptr;
        if (int status = lock.Lock(MDA_LOCK_WRITE, copy, &record))
            return status;
        auto *c = static_cast<gdx_ext_surf *>(record);
        // Measured after the transformation, so z runs along the extrusion and the start of the
        // curve lies at z = 0.
        if (int status = ZExtent(c->gen_curve, &zmin, &zmax))
            return lock.Release(status, 0, "gdx__ProjectPointUnBoundedExt", __LINE__);
        L = c->extrude_vec[2];
        // Makes the copy twice the curve's z extent plus one extrusion vector long. With z from -1
        // to 2 and L = 4, v_parm is 3 / 4 * 2 + 1 = 2.5, a height of 10.
        c->v_parm = (zmax - zmin) / L * 2.0 + 1.0;
        if (int status = lock.Release(0, MDA_UNLOCK_MODIFIED, "gdx__ProjectPointUnBoundedExt", __LINE__))
            return status;
    }
    double Q[3];
    for (int r = 0; r < 3; ++r)
        Q[r] = M.m[4 * r] * P[0] + M.m[4 * r + 1] * P[1] + M.m[4 * r + 2] * P[2] + M.m[4 * r + 3];
    // The true height is kept for v: with h = 25, h2 = 5 and L = 4, the shift adds 5 to cv.
    h = Q[2];
    // Half the height of the copy, 5 in the example above. Each ruling starts between -1 and 2 and
    // is 10 long, so it passes z = 5 and the foot stays clear of the ends. Sliding the point along
    // an unbounded extrusion does not change its distance.
    const double h2 = L / 2.0 + (zmax - zmin);
    Q[2] = h2;
    double foot[3], cu = 0.0, cv = 0.0;
    // A private grid: the copy is deleted afterwards, so no grid of it may outlive the call.
    const int status = gdx__ProjectPointSurfaceDb(flags & ~GDX_PROJ_NORMALISED, model, copy, nullptr, Q, 0.0, 0.0,
                                                  limit, foot, &cu, &cv);
    if (status != 0 && status != GDX_NOCONVERGE)
        return status;
    gdx_CurveRange gen;
    if (int s = gdx_GetCurveRange(0, rec->gen_curve, gen))
        return s;
    *u = gdx__ProjDenorm(cu, gen[0], gen[1]);
    *v = cv + (h - h2) / L;
    return status;
}

} // namespace

// Works on a deletable copy, so the given surface is never moved or resized. Only the parameters
// come back from the copy; the point is evaluated on the original record.
int gdx__ProjectPointUnBoundedExt(int flags, int model, const gdx_ext_surf *rec, gdx_rect_mesh ** /*cache*/,
                                  const double P[3], int limit, double out_point[3], double *out_u, double *out_v)
{
    db_ptr copy = MDA_NULL_PTR;
    if (int status = gdx_CopyEntity(0, model, rec->header.self, &copy))
        return status;
    double u = 0.0, v = 0.0;
    int status = OnCopy(flags, model, rec, copy, P, limit, &u, &v);
    if (status == 0 || status == GDX_NOCONVERGE) {
        // The foot found on the copy lies in the moved frame, so out_point is computed afresh from
        // u and v.
        if (int s = gdx__EvalSurfPointByType(0, rec, u, v, out_point))
            status = s;
    }
    if (gdx_DeleteEntityTree(0, copy) != 0 && (status == 0 || status == GDX_NOCONVERGE))
        status = mda_CleanupError("gdx__ProjectPointUnBoundedExt", __LINE__);
    if (status == 0 || status == GDX_NOCONVERGE) {
        gdx_CurveRange gen;
        // Only u is normalised; v counts extrusion vectors and is handed over as it is. The copy
        // is already gone here, so the early return leaks nothing.
        if (flags & GDX_PROJ_NORMALISED) {
            if (int s = gdx_GetCurveRange(0, rec->gen_curve, gen))
                return s;
            u = gdx__ProjNorm(u, gen[0], gen[1]);
        }
        *out_u = u;
        *out_v = v;
    }
    return status;
}
