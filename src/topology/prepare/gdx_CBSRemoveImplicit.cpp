// gdx_CBSRemoveImplicit - gives a curve-bounded surface whose outer boundary is its base
// surface's parameter rectangle an explicit outer loop.
#include <vector>

#include "gcr.h"
#include "gcv.h"
#include "gdx_private.h"
#include "cbs_walk_private.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_CBSRemoveImplicit";
constexpr int kCleanupLine = 254;

// Entities made so far, deleted (each with what only it references) unless released.
struct Made {
    std::vector<db_ptr> entities;
    ~Made()
    {
        for (auto it = entities.rbegin(); it != entities.rend(); ++it)
            gdx_DeleteEntityTree(0, *it);
    }
};

// One side of the rectangle: the parameter polyline from a to b and the surface's iso
// curve under it, made into an edge curve on the surface.
int side_edge(db_ptr surface, db_ptr origin, int model, const double a[2], const double b[2], int iso_flags,
              double value, double start, double end, Made &made, db_ptr *edge_curve)
{
    db_ptr iso = MDA_NULL_PTR;
    if (int status = gdx_ExtractSubIsoCurve(iso_flags, surface, model, value, start, end,
                                            gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), 10, &iso))
        return status;
    made.entities.push_back(iso);
    const double points[2][3] = {{a[0], a[1], 0.0}, {b[0], b[1], 0.0}};
    db_ptr line = MDA_NULL_PTR;
    if (int status = gcr_Polyline2(0, origin, 2, points, model, &line))
        return status;
    made.entities.push_back(line);
    if (int status = gcr_EdgeCurve2(0, origin, iso, 1, &surface, 1, &line, 0, model, edge_curve))
        return status;
    // The edge curve holds both now.
    made.entities.pop_back();
    made.entities.pop_back();
    made.entities.push_back(*edge_curve);
    return 0;
}
} // namespace

int gdx_CBSRemoveImplicit(int, db_ptr cbs)
{
    db_ptr surface = MDA_NULL_PTR;
    int implicit_outer = 0;
    std::vector<db_ptr> bounds;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, cbs, &record))
            return status;
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        surface = rec->surf;
        implicit_outer = rec->implicit_outer;
        if (rec->comp_edge_curve)
            bounds.assign(rec->comp_edge_curve, rec->comp_edge_curve + rec->num_of_bounds);
        if (int status = lock.Release(0, 0, kSource, kCleanupLine))
            return status;
    }
    if (!implicit_outer)
        return 0;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    db_ptr surface_origin = MDA_NULL_PTR, cbs_origin = MDA_NULL_PTR;
    if (int status = mda_GetOrigPtr(0, surface, &surface_origin))
        return status;
    if (int status = mda_GetOrigPtr(0, cbs, &cbs_origin))
        return status;
    const int model = mda_PtrModel(cbs);
    const double u0 = range[0], u1 = range[1], v0 = range[2], v1 = range[3];
    const double corner[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
    // Along u at v0, along v at u1, back along u at v1, back along v at u0: the surface's
    // own parameters, whatever its range.
    struct Side {
        int iso_flags;
        double value, start, end;
    };
    const Side sides[4] = {{GDX_CONV_STORE, v0, u0, u1},
                           {GDX_CONV_STORE | GDX_CONV_ISO_ALONG_V, u1, v0, v1},
                           {GDX_CONV_STORE, v1, u1, u0},
                           {GDX_CONV_STORE | GDX_CONV_ISO_ALONG_V, u0, v1, v0}};
    Made made;
    db_ptr edges[4] = {};
    for (int s = 0; s < 4; ++s)
        if (int status = side_edge(surface, surface_origin, model, corner[s], corner[s + 1], sides[s].iso_flags,
                                   sides[s].value, sides[s].start, sides[s].end, made, &edges[s]))
            return status;
    const int senses[4] = {1, 1, 1, 1};
    db_ptr outer = MDA_NULL_PTR;
    if (int status = gcr_CompEdgeCurve2(0, surface_origin, 4, senses, edges, model, &outer))
        return status;
    made.entities.assign(1, outer);

    std::vector<db_ptr> loops;
    loops.reserve(bounds.size() + 1);
    loops.push_back(outer);
    loops.insert(loops.end(), bounds.begin(), bounds.end());
    db_ptr replacement = MDA_NULL_PTR;
    if (int status = gcr_CurveBoundedSurf2(0, cbs_origin, surface, 0, 1, static_cast<int>(loops.size()),
                                           loops.data(), model, &replacement))
        return status;
    made.entities.assign(1, replacement);
    // The old entity's number is kept for the new one, so that the caller's handle, and
    // every reference to it, now reach the new surface.
    if (int status = mda_DeleteEntity(MDA_DELETE_RESERVE | MDA_DELETE_KEEP_PARENT_ENTRY | MDA_DELETE_WITH_PARENTS,
                                      cbs))
        return status;
    made.entities.clear();
    return mda_MoveEntity(0, replacement, cbs);
}
