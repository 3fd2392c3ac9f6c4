// gdx__FacetChooseOuterLoop - the outer loop of a surface closed in both directions chosen by the sign of its parameter-space area, or built.
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

int gdx__FacetChooseOuterLoop(int /*flags*/, db_ptr surface, int *u_flag, int *v_flag, int *outer, int *num_loops,
                              int *total, int **counts, double **xyz, double **uv)
{
    if (*u_flag || *v_flag)
        return 0;
    const double zero = gdx_Tolerances->ZERO_TOL;
    int offset = 0;
    double single_area = 0.0;
    for (int k = 0; k < *num_loops; ++k) {
        const int n = (*counts)[k];
        const double area = mth_PolygonArea(n, 2, *uv + 2 * offset);
        if (area > zero) {
            *outer = k;
            return 0;
        }
        single_area = area;
        offset += n;
    }
    if (*num_loops == 1 && single_area > -gdx_Tolerances->PARM_SPACE_PNT_TOL)
        return 0;
    return gdx__FacetBuildOuterBoundary(0, surface, num_loops, outer, total, counts, xyz, uv);
}
