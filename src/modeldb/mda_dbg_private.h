// mda_dbg_private.h - internals of the debugging dumps and consistency checks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ddf.h"
#include "mda_private.h"
#include "mpm.h"

// The stream the dumps write to (standard output when none is set).
inline FILE *mda__DbgOut() { return mda_DbgStream ? mda_DbgStream : stdout; }

// Prints an MDA message at once to the debugging stream, leaving the pending list as it
// is; returns code.
template <class... Args>
int mda__DbgReport(int32_t code, int32_t severity, Args... args)
{
    return mpm_IssueMessage(MPM_PRINT_NOW | MPM_OPTIONS, code, severity, MPM_TAG_STREAM, mda__DbgOut(), MPM_TAG_END,
                            args...);
}

// The model record of an open model, or null.
inline mda_Model *mda__DbgOpenModel(int model)
{
    mda_Model *m = mda__ModelRec(model);
    return m && m->in_use ? m : nullptr;
}

// True for a number whose entity is live (handed out, neither DELETED nor RESERVED).
inline bool mda__DbgIsLive(const mda_Model *m, int32_t number)
{
    if (number < 1 || number >= m->next_number)
        return false;
    return !(mda__Entry(m, number)->status & (MDA_DELETED | MDA_RESERVED));
}

// "Entity #m:n (0x...) has been deleted.\n" when the handle names a deleted number;
// true when it did.
bool mda__DbgPrintDeleted(db_ptr handle);
// The db_ptr, orig db_ptr and TF lines of a locked entity's record.
void mda__DbgPrintHeader(const void *record);
// The parents of an entity: the count line and one line for each.
int mda__DbgPrintParents(db_ptr handle);

// The index suffix of element i of a field ("[i]", "[i][j]", ...; nothing for a scalar)
// into out (at least 64 bytes). field is the record's field for pointer-held arrays
// (ddf_CurFieldAddr during the walk), else null.
void mda__DbgIndexSuffix(const ddf_FieldDesc *desc, void *field, int32_t count, int32_t i, char *out,
                         std::size_t size);

// The name of a descriptor's field in the current definition, or "**No name**".
const char *mda__DbgFieldName(const ddf_FieldDesc *desc);

// Field callback of mda_DbgPrintEntity: one line per element.
int mda__DbgPrintFieldCB(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc);

// Checks the entity's paging-file copy: block sizes, block indices and link variables.
// The first finding's code (printed at once; a large block is only a warning), or 0.
int mda__DbgCheckDBlock(int flags, db_ptr handle);
// Checks a memory chain: block headers and link variables. The first finding's code
// (printed at once), or 0.
int mda__DbgCheckEntityMem(int flags, void *record);
