// gdx__FindBreakpoint - the interval of a breakpoint sequence that holds a parameter.
#include "gdx_eval_private.h"

// Takes the first non-empty interval holding t, ends included, scanning upwards for the left flags
// and downwards otherwise. For breakpoints 0, 1, 1, 2 and t = 1 that gives 0 or 2.
int gdx__FindBreakpoint(int flags, int count, const double *breakpoints, double t)
{
    if (breakpoints == nullptr)
        return -1;
    const double *b = breakpoints;
    if (flags & (GDX_LEFT_U | GDX_LEFT_V)) {
        for (int i = 0; i <= count - 2; ++i)
            if (b[i + 1] > b[i] && b[i] <= t && t <= b[i + 1])
                return i;
    } else {
        for (int i = count - 2; i >= 0; --i)
            if (b[i + 1] > b[i] && b[i] <= t && t <= b[i + 1])
                return i;
    }
    return -1;
}
