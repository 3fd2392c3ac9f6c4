// gdx__SphereToNurbSurf - the rational NURB sphere: nine meridians of two quarter arcs
// from the south pole to the north pole.
#include <cmath>

#include "gcv_private.h"

namespace {
constexpr double kQ12[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
// Five points of degree 2 need 8 knots. The doubled knot at 0.5 is where the southern and northern
// quarter arcs meet, on the equator.
constexpr double kH8[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
} // namespace

int gdx__SphereToNurbSurf(int flags, int model, const double centre[3], const double axis[3], const double ref[3],
                          double radius, void *out)
{
    if (centre == nullptr || axis == nullptr || ref == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__Record<void> record;
    if (const int status =
            gcv__NewNurbSurfRecord(model, GDX_NSURF_SPHERE, true, {2, 9, kQ12, true}, {2, 5, kH8, false}, record))
        return status;
    auto *rec = static_cast<gdx_nurb_surf *>(record.get());
    const double w = std::sqrt(2.0) * 0.5;
    double south[3], north[3];
    for (int c = 0; c < 3; ++c) {
        south[c] = centre[c] - radius * axis[c];
        north[c] = centre[c] + radius * axis[c];
    }
    // The rows follow the control polygon of a meridian: pole, corner, equator, corner, pole. The
    // corner rows are full-radius circles in the pole planes, so with radius 2 their on-axis
    // points lie 2 * sqrt(2) from the centre, off the sphere. The zero radii collapse all nine
    // points of the first and last rows onto a pole.
    const double *centres[5] = {south, south, centre, north, north};
    const double radii[5] = {0.0, radius, radius, radius, 0.0};
    for (int row = 0; row < 5; ++row) {
        gdx__NurbCircleCtrlPts(centres[row], axis, ref, radii[row], reinterpret_cast<double(*)[4]>(rec->ctrl_pts[row]));
        // The corner rows also carry the middle weight of the meridian arcs. All 9 * 4 homogeneous
        // values are scaled, so the points keep their place and only the weights change: w becomes
        // w * w = 0.5 and 1 becomes w.
        if (row == 1 || row == 3)
            for (int k = 0; k < 36; ++k)
                rec->ctrl_pts[row][k] *= w;
    }
    return gcv__StoreOrHandBack(flags, record, out);
}
