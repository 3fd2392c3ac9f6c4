// gcv__NativeReproducesNurb - whether a native surface and a NURB surface coincide at a
// grid of points of each, to the model-space point tolerance.
#include "gcv_private.h"
#include "gpj.h"

namespace {

constexpr int kSteps = 12; // 13 x 13 points of each surface

// Frees a projection grid cache.
struct Cache {
    gdx_rect_mesh *mesh = nullptr;
    ~Cache()
    {
        if (mesh != nullptr)
            mda_FreeMem(0, mesh);
    }
};

// Whether every grid point of from lies within tol of onto.
int Covers(const void *from, const void *onto, int model, double tol, bool *covered)
{
    Cache cache;
    *covered = false;
    // Over the surface's own range (an extruded surface takes its v in its own units even
    // where normalised parameters are asked for).
    gdx_SurfRange range;
    if (const int status = gdx__SurfaceRangeByType(0, from, range))
        return status;
    for (int j = 0; j <= kSteps; ++j)
        for (int i = 0; i <= kSteps; ++i) {
            double p[3], foot[3], u = 0.0, v = 0.0;
            const double s = double(i) / kSteps, t = double(j) / kSteps;
            const double su = i == kSteps ? range[1] : range[0] + s * (range[1] - range[0]);
            const double sv = j == kSteps ? range[3] : range[2] + t * (range[3] - range[2]);
            if (const int status = gdx__EvalSurfPointByType(0, from, su, sv, p))
                return status;
            const int status = gdx__ProjectPointSurfaceGrid(GDX_PROJ_SEARCH, model, onto, &cache.mesh, p, -1.0, -1.0, 50, foot, &u, &v);
            if (status != 0 && status != GDX_NOCONVERGE)
                return status;
            if (!(mth_Distance(3, p, foot) <= tol))
                return 0;
        }
    *covered = true;
    return 0;
}

// Whether an extruded surface and the NURB surface agree point for point at the same
// grid parameters (over their ranges), with the NURB surface's u and v taken as given or
// exchanged. The projection onto an extruded surface works in normalised parameters that
// the extruded surface does not take, so its points are compared directly.
int MatchesExtrusion(const gdx_nurb_surf *nurb, const void *ext, double tol, bool *covered)
{
    *covered = false;
    gdx_SurfRange a, b;
    if (const int status = gdx__SurfaceRangeByType(0, nurb, a))
        return status;
    if (const int status = gdx__SurfaceRangeByType(0, ext, b))
        return status;
    for (const bool swap : {false, true}) {
        bool all = true;
        for (int j = 0; j <= kSteps && all; ++j)
            for (int i = 0; i <= kSteps && all; ++i) {
                const double s = double(i) / kSteps, t = double(j) / kSteps;
                double p[3], q[3];
                if (const int status =
                        gdx__EvalSurfPointByType(0, nurb, a[0] + s * (a[1] - a[0]), a[2] + t * (a[3] - a[2]), p))
                    return status;
                const double es = swap ? t : s, et = swap ? s : t;
                if (const int status =
                        gdx__EvalSurfPointByType(0, ext, b[0] + es * (b[1] - b[0]), b[2] + et * (b[3] - b[2]), q))
                    return status;
                all = mth_Distance(3, p, q) <= tol;
            }
        if (all) {
            *covered = true;
            return 0;
        }
    }
    return 0;
}

} // namespace

int gcv__NativeReproducesNurb(const gdx_nurb_surf *nurb, const void *native, int model, bool *same)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    *same = false;
    bool covered = false;
    if (gdx_RecordType(native) == GDX_EXT_SURF) {
        if (const int status = MatchesExtrusion(nurb, native, tol, &covered); status != 0 || !covered)
            return status;
        *same = true;
        return 0;
    }
    if (const int status = Covers(nurb, native, model, tol, &covered); status != 0 || !covered)
        return status;
    if (const int status = Covers(native, nurb, model, tol, &covered); status != 0 || !covered)
        return status;
    *same = true;
    return 0;
}
