// gdx__CompCurveJointContinuity - the continuity order of a composite curve: its members'
// own orders and the orders at its joints.
#include <algorithm>

#include "gdx_cont_private.h"

namespace {
// The highest level a joint is tested at when every joint's order is recorded.
constexpr int kJointLevels = 2;

// Point and derivatives up to n of a member at its start (end = 0) or end (end = 1) in the
// composite's direction: a reversed member is evaluated at its other end, from the inside,
// with its odd derivatives negated.
int MemberEnd(db_ptr member, int reversed, int end, int n, gdx_CurveDerivs out)
{
    const int at_own_end = reversed ? !end : end;
    const int flags = GDX_NORMALISED | (at_own_end ? GDX_LEFT_U : 0);
    if (const int status = gdx_EvalCurveDerivs(flags, member, at_own_end ? 1.0 : 0.0, n, out))
        return status;
    if (reversed)
        for (int d = 1; d <= n; d += 2)
            for (int k = 0; k < 3; ++k)
                out[d][k] = -out[d][k];
    return 0;
}

// The order of one joint, the end of member i against the start of member j, tested up
// to max_level (at most the order already found unless every joint is recorded).
int JointOrder(int flags, const gdx_comp_curve *rec, const gdx_ContTolerances *tol, int i, int j, int max_level,
               int *order)
{
    double a[GDX_MAX_DEG + 1][3], b[GDX_MAX_DEG + 1][3];
    const auto reversed = [rec](int k) { return rec->sense != nullptr && rec->sense[k] == 0 ? 1 : 0; };
    if (const int status = MemberEnd(rec->curves[j], reversed(j), 0, max_level, a))
        return status;
    if (const int status = MemberEnd(rec->curves[i], reversed(i), 1, max_level, b))
        return status;
    *order = max_level;
    gdx__ScanJoint(flags, tol, a, b, order);
    return 0;
}

// The own order of a member: NURB, spline and polyline members by their scans, offsets by
// their base; conics, arcs and trimmed curves count as 2.
int MemberOrder(int flags, db_ptr member, const gdx_ContTolerances *tol, int *order)
{
    *order = 2;
    switch (gdx_TypeCode(mda_GetEntityTF(member))) {
    case GDX_NURB_CURVE:
        return gdx__NurbCurveContinuityDb(flags, member, tol, order);
    case GDX_SPLINE_CURVE:
        return gdx__SplineCurveContinuityDb(flags, member, tol, order);
    case GDX_POLYLINE:
        return gdx__PolylineContinuityDb(flags, member, tol, order);
    case GDX_OFFSET_CURVE:
    case GDX_COMP_CURVE:
        return gdx_GetCurveContinuity(flags & ~GDX_CONT_JOINT_CODES, member, tol, order);
    default:
        return 0;
    }
}
} // namespace

int gdx__CompCurveJointContinuity(int flags, gdx_comp_curve *rec, const gdx_ContTolerances *tol, int *order)
{
    const int n = rec->num_of_curves;
    const int record = (flags & GDX_CONT_JOINT_CODES) != 0;
    const int member_flags = flags & ~GDX_CONT_JOINT_CODES;
    *order = n < 1 ? -1 : 2;
    if (n < 1)
        return 0;
    if (record && rec->trans_code == nullptr)
        if (const int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(int32_t) * n), &rec->trans_code))
            return status;
    for (int i = 0; i < n; ++i) {
        int own = 2;
        if (const int status = MemberOrder(member_flags, rec->curves[i], tol, &own))
            return status;
        *order = std::min(*order, own);
        if (i == 0)
            continue;
        if (record) {
            int joint = 0;
            if (const int status = JointOrder(member_flags, rec, tol, i - 1, i, kJointLevels, &joint))
                return status;
            rec->trans_code[i - 1] = joint;
            *order = std::min(*order, joint);
        } else if (*order >= 0) {
            if (const int status = JointOrder(member_flags, rec, tol, i - 1, i, *order, order))
                return status;
        }
        if (!record && *order < 0)
            return 0;
    }
    if (rec->closed) {
        if (record) {
            int joint = 0;
            if (const int status = JointOrder(member_flags, rec, tol, n - 1, 0, kJointLevels, &joint))
                return status;
            rec->trans_code[n - 1] = joint;
            *order = std::min(*order, joint);
        } else if (*order >= 0) {
            if (const int status = JointOrder(member_flags, rec, tol, n - 1, 0, *order, order))
                return status;
        }
    } else if (record) {
        rec->trans_code[n - 1] = -1;
    }
    return 0;
}
