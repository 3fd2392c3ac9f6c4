// gcv__CircularNurbSurf - the rational NURB surface between two coaxial circles: the
// cylinder and the cone.
#include "gcv_private.h"

namespace {
// Nine points of degree 2 need 9 + 2 + 1 = 12 knots. The doubled knots at 0.25, 0.5 and 0.75 split
// the circle into four quadratic arcs that share their end points.
constexpr double kQ12[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
constexpr double kL4[4] = {0, 0, 1, 1};
} // namespace

int gcv__CircularNurbSurf(int flags, int model, int form, const double ref[3], double r0, double r1,
                          const double bottom[3], const double top[3], void *out)
{
    if (ref == nullptr || bottom == nullptr || top == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__Record<void> record;
    if (const int status = gcv__NewNurbSurfRecord(model, form, true, {2, 9, kQ12, true}, {1, 2, kL4, false}, record))
        return status;
    auto *rec = static_cast<gdx_nurb_surf *>(record.get());
    double a[3];
    mth_Sub(3, top, bottom, a);
    mth_Normalize(3, a, a);
    // Both rows are built with the same axis and ref, so point k of the bottom row and point k of
    // the top row stand at the same angle, and the degree 1 direction between them is a straight
    // ruling. With r0 equal to r1 this gives the cylinder.
    const double *centres[2] = {bottom, top};
    const double radii[2] = {r0, r1};
    for (int row = 0; row < 2; ++row)
        gdx__NurbCircleCtrlPts(centres[row], a, ref, radii[row], reinterpret_cast<double(*)[4]>(rec->ctrl_pts[row]));
    return gcv__StoreOrHandBack(flags, record, out);
}
