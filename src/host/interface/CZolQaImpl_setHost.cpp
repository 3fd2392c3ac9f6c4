// CZolQaImpl::setHost - keeps the host services.
#include "zolqa_private.h"

int CZolQaImpl::setHost(CZolQaHost *services)
{
    host = services;
    return 0;
}
