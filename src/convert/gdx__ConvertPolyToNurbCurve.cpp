// gdx__ConvertPolyToNurbCurve - a polyline as a point curve, a line or the degree-1 curve
// through its vertices.
#include <cmath>

#include "gcv_private.h"

// Picks the NURB form by vertex count: one gives a point curve, two a line, three or more go to
// gdx__PolylineToNurbCurve as packed xy pairs or full xyz points. The origin is then set from the
// source header.
int gdx__ConvertPolyToNurbCurve(int flags, const gdx_polyline *rec, int model, void *out)
{
    if (rec == nullptr || out == nullptr || rec->num_of_pnts < 1 || rec->points == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int n = rec->num_of_pnts;
    int status = 0;
    if (n == 1)
        status = gdx_MakeNurbPoint(flags, model, rec->points[0], out);
    else if (n == 2)
        status = gdx_MakeNurbLine(flags, model, rec->points[0], rec->points[1], out);
    else if (rec->xy_planar || (rec->planar && std::fabs(rec->plane_normal[2]) == 1.0)) {
        // A normal z of exactly 1 or -1 means z is constant, so xy pairs suffice and the height
        // goes separately as the first point's z. Three points pack as x0 y0 x1 y1 x2 y2.
        gdx__Scratch<double> xy;
        if ((status = xy.Alloc(2 * static_cast<std::size_t>(n))) != 0)
            return status;
        for (int i = 0; i < n; ++i) {
            xy[2 * i] = rec->points[i][0];
            xy[2 * i + 1] = rec->points[i][1];
        }
        status = gdx__PolylineToNurbCurve(flags, model, 1, rec->points[0][2], n, xy.get(),
                                          gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), out);
    } else
        status = gdx__PolylineToNurbCurve(flags, model, 0, 0.0, n, &rec->points[0][0],
                                          gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), out);
    if (status != 0)
        return status;
    return gcv__SetResultOrigin(flags, out, rec->header.origin);
}
