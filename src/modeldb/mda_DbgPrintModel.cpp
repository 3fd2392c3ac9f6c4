// mda_DbgPrintModel - mda_DbgPrintEntity for every live entity of a model.
#include "fmt.h"
#include "mda_dbg_private.h"

namespace {
// The entity callback receives only a handle, so the flags and the first error travel through
// these two variables.
int print_flags = 0;
int print_status = 0;

int print_one(db_ptr handle)
{
    const int status = mda_DbgPrintEntity(print_flags, handle);
    std::fputs("\n\n", mda__DbgOut());
    if (status != 0 && print_status == 0)
        print_status = status;
    // A non-zero result would end the walk, so a failing entity is only remembered and the rest
    // are still printed.
    return 0;
}
} // namespace

int mda_DbgPrintModel(int flags, int model)
{
    if (model == 0)
        return 0;
    if (!mda__DbgOpenModel(model))
        return mda__DbgReport(MDA_INVALID_MODEL, MPM_ERROR);
    // Saving and restoring both variables lets a nested call leave the outer one's state intact.
    const int saved_flags = print_flags, saved_status = print_status;
    print_flags = flags;
    print_status = 0;
    mda_ForEachEntity(0, model, print_one);
    const int result = print_status;
    print_flags = saved_flags;
    print_status = saved_status;
    return result;
}
