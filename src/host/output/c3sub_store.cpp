// c3sub_store - exported 3-vector difference.
#include "zolqa_private.h"

// Subtracts b from a component by component, so out may be a or b.
extern "C" ZOLQA_EXPORT void c3sub_store(double out[3], const double a[3], const double b[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
