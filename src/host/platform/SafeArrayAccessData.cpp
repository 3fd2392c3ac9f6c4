// SafeArrayAccessData - the data of a SafeArray, with its lock count raised.
#include "zolqa_private.h"

int32_t SafeArrayAccessData(SAFEARRAY *array, void **data)
{
    if (data)
        *data = nullptr;
    if (!array || !data || !array->pvData)
        return ZOLQA_E_INVALIDARG;
    ++array->cLocks;
    *data = array->pvData;
    return ZOLQA_S_OK;
}
