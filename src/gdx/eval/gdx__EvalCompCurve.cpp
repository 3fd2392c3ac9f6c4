// gdx__EvalCompCurve - the point and derivatives of a composite curve: its member at
// the member's own parameter, reversed where the member runs against the composite.
#include "gdx_eval_private.h"

int gdx__EvalCompCurve(int flags, const gdx_comp_curve *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    int index = 0;
    int reversed = 0;
    double local = 0.0;
    if (int status = gdx__LocateCompMember(flags, rec, t, &index, &local, &reversed))
        return status;
    // Inside a reversed member the composite's left is the member's right.
    const int member_flags = reversed ? gdx__MirrorSideFlags(flags) : flags;
    if (int status = gdx_EvalCurveDerivs(member_flags, rec->curves[index], local, n, out))
        return status;
    if (reversed)
        for (int k = 1; k <= n; k += 2)
            for (int c = 0; c < 3; ++c)
                out[k][c] = -out[k][c];
    return 0;
}
