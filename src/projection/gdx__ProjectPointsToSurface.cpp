// gdx__ProjectPointsToSurface - the vertices of a linear approximation projected one after the other onto a surface.
#include "gdx_private.h"
#include "gpj_private.h"

int gdx__ProjectPointsToSurface(int flags, int model, db_ptr surface, db_ptr curve, int *count, double (*uv)[2],
                                double point[3], double foot[3], int *index, const double (*points)[3],
                                double *max_dev2, gdx_rect_mesh **cache)
{
    int closed = 0;
    if (int status = gdx_IsCurveClosed(0, curve, &closed))
        return status;
    const int pflags = flags & GDX_PROJ_OPEN;
    const int n = *count;
    index[0] = 0;
    for (int i = 1; i < n; ++i) {
        index[i] = i;
        if (closed && i == n - 1) {
            // The closing vertex is the first one again.
            uv[i][0] = uv[0][0];
            uv[i][1] = uv[0][1];
            continue;
        }
        const double d2 = mth_DistanceSq(3, point, foot);
        if (d2 > *max_dev2)
            *max_dev2 = d2;
        for (int c = 0; c < 3; ++c)
            point[c] = points[i][c];
        double u = uv[i - 1][0], v = uv[i - 1][1];
        const int status =
            gdx__ProjectPointSurfaceDb(pflags, model, surface, cache, point, u, v, 15, foot, &u, &v);
        if (status != 0 && status != static_cast<int>(GDX_NOCONVERGE))
            return status;
        uv[i][0] = u;
        uv[i][1] = v;
    }
    // The last projected vertex counts as well.
    const double d2 = mth_DistanceSq(3, point, foot);
    if (d2 > *max_dev2)
        *max_dev2 = d2;
    return 0;
}
