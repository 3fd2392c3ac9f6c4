// gdx__RevAnglePointOnCurve - the angle about the axis of a surface of revolution at a
// value of its angular parameter, by evaluation.
#include <cmath>
#include <numbers>

#include "gdx.h"
#include "mth.h"
#include "topology_private.h"

int gdx__RevAnglePointOnCurve(int, double parameter, db_ptr surface, const double axis_pnt[3],
                              const double axis_dir[3], int flag, double *angle)
{
    gdx_SurfRange sr;
    if (int status = gdx_GetSurfaceRange(0, surface, sr))
        return status;
    // The reference at the start of the angular range, halfway along the other parameter.
    const double ru = flag == 0 ? sr[0] : 0.5 * (sr[0] + sr[1]);
    // The fixed coordinate is reused when the point at parameter is evaluated, so both points lie
    // on one circle about the axis. With flag 0 and v in [0, 4], both are taken at v = 2.
    const double rv = flag == 0 ? 0.5 * (sr[2] + sr[3]) : sr[2];
    double R[3];
    if (int status = gdx_EvalSurfPoint(0, surface, ru, rv, R))
        return status;
    double foot[3], t = 0.0;
    // A reference on the axis has no radial direction, so x below could not be normalised.
    if (mth_ClosestOnLine(2, 3, R, axis_pnt, axis_dir, foot, &t) < gdx_Tolerances->MODEL_SPACE_PNT_TOL)
        return mpm_IssueMessage(0, GDX_CURVE_POINT_ON_REV_AXIS, MPM_ERROR);
    double x[3] = {R[0] - foot[0], R[1] - foot[1], R[2] - foot[2]};
    double z[3] = {axis_dir[0], axis_dir[1], axis_dir[2]};
    mth_Normalize(3, x, x);
    mth_Normalize(3, z, z);
    // y is z cross x, which makes the angle grow counter-clockwise about axis_dir.
    double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    mth_Normalize(3, y, y);
    mth_Matrix34 to_frame;
    if (int status = mth_AxesMatrixInverse(0, x, y, z, axis_pnt, to_frame.m))
        return status;
    double P[3];
    if (int status = flag == 0 ? gdx_EvalSurfPoint(0, surface, parameter, rv, P)
                               : gdx_EvalSurfPoint(0, surface, ru, parameter, P))
        return status;
    mth_TransformPnt34(0, P, &to_frame, P);
    double a = 0.0;
    if (int status = mth_VecPolarAngle(0, P, &a))
        return status;
    // Rounding can put a point at the start of the sweep just below a full turn, which is folded
    // to 0. The end of a closed sweep therefore also gives 0, not 2 pi.
    if (std::fabs(a - 2.0 * std::numbers::pi) < gdx_Tolerances->ANGLE_TOL)
        a = 0.0;
    *angle = a;
    return 0;
}
