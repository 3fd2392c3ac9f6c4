// gdx__FindKnotSpan - the knot span of a parameter: the span remembered for the knot
// vector when it holds the parameter, else a search.
#include "bsp.h"
#include "gdx_eval_private.h"

int gdx__FindKnotSpan(int flags, const double *knots, int num_of_knots, int order, double t)
{
    const gdx_SpanMemoSlot &memo = gdx__SpanMemoSlot(knots);
    if (memo.knots == knots && knots != nullptr && order >= 1 && num_of_knots >= 2 * order &&
        gdx__SpanHolds(knots, memo.span, order - 1, num_of_knots - order, t, (flags & (GDX_LEFT_U | GDX_LEFT_V)) != 0))
        return memo.span;
    return gdx__SearchKnotSpan(flags, knots, num_of_knots, order, t);
}
