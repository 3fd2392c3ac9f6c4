// gdx__PolePassageSide - whether a step between two samples jumps across the parameter rectangle next to a pole side.
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

int gdx__PolePassageSide(const gdx__PoleFrame &f, const double a[2], const double b[2], double *value)
{
    for (int d = 0; d < 2; ++d) {
        const int o = 1 - d; // the step runs in d, the pole side lies across o
        if (std::fabs(b[d] - a[d]) < 0.4 * f.period[d])
            continue;
        if (f.lo_side[o] == 1 && std::fabs(b[o] - f.lo[o]) <= 0.2 * f.period[o]) {
            *value = f.lo[o];
            return o;
        }
        if (f.hi_side[o] == 1 && std::fabs(b[o] - f.hi[o]) <= 0.2 * f.period[o]) {
            *value = f.hi[o];
            return o;
        }
    }
    return -1;
}
