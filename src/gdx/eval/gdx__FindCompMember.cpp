// gdx__FindCompMember - the member of a composite curve that holds a composite
// parameter, and the member's own parameter there.
#include "gdx_eval_private.h"

int gdx__FindCompMember(int flags, const gdx_comp_curve *rec, double t, db_ptr *member, double *local)
{
    int index = 0;
    int reversed = 0;
    double u = 0.0;
    if (int status = gdx__LocateCompMember(flags, rec, t, &index, &u, &reversed))
        return status;
    *member = rec->curves[index];
    *local = u;
    return 0;
}
