// mda_DbgPrintEntity - dump of one entity: handle, origin, type, every element of every
// field, and the entities that reference it.
#include <cstring>

#include "ddf_private.h"
#include "fmt.h"
#include "mda_dbg_private.h"

// Prints an entity by locking its record, writing a header and letting mda_TraverseEntity call the
// field callback, which writes one line per element of each value or count field. The record is
// read only between the lock and the unlock. The parents come last, after the lock is released,
// and only if both the walk and the unlock succeeded.
int mda__DbgPrintFieldCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    if (!desc || !address || count < 1)
        return 0;
    if (!ddf__IsValueType(type) && type != DDF_T_COUNT)
        return 0; // openings, closings and subentities print nothing
    FILE *out = mda__DbgOut();
    const char *name = mda__DbgFieldName(desc);
    // Only fields flagged DDF_PTRFIXED or DDF_VARIABLE pass ddf_CurFieldAddr on to the index
    // suffix; for others it gets null.
    void *field = (desc->flags & (DDF_PTRFIXED | DDF_VARIABLE)) ? ddf_CurFieldAddr : nullptr;
    char suffix[64];
    return ddf__ForEachElement(desc, count, address, [&](const char *at, int64_t i) {
        mda__DbgIndexSuffix(desc, field, count, static_cast<int32_t>(i), suffix, sizeof suffix);
        switch (type) {
        case DDF_T_SHORT:
            std::fprintf(out, "%s%s = %d\n", name, suffix, ddf__Load<int16_t>(at));
            break;
        case DDF_T_INT:
        case DDF_T_COUNT:
            std::fprintf(out, "%s%s = %d\n", name, suffix, ddf__Load<int32_t>(at));
            break;
        case DDF_T_CHAR:
            // The cast fixes the sign whatever the platform's plain char is: byte 0xFF prints as
            // -1.
            std::fprintf(out, "%s%s = %d\n", name, suffix, static_cast<int>(static_cast<signed char>(*at)));
            break;
        case DDF_T_LONG:
            std::fprintf(out, "%s%s = %ld\n", name, suffix, static_cast<long>(ddf__Load<int32_t>(at)));
            break;
        case DDF_T_FLOAT:
            // The # flag keeps trailing zeros, so 1.0 prints as 1.000000000000000.
            std::fprintf(out, "%s%s = %#.16g\n", name, suffix, static_cast<double>(ddf__Load<float>(at)));
            break;
        case DDF_T_DOUBLE:
            std::fprintf(out, "%s%s = %#.16g\n", name, suffix, ddf__Load<double>(at));
            break;
        case DDF_T_FSTRING: {
            // A fixed string need not be terminated inside its field.
            const int32_t length = ddf__ElemSize(desc);
            const void *end = length > 0 ? std::memchr(at, '\0', static_cast<size_t>(length)) : nullptr;
            // The precision bounds the read: an 8-byte field holding abc and a zero byte shows 3
            // characters, one without a zero byte shows all 8, and a length of 0 or less shows
            // none.
            const int shown = end ? static_cast<int>(static_cast<const char *>(end) - at) : (length > 0 ? length : 0);
            std::fprintf(out, "%s%s = %.*s\n", name, suffix, shown, at);
            break;
        }
        case DDF_T_VSTRING: {
            const char *s = ddf__Load<const char *>(at);
            std::fprintf(out, "%s%s = %s\n", name, suffix, s ? s : "<NULL>");
            break;
        }
        case DDF_T_PTR: {
            const db_ptr p = ddf__Load<db_ptr>(at);
            if (p == MDA_NULL_PTR)
                std::fprintf(out, "%s%s = NULL\n", name, suffix);
            else
                fmt_Print(out, "%s%s = %<PTR> (%<PTR2>)\n", name, suffix, p, p);
            break;
        }
        default:
            break;
        }
        return 0;
    });
}

int mda_DbgPrintEntity(int /*flags*/, db_ptr handle)
{
    if (handle == MDA_NULL_PTR || mda_PtrNumber(handle) == 0)
        return 0;
    // A nonzero result ends the call with status 0 before any lock is taken.
    if (mda__DbgPrintDeleted(handle))
        return 0;
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    mda__DbgPrintHeader(record);
    const int walked = mda_TraverseEntity(0, record, mda__DbgPrintFieldCB);
    // The unlock comes before the walk's status is tested, so a failed walk does not leave the
    // lock held.
    const int unlocked = mda_Unlock(0, handle);
    // MDA_WALK_STOP counts as a normal end, and a walk error takes precedence over an unlock
    // error.
    if (walked != 0 && walked != MDA_WALK_STOP)
        return walked;
    if (unlocked != 0)
        return unlocked;
    return mda__DbgPrintParents(handle);
}
