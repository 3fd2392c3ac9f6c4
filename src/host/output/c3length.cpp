// c3length - exported 3-vector length, summed as x*x + (y*y + z*z).
#include <cmath>

#include "zolqa_private.h"

extern "C" ZOLQA_EXPORT double c3length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + (v[1] * v[1] + v[2] * v[2]));
}
