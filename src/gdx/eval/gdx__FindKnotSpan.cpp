// gdx__FindKnotSpan - the knot span of a parameter: the span remembered for the knot
// vector when it holds the parameter, else a search.
#include "bsp.h"
#include "gdx_eval_private.h"

int gdx__FindKnotSpan(int flags, const double *knots, int num_of_knots, int order, double t)
{
    return gdx__FindKnotSpanMemo(flags, knots, num_of_knots, order, t);
}
