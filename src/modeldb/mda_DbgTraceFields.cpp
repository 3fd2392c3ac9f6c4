// mda_DbgTraceFields - every call of the field walk over an entity, numbered.
#include "mda_dbg_private.h"

namespace {
// Numbers the callback's lines, starting at 1 for each entity; the entry function locks the
// record, walks its fields with the callback and unlocks it.
int trace_number = 0;

int trace_cb(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    FILE *out = mda__DbgOut();
    const char *type_name = type >= 0 && type < DDF_NUM_FIELD_TYPES ? ddf_FieldTypes[type].name : "?";
    std::fprintf(out, "%d: ", ++trace_number);
    std::fprintf(out, "cnt=%d, %s %s, fld=%p, data=%p, taddr=%p\n", static_cast<int>(count), type_name,
                 mda__DbgFieldName(desc), static_cast<const void *>(desc), address, ddf_CurFieldAddr);
    return 0;
}
} // namespace

int mda_DbgTraceFields(int /*flags*/, db_ptr handle)
{
    if (handle == MDA_NULL_PTR || mda_PtrNumber(handle) == 0)
        return 0;
    if (mda__DbgPrintDeleted(handle))
        return 0;
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    // The outer count is put back after the walk, so a nested trace does not disturb it.
    const int saved = trace_number;
    trace_number = 0;
    const int walked = mda_TraverseEntity(0, record, trace_cb);
    trace_number = saved;
    // The unlock comes before the walk's result is examined, so a failed walk does not leave the
    // entity locked.
    const int unlocked = mda_Unlock(0, handle);
    if (walked != 0 && walked != MDA_WALK_STOP)
        return walked;
    // A walk error takes precedence over this status.
    return unlocked;
}
