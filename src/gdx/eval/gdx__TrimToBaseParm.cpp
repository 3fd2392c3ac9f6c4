// gdx__TrimToBaseParm - the base-curve parameter of a trim-curve parameter.
#include <cmath>

#include "gdx_eval_private.h"

namespace {
// Periods added one by one at most; a value further away first jumps close by a multiple.
constexpr int kMaxSteps = 64;
}

int gdx__TrimToBaseParm(int flags, double t, int closed, int sense, const double trim[2], const gdx_CurveRange base,
                        double *out)
{
    (void)flags;
    double b = sense != 0 ? trim[0] + t : trim[0] - t;
    const double lo = base[0];
    const double hi = base[1];
    const double P = hi - lo;
    // On a closed base, whole periods towards the range.
    if (closed && P > 0.0 && std::isfinite(P) && std::isfinite(b)) {
        const double tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
        if (b < lo - tol) {
            const double k = std::floor((lo - tol - b) / P);
            if (k > 1.0)
                b += (k - 1.0) * P;
            for (int step = 0; step < kMaxSteps && b < lo - tol; ++step)
                b += P;
        }
        if (b > hi + tol) {
            const double k = std::floor((b - hi - tol) / P);
            if (k > 1.0)
                b -= (k - 1.0) * P;
            for (int step = 0; step < kMaxSteps && b > hi + tol; ++step)
                b -= P;
        }
    }
    *out = b;
    return 0;
}
