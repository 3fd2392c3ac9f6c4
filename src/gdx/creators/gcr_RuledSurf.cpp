// gcr_RuledSurf - creates a ruled surface between two curves.
#include "gcr_surf_private.h"

// Links two curve handles in a new GDX_RULED_SURF entity. Unlike creators that use gcr__Owned, it
// allocates, stores and frees the record itself, so a step added after the allocation must keep to
// the shared status path at the end.
int gcr_RuledSurf(int flags, db_ptr source, int end_flag, db_ptr first_curve, db_ptr second_curve, int model,
                  db_ptr *out)
{
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        if (int status = gcr__CheckRef(model, first_curve, gdx_IsCurveType))
            return status;
        if (int status = gcr__CheckRef(model, second_curve, gdx_IsCurveType))
            return status;
    }
    void *record = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_RULED_SURF), &record))
        return status;
    auto *rec = static_cast<gdx_ruled_surf *>(record);
    rec->end_flag = static_cast<char>(end_flag);
    rec->first_curve = first_curve;
    rec->second_curve = second_curve;
    // The source is optional. If recording it fails, the entity is not added, and either failure
    // reaches the same free.
    int status = source != MDA_NULL_PTR ? mda_SetOrigPtr(0, rec, source) : 0;
    if (status == 0)
        status = mda_AddEntity(2, rec, out);
    // The record is freed on failure; a failing free is not reported.
    if (status != 0)
        mda_FreeMem(0, rec);
    return status;
}
