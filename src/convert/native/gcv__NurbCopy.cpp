// gcv__NurbCopy - an unchanged copy of a NURB curve as the result of a native conversion.
#include "gcv_native_private.h"

int gcv__NurbCopy(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out)
{
    void *raw = nullptr;
    if (const int status = mda_CopyEntityMem(0, call.model, rec, &raw))
        return status;
    gcv__Record<void> copy(raw);
    return gcv__HandBack(call.flags, copy, call.origin, out);
}
