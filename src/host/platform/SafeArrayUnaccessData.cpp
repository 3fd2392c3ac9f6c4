// SafeArrayUnaccessData - lowers the lock count that SafeArrayAccessData raised.
#include "zolqa_private.h"

int32_t SafeArrayUnaccessData(SAFEARRAY *array)
{
    if (!array || array->cLocks == 0)
        return ZOLQA_E_INVALIDARG;
    --array->cLocks;
    return ZOLQA_S_OK;
}
