// gdx__BaseToTrimParm - the trim-curve parameter of a base-curve parameter.
#include <cmath>

#include "gdx_eval_private.h"

namespace {
// Periods added one by one at most; a value further away first jumps close by a multiple.
constexpr int kMaxSteps = 64;
}

int gdx__BaseToTrimParm(int flags, double b, int closed, int sense, const double trim[2], const gdx_CurveRange base,
                        double *out)
{
    (void)flags;
    double d = sense != 0 ? b - trim[0] : trim[0] - b;
    const double P = base[1] - base[0];
    // On a closed base, whole periods into [0, P].
    if (closed && P > 0.0 && std::isfinite(P) && std::isfinite(d)) {
        const double tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
        if (d < -tol) {
            const double k = std::floor((-tol - d) / P);
            if (k > 1.0)
                d += (k - 1.0) * P;
            for (int step = 0; step < kMaxSteps && d < -tol; ++step)
                d += P;
        }
        if (d > P + tol) {
            const double k = std::floor((d - P - tol) / P);
            if (k > 1.0)
                d -= (k - 1.0) * P;
            for (int step = 0; step < kMaxSteps && d > P + tol; ++step)
                d -= P;
        }
    }
    *out = d;
    return 0;
}
