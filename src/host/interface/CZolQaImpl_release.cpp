// CZolQaImpl::release - destroys the interface object; a host that did not terminate
// first has the library stopped here, so that no model or paging file outlives it.
#include "zolqa_private.h"

void CZolQaImpl::release()
{
    if (initialised)
        terminate();
    if (zolqa_Singleton == this)
        zolqa_Singleton = nullptr;
    delete this;
}
