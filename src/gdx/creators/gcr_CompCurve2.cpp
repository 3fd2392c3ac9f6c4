// gcr_CompCurve2 - creates a composite curve from the caller's arrays, copied into blocks
// of its own.
#include <cstring>
#include <initializer_list>

#include "gcr_private.h"
#include "zox.h"

// Copies the caller's arrays into newly allocated blocks and lets gcr_CompCurve do the rest, so
// the caller keeps its own arrays. Null senses or parm_range are passed on as null blocks. Until
// the final call the blocks belong to this function, and a failed allocation leaves through the
// local fail.
int gcr_CompCurve2(int flags, db_ptr source, const gdx_ContTolerances *tolerances, int n, const db_ptr *curves,
                   const int *senses, const double *parm_range, int model, db_ptr *out)
{
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (const int rc = gcr__CheckModel(model))
            return rc;
        if (n <= 0)
            return gcr__Refuse(GCR_COMP_CURVE_NUM_CURVES);
    }
    // Guards of the copies themselves, whatever the flags.
    if (n <= 0 || n > INT32_MAX / 8)
        return gcr__Refuse(GCR_COMP_CURVE_NUM_CURVES);
    if (curves == nullptr || out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);

    db_ptr *curve_block = nullptr;
    char *sense_block = nullptr;
    double *range_block = nullptr;
    // Captures by reference, so it sees the blocks allocated by the time it is called and skips
    // those still null. One failed free does not stop the others, but it turns the result into
    // ZOX_CLEANUP_ERR.
    auto fail = [&](int status, int line) {
        int failed = 0;
        for (void *block : {static_cast<void *>(curve_block), static_cast<void *>(sense_block),
                            static_cast<void *>(range_block)})
            if (block != nullptr && mda_FreeMemBlock(0, nullptr, block) != 0)
                failed = 1;
        return failed ? mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gcr_CompCurve2", line) : status;
    };
    if (const int rc = mda_AllocMem(0, nullptr, n * int32_t(sizeof(db_ptr)), &curve_block))
        return fail(rc, __LINE__);
    std::memcpy(curve_block, curves, size_t(n) * sizeof(db_ptr));
    if (senses != nullptr) {
        if (const int rc = mda_AllocMem(0, nullptr, n, &sense_block))
            return fail(rc, __LINE__);
        // Keeps the low byte: 0 and 1 pass unchanged, while 2 stays 2 and is refused by
        // gcr_CompCurve when its checks run.
        for (int i = 0; i < n; ++i)
            sense_block[i] = static_cast<char>(senses[i] & 0xFF);
    }
    if (parm_range != nullptr) {
        if (const int rc = mda_AllocMem(0, nullptr, n * int32_t(sizeof(double)), &range_block))
            return fail(rc, __LINE__);
        std::memcpy(range_block, parm_range, size_t(n) * sizeof(double));
    }
    // gcr_CompCurve owns the blocks from here on, on success and on failure alike.
    return gcr_CompCurve(flags, source, tolerances, n, curve_block, sense_block, range_block, model, out);
}
