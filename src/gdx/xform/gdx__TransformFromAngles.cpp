// gdx__TransformFromAngles - the placement Rx(ax) Ry(ay) Rz(az) with translation
// (tx, ty, tz).
#include "gdx.h"
#include "mth.h"

int gdx__TransformFromAngles(int /*flags*/, double ax, double ay, double az, double tx, double ty, double tz,
                             mth_Matrix34 *out)
{
    if (!out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double sx, cx, sy, cy, sz, cz;
    mth_SinCos(ax, &sx, &cx);
    mth_SinCos(ay, &sy, &cy);
    mth_SinCos(az, &sz, &cz);
    // Right-handed rotations about the axes, composed as Rx Ry Rz.
    const double rx[9] = {1.0, 0.0, 0.0, 0.0, cx, -sx, 0.0, sx, cx};
    const double ry[9] = {cy, 0.0, sy, 0.0, 1.0, 0.0, -sy, 0.0, cy};
    const double rz[9] = {cz, -sz, 0.0, sz, cz, 0.0, 0.0, 0.0, 1.0};
    double rxy[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rxy[3 * i + j] = rx[3 * i] * ry[j] + rx[3 * i + 1] * ry[3 + j] + rx[3 * i + 2] * ry[6 + j];
    const double t[3] = {tx, ty, tz};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out->m[4 * i + j] = rxy[3 * i] * rz[j] + rxy[3 * i + 1] * rz[3 + j] + rxy[3 * i + 2] * rz[6 + j];
        out->m[4 * i + 3] = t[i];
    }
    return 0;
}
