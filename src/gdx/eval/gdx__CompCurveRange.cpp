// gdx__CompCurveRange - the parameter range of a composite curve: from 0 over the sum of
// its member lengths.
#include "gdx_eval_private.h"

int gdx__CompCurveRange(int flags, const gdx_comp_curve *rec, gdx_CurveRange out)
{
    (void)flags;
    if (rec == nullptr || rec->num_of_curves < 1 || rec->curves == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double total = 0.0;
    for (int i = 0; i < rec->num_of_curves; ++i) {
        if (rec->parm_range != nullptr)
            total += rec->parm_range[i];
        else {
            gdx_CurveRange range;
            if (int status = gdx_GetCurveRange(0, rec->curves[i], range))
                return status;
            total += range[1] - range[0];
        }
    }
    out[0] = 0.0;
    out[1] = total;
    return 0;
}
