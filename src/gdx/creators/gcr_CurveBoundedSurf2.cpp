// gcr_CurveBoundedSurf2 - creates a curve-bounded surface from the caller's array of
// loops.
#include <cstring>

#include "gcr_surf_private.h"

int gcr_CurveBoundedSurf2(int flags, db_ptr source, db_ptr surface, int implicit_outer, int first_is_outer, int n,
                          const db_ptr *loops, int model, db_ptr *out)
{
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    // The model test and the loop test, whatever the flags.
    if (int status = gcr__CheckModel(model))
        return status;
    if (n < 0 || n > (1 << 26) || (n > 0 && loops == nullptr))
        return gcr__Refuse(GCR_INVALID_ARG);
    for (int i = 0; i < n; ++i) {
        const TF tf = mda_GetEntityTF(loops[i]);
        if (tf == MDA_NO_TYPE || gdx_TypeCode(tf) != GDX_COMP_EDGE_CURVE || mda_PtrModel(loops[i]) != model)
            return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
        void *record = nullptr;
        if (int status = mda_Lock(0, loops[i], &record))
            return status;
        const bool closed = static_cast<const gdx_comp_edge_curve *>(record)->closed != 0;
        if (int status = mda_Unlock(0, loops[i]))
            return status;
        if (!closed)
            return gcr__Refuse(GCR_CBS_OPEN_CEC);
    }
    db_ptr *block = nullptr;
    if (n > 0) {
        if (int status = mda_AllocMem(0, nullptr, n * static_cast<int32_t>(sizeof(db_ptr)), &block))
            return status;
        std::memcpy(block, loops, static_cast<size_t>(n) * sizeof(db_ptr));
    }
    // The block is handed over: gcr_CurveBoundedSurf frees it when it fails.
    return gcr_CurveBoundedSurf(flags, source, surface, implicit_outer, first_is_outer, n, block, model, out);
}
