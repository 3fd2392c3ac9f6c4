// gcv__QuarterSpans - the number of rational quadratic spans of an arc or ellipse sweep.
#include "gcv_private.h"

int gcv__QuarterSpans(double sweep)
{
    if (sweep <= 1.5707963267948966)
        return 1;
    if (sweep <= 3.141592653589793)
        return 2;
    if (sweep <= 4.71238898038469)
        return 3;
    return 4;
}
