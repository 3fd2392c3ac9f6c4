// get_zolqa_interface - the exported factory: the one process-wide interface object.
#include <new>

#include "zolqa_private.h"

CZolQaImpl *zolqa_Singleton = nullptr;

extern "C" ZOLQA_EXPORT int get_zolqa_interface(int version, CZolQa **out)
{
    if (version != ZOLQA_INTERFACE_VERSION) {
        if (out)
            *out = nullptr;
        return 1;
    }
    if (!zolqa_Singleton)
        zolqa_Singleton = new (std::nothrow) CZolQaImpl;
    if (out)
        *out = zolqa_Singleton;
    return 0;
}
