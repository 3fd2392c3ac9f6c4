// gdx__ExtractSubOffsetCurve - the piece of an offset curve between two base parameters:
// a new offset curve with the narrower range over a copy of the base.
#include "gcv_private.h"

int gdx__ExtractSubOffsetCurve(int flags, const gdx_offset_curve *rec, int model, double s0, double s1, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!gcv__SnapIntoRange(s0, rec->t0, rec->t1) || !gcv__SnapIntoRange(s1, rec->t0, rec->t1) || !(s1 > s0))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);
    gdx_offset_curve *copy = nullptr;
    if (const int status = mda_CopyEntity(0, model, nullptr, rec, &copy))
        return status;
    gcv__Record<void> piece(copy);
    copy->t0 = s0;
    copy->t1 = s1;
    if (const int status = gcv__HandBack(flags, piece, rec->header.origin, out)) {
        gdx__FreeEntityRecordTree(0, piece.release());
        return status;
    }
    return 0;
}
