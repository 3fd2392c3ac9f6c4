// gdx__CheckUV - the parameter check of a surface: u over its interval, then v.
#include "gdx_eval_private.h"

int gdx__CheckUV(int flags, double *u, double *v, double u0, double u1, double v0, double v1)
{
    double cu = *u;
    double cv = *v;
    if (int status = gdx__CheckParm(flags, &cu, u0, u1))
        return status;
    if (int status = gdx__CheckParm(flags, &cv, v0, v1))
        return status;
    *u = cu;
    *v = cv;
    return 0;
}
