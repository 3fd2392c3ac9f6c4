// gcc__IsCCOLinear - whether a curve chain is straight.
#include "gdx.h"
#include "mth.h"
#include "topology_private.h"

// A chain is straight when each curve is linear and each later cell ends on the line through the
// first cell's ends. An empty chain is not.
int gcc__IsCCOLinear(int, double tol, const CCO *chain)
{
    if (chain->count <= 0)
        return 0;
    const CCO_CELL &ref = chain->cells[0];
    for (int i = 0; i < chain->count; ++i) {
        const CCO_CELL &cell = chain->cells[i];
        if (i > 0 && !mth_IsCollinear(3, tol, ref.start, ref.end, cell.end))
            return 0;
        int linear = 0;
        // A failure status shares the return value with the answer, so callers must tell it from 0
        // and 1.
        if (int status = gdx_IsCurveLinear(0, cell.curve, tol, &linear))
            return status;
        if (!linear)
            return 0;
    }
    return 1;
}
