// gdx__IsCurveDegenerate - whether a curve's sampled extent lies within a tolerance: the
// box of its ends and 17 pseudo-random points.
#include "gdx_props_private.h"

namespace {
// The classic linear congruential generator, one state for the process, started as the
// C library starts its own (seed 1).
uint32_t rand_state = 1;
int NextRand()
{
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int>((rand_state >> 16) & 0x7fff);
}
} // namespace

int gdx__IsCurveDegenerate(int, db_ptr curve, double tol, int *degenerate)
{
    *degenerate = 0;
    gdx_CurveRange r;
    if (int status = gdx_GetCurveRange(0, curve, r))
        return status;
    double lo[3], hi[3];
    for (int k = 0; k < 19; ++k) {
        double t = k == 0 ? r[0] : k == 1 ? r[1] : r[0] + (NextRand() % 32767 / 32767.0) * (r[1] - r[0]);
        if (t > r[1])
            t = r[1];
        double p[1][3];
        // A point that cannot be evaluated leaves the answer unknown: the failure is
        // returned.
        if (int status = gdx_EvalCurveDerivs(0, curve, t, 0, p))
            return status;
        mth_UpdateBox(k > 0, 3, 1, p[0], lo, hi);
    }
    *degenerate = mth_Distance(3, lo, hi) <= tol ? 1 : 0;
    return 0;
}
