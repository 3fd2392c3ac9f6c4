// gdx_RevSurfGeneratrixParms - how far the generatrix of a surface of revolution turns
// about the axis itself, and the direction of a given angle about the axis.
#include <cmath>
#include <cstdlib>

#include "gdx.h"
#include "gdx_approx.h"
#include "mda_lock.h"
#include "mth.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_RevSurfGeneratrixParms";
constexpr int kCleanupLine = 237;
constexpr double kFlat = 1e-5;

bool unit(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(l > 0.0))
        return false;
    for (int k = 0; k < 3; ++k)
        v[k] /= l;
    return true;
}
} // namespace

// Builds a frame with the axis as z and x pointing from the axis to the middle of the generatrix,
// then measures the angle range of the sampled curve in that frame. ref_dir is written only when
// the curve is flat, meaning that it stays in one half-plane; otherwise callers get just the span.
int gdx_RevSurfGeneratrixParms(int, db_ptr generatrix, const double axis_pnt[3], const double axis_dir[3],
                               double angle, double *span, double ref_dir[3])
{
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    double P[1][3];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, generatrix, 0.5, 0, P))
        return status;
    double foot[3], t = 0.0;
    const double dist = mth_ClosestOnLine(2, 3, P[0], axis_pnt, axis_dir, foot, &t);
    // A midpoint on the axis has no direction away from it, so x could not be formed.
    if (dist < tol)
        return mpm_IssueMessage(0, GDX_CURVE_POINT_ON_REV_AXIS, MPM_ERROR);
    double z[3] = {axis_dir[0], axis_dir[1], axis_dir[2]};
    double x[3] = {P[0][0] - foot[0], P[0][1] - foot[1], P[0][2] - foot[2]};
    if (!unit(z) || !unit(x))
        return mpm_IssueMessage(0, GDX_CURVE_POINT_ON_REV_AXIS, MPM_ERROR);
    double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    unit(y);
    mth_Matrix34 to_frame;
    if (int status = mth_AxesMatrixInverse(0, x, y, z, axis_pnt, to_frame.m))
        return status;
    // The transform into the frame works in place, so a copy takes it and the generatrix keeps its
    // position.
    db_ptr copy = MDA_NULL_PTR;
    if (int status = gdx_CopyEntity(0, mda_PtrModel(generatrix), generatrix, &copy))
        return status;
    // Exits after the copy is made go through here, so the copy is deleted on failure too. A
    // failed delete is reported only when there is no earlier error to hide.
    auto finish = [&](int status) {
        if (gdx_DeleteEntityTree(0, copy) != 0 && status == 0)
            return mda_CleanupError(kSource, kCleanupLine);
        return status;
    };
    if (int status = gdx_TransformCurve(0, copy, &to_frame))
        return finish(status);
    gdx_LinearApproxParms parms;
    gdx_LinearApproxDefaults(0, &parms);
    parms.method = GDX_NUM_OF_POINTS_PER_SEG;
    int n = 0;
    double *points = nullptr;
    if (int status = gdx_LinearApproxCurvePoints(0, &parms, copy, &n, &points))
        return finish(status);
    int nranges = 0;
    mth_AngleRange *ranges = nullptr;
    int status = mth_PolylineAngleRanges(0, 3, n, points, tol, &nranges, &ranges);
    std::free(points);
    // The sweep is the width of one continuous range, so none or several cannot be turned into a
    // span.
    if (status == 0 && nranges != 1)
        status = mpm_IssueMessage(0, GDX_SELF_INT_GENERTRIX, MPM_ERROR);
    if (status == 0) {
        double sweep = ranges[0].end - ranges[0].start;
        // Sampling noise below kFlat is taken as no sweep at all: a range from 1.2 to 1.200004
        // gives exactly 0. The direction is then cos(angle) along x plus sin(angle) along y,
        // turned back to model space, so angle 0 gives x itself and a quarter turn gives y.
        if (std::fabs(sweep) < kFlat) {
            sweep = 0.0;
            mth_Matrix34 to_model;
            const double local[3] = {std::cos(angle), std::sin(angle), 0.0};
            status = mth_AxesMatrix(0, x, y, z, axis_pnt, to_model.m);
            if (status == 0)
                status = mth_RotateVec34(0, local, &to_model, ref_dir);
        }
        *span = sweep;
    }
    std::free(ranges);
    return finish(status);
}
