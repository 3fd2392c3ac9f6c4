// zolqa_TriangleNormal - the unit normal of a triangle, through the exported 3-vector
// functions.
#include "zolqa_private.h"

void zolqa_TriangleNormal(zolqa_Triangle *triangle)
{
    double e1[3];
    double e2[3];
    c3sub_store(e1, triangle->corner[1], triangle->corner[0]);
    c3normalise(e1);
    c3sub_store(e2, triangle->corner[2], triangle->corner[1]);
    c3normalise(e2);
    c3cross_prod2(e1, e2, triangle->normal);
    c3normalise(triangle->normal);
}
