// gcr_Polyline2 - creates a polyline from the caller's array of points, copied into a
// block of its own.
#include <cstring>

#include "gcr_private.h"

int gcr_Polyline2(int flags, db_ptr source, int n, const double (*points)[3], int model, db_ptr *out)
{
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (const int rc = gcr__CheckModel(model))
            return rc;
        if (n <= 0)
            return gcr__Refuse(GCR_POLY_NUM_OF_PNTS);
    }
    // Guards of the copy itself, whatever the flags.
    if (n <= 0 || n > INT32_MAX / 24)
        return gcr__Refuse(GCR_POLY_NUM_OF_PNTS);
    if (points == nullptr || out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    double *copy = nullptr;
    if (const int rc = mda_AllocMem(0, nullptr, n * 24, &copy))
        return rc;
    std::memcpy(copy, points, size_t(n) * 24);
    // gcr_Polyline owns the copy from here on, on success and on failure alike.
    return gcr_Polyline(flags, source, n, copy, model, out);
}
