// gdx__ExtractSubPlaneSurf - the piece of a plane over a rectangle as a bilinear NURB
// surface with the plane's own parameters.
#include "gcr.h"
#include "gcv_private.h"

namespace {
constexpr int kIndependent = 0x10000; // a block without an owner, for the creator to take over
// The same bit as kIndependent, but passed to gcr_NurbSurf rather than to mda_AllocMem; the two
// are separate flag sets and must not be merged.
constexpr int kNoChecks = 0x10000;
} // namespace

// Evaluates the plane at the four corners of the rectangle and builds a surface of degree 1 by 1
// through them, with knots at the rectangle's own bounds.
int gdx__ExtractSubPlaneSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                             int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubPlaneSurf", 179, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    // No range is enforced here: the mode leaves out GCV_SUB_IN_RANGE and both bounds are passed
    // as 0.0.
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_FORWARD, 0, 0.0, 0.0, &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_FORWARD, 0, 0.0, 0.0, &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    double corner[2][2][3]; // [row along v][column along u]
    const double us[2] = {u0, u1}, vs[2] = {v0, v1};
    // The corners are evaluated before anything is allocated, so a failure here has no blocks to
    // free.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            if (int status = gdx_EvalSurfPoint(0, surface, us[i], vs[j], corner[j][i]))
                return call.Finish(status, flags, MDA_NULL_PTR);
    double *u_knots = nullptr, *v_knots = nullptr, **net = nullptr;
    if (int status = mda_AllocMem(kIndependent, nullptr, 4 * sizeof(double), &u_knots))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = mda_AllocMem(kIndependent, nullptr, 4 * sizeof(double), &v_knots)) {
        mda_FreeMem(0, u_knots);
        return call.Finish(status, flags, MDA_NULL_PTR);
    }
    // Until the creator is called these blocks belong to this function, so each failed allocation
    // must free the ones made before it.
    if (int status = mda_AllocArray(0, nullptr, sizeof(double), &net, 2, 2, 8)) {
        mda_FreeMem(0, u_knots);
        mda_FreeMem(0, v_knots);
        return call.Finish(status, flags, MDA_NULL_PTR);
    }
    // Degree 1 with two control points takes 2 + 1 + 1 = 4 knots, each end doubled: u0 = 2 and u1
    // = 5 give 2, 2, 5, 5. The surface parameter therefore equals the plane's, which is what lets
    // *reparametrized drop to 0.
    for (int k = 0; k < 4; ++k) {
        u_knots[k] = k < 2 ? u0 : u1;
        v_knots[k] = k < 2 ? v0 : v1;
    }
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // Each row holds two points of four doubles, the fourth being the weight; 1.0
            // throughout keeps the surface non-rational in shape.
            double *q = net[j] + 4 * i;
            q[0] = corner[j][i][0];
            q[1] = corner[j][i][1];
            q[2] = corner[j][i][2];
            q[3] = 1.0;
        }
    const db_ptr origin = static_cast<const mda_EntityHeader *>(record)->origin;
    db_ptr piece = MDA_NULL_PTR;
    // The creator owns the three blocks from here on.
    const int status = gcr_NurbSurf(kNoChecks, origin, 1, 1, GDX_NSURF_PLANE, 2, 2, net, u_knots, v_knots, us, vs,
                                    model, &piece);
    if (status == 0)
        *reparametrized = 0;
    return call.Finish(status, flags, piece);
}
