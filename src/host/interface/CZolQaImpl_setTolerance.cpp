// CZolQaImpl::setTolerance - keeps the facet tolerance (checked by the facetting).
#include "zolqa_private.h"

void CZolQaImpl::setTolerance(double value)
{
    tolerance = value;
}
