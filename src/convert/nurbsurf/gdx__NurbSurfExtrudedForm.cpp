// gdx__NurbSurfExtrudedForm - whether a NURB surface's net is the extrusion of a curve:
// straight lines of equal weights with one end-to-end vector in one direction of the net.
#include <cmath>
#include <vector>

#include "gcv_private.h"

namespace {

// Whether every line of the net along the direction (along_v: the columns, point (i, j)
// with j running; else the rows) is straight with equal weights and the vector of the
// first line; that vector into vec.
bool StraightLines(const gdx_nurb_surf *rec, bool along_v, std::vector<double> &pts, double vec[3])
{
    const int lines = along_v ? rec->num_of_u_ctrl_pts : rec->num_of_v_ctrl_pts;
    const int n = along_v ? rec->num_of_v_ctrl_pts : rec->num_of_u_ctrl_pts;
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double angle = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    for (int line = 0; line < lines; ++line) {
        const double w0 = along_v ? rec->ctrl_pts[0][4 * line + 3] : rec->ctrl_pts[line][3];
        for (int k = 0; k < n; ++k) {
            const int i = along_v ? line : k, j = along_v ? k : line;
            if (rec->ctrl_pts[j][4 * i + 3] != w0)
                return false;
            gdx__GetNurbSurfCtrlPoint(rec, i, j, &pts[3 * k]);
        }
        if (!mth_IsPolylineLinear(pts.data(), n, 3, tol, angle))
            return false;
        double d[3];
        for (int c = 0; c < 3; ++c)
            d[c] = pts[3 * (n - 1) + c] - pts[c];
        if (line == 0) {
            for (int c = 0; c < 3; ++c)
                vec[c] = d[c];
        } else if (std::hypot(d[0] - vec[0], d[1] - vec[1], d[2] - vec[2]) >= tol) {
            return false;
        }
    }
    return true;
}

} // namespace

int gdx__NurbSurfExtrudedForm(int, int model, const gdx_nurb_surf *rec, int *is_extruded, gdx_nurb_curve **base,
                              int *along_v, double vector[3], int *perpendicular)
{
    if (rec == nullptr || is_extruded == nullptr || base == nullptr || along_v == nullptr || vector == nullptr ||
        perpendicular == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *is_extruded = 0;
    *base = nullptr;
    *along_v = 0;
    *perpendicular = 0;
    if (rec->u_knots[rec->u_degree] != rec->u_bounds[0] || rec->u_knots[rec->num_of_u_ctrl_pts] != rec->u_bounds[1] ||
        rec->v_knots[rec->v_degree] != rec->v_bounds[0] || rec->v_knots[rec->num_of_v_ctrl_pts] != rec->v_bounds[1])
        return 0;

    std::vector<double> pts;
    try {
        pts.resize(3 * static_cast<size_t>(std::max(rec->num_of_u_ctrl_pts, rec->num_of_v_ctrl_pts)));
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // Every line is tested: a form byte alone does not make the net an extrusion.
    const bool v_first = rec->num_of_v_ctrl_pts < rec->num_of_u_ctrl_pts;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool lines_v = (attempt == 0) == v_first;
        double vec[3];
        if (!StraightLines(rec, lines_v, pts, vec))
            continue;
        gdx_nurb_curve *curve = nullptr;
        const int iso_flags = lines_v ? 0 : GDX_ISO_FIXED_U;
        const double t = lines_v ? rec->v_bounds[0] : rec->u_bounds[0];
        if (const int status = gdx_NurbSurfIsoCurve(iso_flags, rec, model, t, &curve))
            return status;
        *is_extruded = 1;
        *along_v = lines_v ? 1 : 0;
        for (int c = 0; c < 3; ++c)
            vector[c] = vec[c];
        *perpendicular = curve->planar && std::fabs(1.0 - std::fabs(mth_CosAngle(curve->plane_normal, vec, 3))) <=
                                              gdx__Tol(&gdx_TolRecord::ANGLE_TOL)
                             ? 1
                             : 0;
        *base = curve;
        return 0;
    }
    return 0;
}
