// gdx_MakeNurbPoint - the point curve at a point, new or rewritten in place.
#include <cmath>

#include "gcv_private.h"

// Builds a curve that stays at one point. With the rewrite flag, out already points at a NURB
// record, and its control points all move to the point while weights, knots and bounds stay as
// they were. Without the flag, a new degree 1 record with two coincident control points is filled
// and passed to gcv__HandBack. Both paths set the type and planarity fields through mark_point.
int gdx_MakeNurbPoint(int flags, int model, const double point[3], void *out)
{
    if (point == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const char xy_planar = std::fabs(point[2]) <= gdx__Tol(&gdx_TolRecord::COPLANAR_TOL) ? 1 : 0;
    auto mark_point = [&](gdx_nurb_curve *rec) {
        rec->type = GDX_NURB_POINT;
        rec->planar = 0;
        rec->periodic = 0;
        rec->xy_planar = xy_planar;
        rec->plane_normal[0] = rec->plane_normal[1] = rec->plane_normal[2] = 0.0;
    };
    if (flags & GDX_CONV_REWRITE) {
        auto *rec = *static_cast<gdx_nurb_curve **>(out);
        if (rec == nullptr || rec->ctrl_pts == nullptr)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        mark_point(rec);
        for (int i = 0; i < rec->num_of_ctrl_pts; ++i) {
            double *cp = rec->ctrl_pts + 4 * i;
            // Control points are stored multiplied by their weight, so the point is scaled by
            // cp[3]: x = 3 at weight 2 is stored as 6.
            for (int c = 0; c < 3; ++c)
                cp[c] = point[c] * cp[3];
        }
        return 0;
    }
    gcv__Record<void> result;
    if (const int status = gcv__NewNurbRecord(model, 1, 2, result))
        return status;
    auto *rec = static_cast<gdx_nurb_curve *>(result.get());
    mark_point(rec);
    const double knots[4] = {0.0, 0.0, 1.0, 1.0};
    std::memcpy(rec->knots, knots, sizeof knots);
    for (int i = 0; i < 2; ++i) {
        double *cp = rec->ctrl_pts + 4 * i;
        cp[0] = point[0];
        cp[1] = point[1];
        cp[2] = point[2];
        cp[3] = 1.0;
    }
    rec->bounds[0] = 0.0;
    rec->bounds[1] = 1.0;
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
