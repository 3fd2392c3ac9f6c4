// gdx__ExtractSubConic - the piece of a conic between two of its parameters: a copy with
// the narrower range.
#include "gcv_private.h"

int gdx__ExtractSubConic(int flags, const gdx_conic *rec, int model, double s0, double s1, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double lo = std::min(rec->t0, rec->t1);
    const double hi = std::max(rec->t0, rec->t1);
    if (!gcv__SnapIntoRange(s0, lo, hi) || !gcv__SnapIntoRange(s1, lo, hi) || !(s1 > s0))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);
    gdx_conic *copy = nullptr;
    if (const int status = mda_CopyEntityMem(0, model, rec, &copy))
        return status;
    gcv__Record<void> piece(copy);
    copy->t0 = s0;
    copy->t1 = s1;
    return gcv__HandBack(flags, piece, rec->header.origin, out);
}
