// gdx__NurbSurfPoint - the point of a NURB surface record.
#include <cstring>

#include "gdx.h"

int gdx__NurbSurfPoint(int flags, const gdx_nurb_surf *rec, double u, double v, double point[3])
{
    double table[1][3];
    const int status = gdx__EvalNurbSurf(flags, rec, 0, 0, u, v, table);
    if (status == 0)
        std::memcpy(point, table[0], sizeof table[0]);
    return status;
}
