// gdx__GetSeamFrame - the bounds, periods, jump thresholds and closed directions of a surface, as the seam splitters see them.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

int gdx__GetSeamFrame(db_ptr surface, double u_jump, double v_jump, gdx__SeamFrame *frame)
{
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return status;
    // A closed direction with an unbounded range counts as open.
    *frame = {{range[0], range[2]},
              {range[1], range[3]},
              {range[1] - range[0], range[3] - range[2]},
              {u_jump, v_jump},
              {u_closed && std::fabs(range[0]) < FLT_MAX && std::fabs(range[1]) < FLT_MAX,
               v_closed && std::fabs(range[2]) < FLT_MAX && std::fabs(range[3]) < FLT_MAX}};
    return 0;
}
