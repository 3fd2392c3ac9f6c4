// gdx__LocateCompMember - the member of a composite curve that holds a composite
// parameter, its position in the member list, its own parameter there and its sense.
#include "gdx_eval_private.h"
#include "gdx_private.h"

namespace {
// Running sums of this many members live on the stack; longer composites allocate.
constexpr int kStackMembers = 32;

} // namespace

int gdx__LocateCompMember(int flags, const gdx_comp_curve *rec, double t, int *index, double *local,
                          int *reversed)
{
    if (rec == nullptr || rec->num_of_curves < 1 || rec->curves == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int count = rec->num_of_curves;
    gdx__Scratch<double, kStackMembers> buffer;
    if (int status = buffer.Alloc(static_cast<std::size_t>(count)))
        return status;
    double *cum = buffer.get();

    // Member lengths: the parm_range entries, or the lengths of the member ranges.
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        double length;
        if (rec->parm_range != nullptr)
            length = rec->parm_range[i];
        else {
            gdx_CurveRange range;
            if (int status = gdx_GetCurveRange(0, rec->curves[i], range))
                return status;
            length = range[1] - range[0];
        }
        sum += length;
        cum[i] = sum;
    }
    const double total = cum[count - 1];
    if (!(total > 0.0))
        return mpm_IssueMessage(0, GDX_DEGEN_PARM, MPM_ERROR);
    if (int status = gdx__CheckParm(flags, &t, 0.0, total))
        return status;
    const double T = (flags & GDX_NORMALISED) ? gdx__NormalisedParm(t, 0.0, total) : t;

    // The first member that reaches T; at an exact joint the next one, unless the
    // left-hand limit is asked for.
    int i = 0;
    while (i < count - 1 && cum[i] < T)
        ++i;
    if (!(flags & GDX_LEFT_U))
        while (i < count - 1 && cum[i] == T)
            ++i;

    gdx_CurveRange range;
    if (int status = gdx_GetCurveRange(0, rec->curves[i], range))
        return status;
    const double start = range[0];
    const double end = range[1];
    double u = start + (T - (i > 0 ? cum[i - 1] : 0.0));
    if (u < start)
        u = start;
    if (u > end)
        u = end;
    if (flags & GDX_NORMALISED) {
        u = end > start ? (u - start) / (end - start) : 0.0;
        if (u <= GDX_NORM_LOW)
            u = 0.0;
        else if (u >= GDX_NORM_HIGH)
            u = 1.0;
    }
    // The sense of the member at this position.
    const int rev = rec->sense != nullptr && rec->sense[i] == 0;
    if (rev)
        u = (flags & GDX_NORMALISED) ? 1.0 - u : end - (u - start);
    *index = i;
    *local = u;
    *reversed = rev;
    return 0;
}
