// gcv__NurbRecToRevSurf - the surface of revolution of a rational NURB surface record:
// a direction whose iso curves are circles gives the axis, the other the generatrix.
#include "gcv_private.h"

namespace {

// The revolved record about the circle found in the iso curve at t, the generatrix the
// iso curve across it at the start of the circle. *done when it reproduces rec.
int TryCircle(int flags, int model, const gdx_nurb_surf *rec, bool circle_along_u, double t, bool *found,
              void *out)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    *found = false;
    const double *range = circle_along_u ? rec->u_bounds : rec->v_bounds;
    double a[3], m[3];
    const double mid = 0.5 * (range[0] + range[1]);
    if (const int status = circle_along_u ? gcv__NurbSurfAt(rec, range[0], t, a) : gcv__NurbSurfAt(rec, t, range[0], a))
        return status;
    if (const int status = circle_along_u ? gcv__NurbSurfAt(rec, mid, t, m) : gcv__NurbSurfAt(rec, t, mid, m))
        return status;
    if (!(mth_Distance(3, a, m) > tol))
        return 0; // a pole row
    gcv__Record<gdx_nurb_curve> iso;
    if (const int status = gcv__NurbSurfIso(circle_along_u ? 0 : GDX_ISO_FIXED_U, rec, model, t, iso))
        return status;
    bool is_circle = false;
    double centre[3], axis[3], start[3], radius = 0.0, sweep = 0.0;
    if (const int status = gcv__NurbCurveCircle(iso.get(), &is_circle, centre, axis, &radius, start, &sweep))
        return status;
    if (!is_circle)
        return 0;
    // The generatrix at the start of the circle.
    gcv__Record<gdx_nurb_curve> gen;
    if (const int status = gcv__NurbSurfIso(circle_along_u ? GDX_ISO_FIXED_U : 0, rec, model, range[0], gen))
        return status;
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_REV_SURF), &raw))
        return status;
    gcv__Record<void> record(raw);
    auto *rev = static_cast<gdx_rev_surf *>(raw);
    std::copy(centre, centre + 3, rev->revolve_pnt);
    std::copy(axis, axis + 3, rev->revolve_vec);
    rev->start_angle = 0.0;
    rev->end_angle = sweep;
    db_ptr handle = MDA_NULL_PTR;
    if (const int status = gcv__StoreCurve(gen, &handle))
        return status;
    if (const int status = gcv__NativeRail(flags, model, &handle)) {
        gdx_DeleteEntityTree(0, handle);
        return status;
    }
    rev->gen_curve = handle;
    bool same = false;
    int status = gcv__NativeReproducesNurb(rec, rev, model, &same);
    if (status == 0 && same) {
        status = gcv__HandBack(flags, record, rec->header.origin, out);
        *found = status == 0;
    }
    if (!*found)
        gdx_DeleteEntityTree(0, handle);
    return status;
}

} // namespace

int gcv__NurbRecToRevSurf(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    if (!rec->rational)
        return gcv__NurbNotForm(flags, GDX_NURBNOTREVOLVE);
    // Circles along u first (the rows at the first, the last and the middle v), then
    // along v.
    for (const bool along_u : {true, false}) {
        if ((along_u ? rec->u_degree : rec->v_degree) < 2)
            continue;
        const double *across = along_u ? rec->v_bounds : rec->u_bounds;
        for (const double t : {across[0], across[1], 0.5 * (across[0] + across[1])}) {
            bool found = false;
            if (const int status = TryCircle(flags, model, rec, along_u, t, &found, out))
                return status;
            if (found)
                return 0;
        }
    }
    return gcv__NurbNotForm(flags, GDX_NURBNOTREVOLVE);
}
