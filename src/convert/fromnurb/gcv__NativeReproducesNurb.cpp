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
    for (int j = 0; j <= kSteps; ++j)
        for (int i = 0; i <= kSteps; ++i) {
            double p[3], foot[3], u = 0.0, v = 0.0;
            if (const int status = gdx__EvalSurfPointByType(GDX_NORMALISED, from, double(i) / kSteps,
                                                            double(j) / kSteps, p))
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

} // namespace

int gcv__NativeReproducesNurb(const gdx_nurb_surf *nurb, const void *native, int model, bool *same)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    *same = false;
    bool covered = false;
    if (const int status = Covers(nurb, native, model, tol, &covered); status != 0 || !covered)
        return status;
    if (const int status = Covers(native, nurb, model, tol, &covered); status != 0 || !covered)
        return status;
    *same = true;
    return 0;
}
