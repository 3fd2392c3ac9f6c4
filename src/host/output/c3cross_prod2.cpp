// c3cross_prod2 - exported 3-vector cross product; returns its length.
#include "zolqa_private.h"

extern "C" ZOLQA_EXPORT double c3cross_prod2(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return c3length(out);
}
