// gdx__NurbSurfPlane - the plane of a NURB surface's control net.
#include <cmath>
#include <vector>

#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// The Cartesian control point of u index i and v index j.
void NetPoint(const gdx_nurb_surf *rec, int i, int j, double p[3])
{
    // Each v index has its own row of four doubles per point, so u index 2 starts at offset 8.
    const double *c = rec->ctrl_pts[j] + 4 * i;
    const double w = rec->rational ? c[3] : 1.0;
    for (int k = 0; k < 3; ++k)
        p[k] = c[k] / w;
}

} // namespace

// The answer is in not_planar, not in the status: a net that is not planar also returns 0 and
// leaves the plane unwritten.
int gdx__NurbSurfPlane(int /*flags*/, const gdx_nurb_surf *surface, mth_Plane *plane, int *not_planar)
{
    *not_planar = 1;
    const int nu = surface->num_of_u_ctrl_pts, nv = surface->num_of_v_ctrl_pts;
    if (!surface->rational && nu == 2 && nv == 2) {
        double p00[3], p10[3], p01[3], p11[3], a[3], b[3], c[3], n[3];
        NetPoint(surface, 0, 0, p00);
        NetPoint(surface, 1, 0, p10);
        NetPoint(surface, 0, 1, p01);
        NetPoint(surface, 1, 1, p11);
        for (int k = 0; k < 3; ++k)
            a[k] = p10[k] - p00[k], b[k] = p01[k] - p00[k], c[k] = p11[k] - p00[k];
        mth_Cross(a, b, n);
        const double ln = std::sqrt(mth_Dot(3, n, n)), lc = std::sqrt(mth_Dot(3, c, c));
        // Three corners fix the plane and the fourth is tested by its height relative to the
        // diagonal, so a diagonal of 100 allows a height of 0.001. Zero lengths are caught first,
        // before the division.
        if (ln == 0.0 || lc == 0.0 || std::fabs(mth_Dot(3, c, n)) / (lc * ln) > 1e-5)
            return 0;
        for (int k = 0; k < 3; ++k)
            plane->normal[k] = n[k] / ln;
        // Points x of the plane satisfy normal · x = d.
        plane->d = mth_Dot(3, plane->normal, p00);
        *not_planar = 0;
        return 0;
    }
    std::vector<double> pts;
    try {
        pts.resize(static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv) * 3);
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // The u index runs fastest: with four points in u, the point at i = 1, j = 2 is number 9 and
    // starts at offset 27.
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            NetPoint(surface, i, j, &pts[3 * (static_cast<std::size_t>(i) + static_cast<std::size_t>(nu) * j)]);
    double normal[3], d = 0.0;
    // A fit result below 1 leaves the net reported as not planar.
    if (mth_FitPlane(0, pts.data(), nu * nv, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), normal, &d) < 1)
        return 0;
    for (int k = 0; k < 3; ++k)
        plane->normal[k] = normal[k];
    plane->d = d;
    *not_planar = 0;
    return 0;
}
