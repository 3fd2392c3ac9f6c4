// gdx__ConvertCompToNurbCurve - a composite curve as one joined NURB curve of its members
// in NURB form.
#include <vector>

#include "gcv_private.h"

namespace {
// The member records converted so far, freed on every path.
struct Members {
    std::vector<gdx_nurb_curve *> records;
    ~Members()
    {
        for (gdx_nurb_curve *rec : records)
            mda_FreeMem(0, rec);
    }
};

// The NURB form of one member as an unstored record: a copy of a NURB member, a
// conversion (at degree 3) of any other.
int member_nurb(db_ptr member, int model, double tol, int limit, gdx_nurb_curve **out)
{
    if (gdx_TypeCode(mda_GetEntityTF(member)) != GDX_NURB_CURVE) {
        void *raw = nullptr;
        if (const int status = gdx_ConvertCurveToNurbCurve(0, member, model, tol, 3, limit, &raw))
            return status;
        *out = static_cast<gdx_nurb_curve *>(raw);
        return 0;
    }
    void *raw = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, member, &raw))
        return status;
    return lock.Release(gdx__CopyNurbCurveRecord(0, model, static_cast<const gdx_nurb_curve *>(raw), out));
}
} // namespace

int gdx__ConvertCompToNurbCurve(int flags, const gdx_comp_curve *rec, int model, double tol, int limit, void *out)
{
    if (rec == nullptr || out == nullptr || !gdx__CompCurveShapeOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int n = rec->num_of_curves;
    Members members;
    members.records.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        gdx_nurb_curve *nurb = nullptr;
        if (const int status = member_nurb(rec->curves[i], model, tol, limit, &nurb))
            return status;
        members.records.push_back(nurb);
        // A member used reversed runs the other way in its record, reversed in memory.
        if (rec->sense != nullptr && rec->sense[i] == 0)
            gdx__ReverseNurbArrays(nurb->knots, nurb->num_of_knots, nurb->degree, nurb->ctrl_pts,
                                   nurb->num_of_ctrl_pts, 4, nullptr, 0, nurb->bounds);
    }
    if (const int status = gdx_JoinNurbCurves(flags, model, n, members.records.data(), tol, out))
        return status;
    return gcv__SetResultOrigin(flags, out, rec->header.origin);
}
