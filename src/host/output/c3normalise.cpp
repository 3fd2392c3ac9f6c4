// c3normalise - exported in-place normalisation of a 3-vector; returns its length.
#include "zolqa_private.h"

extern "C" ZOLQA_EXPORT double c3normalise(double v[3])
{
    const double length = c3length(v);
    if (length != 0.0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
    return length;
}
