// gdx__ExtractSubArc - the piece of a circular arc between two angles: a copy with the
// narrower angle range.
#include "gcv_private.h"

int gdx__ExtractSubArc(int flags, const gdx_arc *rec, int model, double s0, double s1, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!gcv__SnapIntoRange(s0, rec->start_angle, rec->end_angle) ||
        !gcv__SnapIntoRange(s1, rec->start_angle, rec->end_angle) || !(s1 > s0))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);
    gdx_arc *copy = nullptr;
    if (const int status = mda_CopyEntityMem(0, model, rec, &copy))
        return status;
    gcv__Record<void> piece(copy);
    copy->start_angle = s0;
    copy->end_angle = s1;
    return gcv__HandBack(flags, piece, rec->header.origin, out);
}
