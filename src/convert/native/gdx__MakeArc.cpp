// gdx__MakeArc - a new arc record from a centre, two unit axes, a radius and an angle
// range measured from the first axis towards the second.
#include <cmath>

#include "gcv_native_private.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

int gdx__MakeArc(const double centre[3], int model, const double axis1[3], const double axis2[3], double radius,
                 double start, double end, gdx_arc **out)
{
    if (centre == nullptr || axis1 == nullptr || axis2 == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double n[3];
    mth_Cross(axis1, axis2, n);
    if (const int status = mth_Normalize(3, n, n))
        return mpm_IssueMessage(0, status, MPM_ERROR);

    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_ARC), &raw))
        return status;
    gcv__Record<void> record(raw);
    auto *rec = static_cast<gdx_arc *>(raw);
    rec->matrix = nullptr;
    if (n[2] == 1.0) {
        // In a plane parallel to xy: angles from the x axis, no placement.
        rec->center[0] = centre[0];
        rec->center[1] = centre[1];
        rec->z_depth = centre[2];
        const double turn = mth_PolarAngle(axis1[1], axis1[0]);
        start += turn;
        end += turn;
    } else {
        rec->center[0] = rec->center[1] = 0.0;
        rec->z_depth = 0.0;
        mth_Matrix34 m;
        for (int r = 0; r < 3; ++r) {
            m.m[4 * r] = axis1[r];
            m.m[4 * r + 1] = axis2[r];
            m.m[4 * r + 2] = n[r];
            m.m[4 * r + 3] = centre[r];
        }
        if (const int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof m), &rec->matrix))
            return status;
        *rec->matrix = m;
    }
    rec->radius = radius;
    if (end - start <= gdx__Tol(&gdx_TolRecord::ANGLE_TOL))
        end += kTwoPi;
    // The start is kept in [0, 2 pi), the sweep unchanged.
    while (start >= kTwoPi) {
        start -= kTwoPi;
        end -= kTwoPi;
    }
    while (start < 0.0) {
        start += kTwoPi;
        end += kTwoPi;
    }
    rec->start_angle = start;
    rec->end_angle = end;
    *out = static_cast<gdx_arc *>(record.release());
    return 0;
}
