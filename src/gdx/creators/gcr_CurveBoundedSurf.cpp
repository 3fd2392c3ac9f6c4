// gcr_CurveBoundedSurf - creates a curve-bounded surface: closed loops, and a base that
// is bounded, refitted to the loops or trimmed to them.
#include <cfloat>
#include <cmath>

#include "gcr_surf_private.h"

namespace {

// The two extents and the vector of a base surface (1, 1, (1, 1, 1) by default).
struct Extents {
    // The defaults describe a bounded base: neither extent is negative and the vector has length
    // sqrt(3), about 1.73. Surface types that read_extents does not list keep them and are used as
    // they stand.
    double e1 = 1.0, e2 = 1.0;
    double vec[3] = {1.0, 1.0, 1.0};
};

// Overwrites only what the type supplies and leaves the other defaults in place. The caller takes
// a negative extent to mean an unbounded base.
int read_extents(db_ptr surface, int type, Extents *x)
{
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    auto copy = [x](const double *v) {
        for (int k = 0; k < 3; ++k)
            x->vec[k] = v[k];
    };
    switch (type) {
    case GDX_EXT_SURF: {
        const auto *r = static_cast<const gdx_ext_surf *>(record);
        x->e1 = r->v_parm;
        copy(r->extrude_vec);
        break;
    }
    case GDX_PLANE: {
        const auto *r = static_cast<const gdx_plane *>(record);
        x->e1 = r->u_parm;
        x->e2 = r->v_parm;
        copy(r->ref_vec);
        break;
    }
    case GDX_CYLINDER: {
        const auto *r = static_cast<const gdx_cylinder *>(record);
        x->e1 = r->top_parm;
        copy(r->ref_vec);
        break;
    }
    case GDX_CONE: {
        const auto *r = static_cast<const gdx_cone *>(record);
        x->e1 = r->top_parm;
        copy(r->ref_vec);
        break;
    }
    case GDX_RECT_TRIM_SURF: {
        const auto *r = static_cast<const gdx_rect_trim_surf *>(record);
        const double big = static_cast<double>(FLT_MAX);
        // A trim bound of FLT_MAX or more in magnitude counts as infinite, and one is enough: u0 =
        // -1e39 gives -1, while bounds between 0 and 10 give 1. The vector keeps its default.
        x->e1 = (std::fabs(r->u0) >= big || std::fabs(r->u1) >= big || std::fabs(r->v0) >= big ||
                 std::fabs(r->v1) >= big)
                    ? -1.0
                    : 1.0;
        break;
    }
    default:
        break;
    }
    return mda_Unlock(0, surface);
}

// Moves every surface use of the loops' edge curves that names from onto to.
int move_uses(int n, const db_ptr *loops, db_ptr from, db_ptr to)
{
    // The loop record stays locked while its edge curves are visited, because their handles are
    // read from it. Each edge curve is locked in turn inside that.
    for (int l = 0; l < n; ++l) {
        void *record = nullptr;
        if (int status = mda_Lock(0, loops[l], &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        int status = 0;
        for (int i = 0; status == 0 && i < cec->num_of_edge_curves; ++i) {
            const db_ptr edge = cec->surf_curves[i].edge_curve;
            void *ec_record = nullptr;
            // The break skips the edge's unlock, since its lock was not obtained; the loop's own
            // unlock below still runs.
            if ((status = mda_Lock(0, edge, &ec_record)) != 0)
                break;
            auto *ec = static_cast<gdx_edge_curve *>(ec_record);
            // Stays false when no use names from, and the edge is then unlocked without the
            // modified mark. An edge curve met a second time takes this path, as its uses have
            // already moved.
            bool moved = false;
            // Every use on the base moves, both sides of a seam alike.
            for (int f = 0; status == 0 && f < ec->num_faces; ++f)
                if (ec->faces[f].surf == from) {
                    status = mda_ModifyPtr(edge, to, &ec->faces[f].surf);
                    moved = moved || status == 0;
                }
            const int unlocked = mda_Unlock(moved ? MDA_UNLOCK_MODIFIED : 0, edge);
            // An unlock error is reported only when no earlier error is waiting.
            if (status == 0)
                status = unlocked;
        }
        const int unlocked = mda_Unlock(0, loops[l]);
        if (status != 0 || unlocked != 0)
            return status != 0 ? status : unlocked;
    }
    return 0;
}

} // namespace

// Works in stages: it checks the arguments, picks the surface the record will refer to, then
// chains the loops and stores. The base is either refitted in place, used unchanged, or wrapped in
// a new trimmed surface. In the last case other entities change before the record is stored, so
// later failures must go through the local fail instead of owned.Fail.
int gcr_CurveBoundedSurf(int /*flags*/, db_ptr source, db_ptr surface, int implicit_outer, int first_is_outer, int n,
                         db_ptr *loops, int model, db_ptr *out)
{
    gcr__Owned owned("gcr_CurveBoundedSurf");
    owned.blocks[0] = gcr__IsOwnableBlock(loops) ? loops : nullptr;
    if (out == nullptr)
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    *out = MDA_NULL_PTR;
    // The checks run whatever the flags.
    int status = gcr__CheckModel(model);
    // Zero loops are allowed, and the block test is then skipped.
    if (!status && n < 0)
        status = gcr__Refuse(GCR_INVALID_ARG);
    if (!status && n > 0)
        status = gcr__CheckBlock(loops, int64_t{sizeof(db_ptr)} * n);
    if (!status)
        status = gcr__CheckRef(model, surface, gdx_IsSurfaceType);
    for (int i = 0; !status && i < n; ++i) {
        const TF tf = mda_GetEntityTF(loops[i]);
        if (tf == MDA_NO_TYPE || gdx_TypeCode(tf) != GDX_COMP_EDGE_CURVE || mda_PtrModel(loops[i]) != model) {
            status = mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
            break;
        }
        void *record = nullptr;
        if ((status = mda_Lock(0, loops[i], &record)) != 0)
            break;
        // The flag is copied out under the lock, so the loop is already unlocked when an open one
        // is refused.
        const bool closed = static_cast<const gdx_comp_edge_curve *>(record)->closed != 0;
        if ((status = mda_Unlock(0, loops[i])) != 0)
            break;
        if (!closed)
            status = gcr__Refuse(GCR_CBS_OPEN_CEC);
    }
    if (status)
        return owned.Fail(status, __LINE__);

    if ((status = gcr__AllocRecord(owned, model, GDX_CURVE_BOUNDED_SURF)) != 0)
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_curve_bounded_surf *>(owned.record);

    const int type = gdx_TypeCode(mda_GetEntityTF(surface));
    Extents x;
    if ((status = read_extents(surface, type, &x)) != 0)
        return owned.Fail(status, __LINE__);
    // When the first loop is the outer one, it alone sets the bounds: of three loops, 1 is fitted
    // if first_is_outer is set and 3 otherwise.
    const int fitted = first_is_outer ? 1 : n;
    const double vlen = std::sqrt(x.vec[0] * x.vec[0] + x.vec[1] * x.vec[1] + x.vec[2] * x.vec[2]);
    db_ptr trimmed = MDA_NULL_PTR;
    // Reached with a vector of practically no length or an infinite trim. This changes the
    // caller's surface itself; no new entity is made.
    if (vlen <= gcr__Tol().ZERO_TOL || (type == GDX_RECT_TRIM_SURF && x.e1 < 0.0)) {
        // The base's own bounds are fitted to the loops.
        if ((status = gdx_UpdateSurfBoundsToLoops(0, surface, fitted, loops)) != 0)
            return owned.Fail(status, __LINE__);
        rec->surf = surface;
    } else if (x.e1 >= 0.0 && x.e2 >= 0.0) {
        rec->surf = surface;
    } else {
        // An unbounded base: a trimmed surface over it, fitted to the loops, which the
        // edge curves then lie on.
        gdx_SurfRange range;
        if ((status = gdx_GetSurfaceRange(0, surface, range)) != 0)
            return owned.Fail(status, __LINE__);
        if ((status = gcr_RectTrimSurf(0, source, 1, 1, range[0], range[1], range[2], range[3], surface, model,
                                       &trimmed)) != 0)
            return owned.Fail(status, __LINE__);
        // An error here does not return at once. The trimmed surface already exists, so the status
        // is carried to the test below the lambda, where fail can undo it.
        status = gdx_UpdateSurfBoundsToLoops(0, trimmed, fitted, loops);
        if (status == 0)
            status = move_uses(n, loops, surface, trimmed);
        rec->surf = trimmed;
    }

    // Undo the trimmed surface and the moved uses when a later step fails.
    auto fail = [&](int code, int line) {
        // A null trimmed means one of the first two cases, with nothing to undo here. Otherwise
        // the uses go back to the base before the trimmed surface is deleted, so that edge curves
        // do not keep naming a deleted entity. The surface was made in this call, so the uses that
        // name it are the ones moved above.
        if (trimmed != MDA_NULL_PTR) {
            rec->surf = MDA_NULL_PTR;
            move_uses(n, loops, trimmed, surface);
            mda_DeleteEntity(0, trimmed);
        }
        return owned.Fail(code, line);
    };
    if (status)
        return fail(status, __LINE__);

    rec->num_of_bounds = n;
    if ((status = owned.Chain(0, &rec->comp_edge_curve)) != 0)
        return fail(status, __LINE__);
    int u_closed = 0, v_closed = 0;
    // Closure is asked of the base that was passed in, even when the record refers to the trimmed
    // surface.
    if ((status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed)) != 0)
        return fail(status, __LINE__);
    // Set only when neither direction is closed: a base closed in u alone gives 0.
    rec->open_surf = static_cast<char>(!u_closed && !v_closed);
    rec->implicit_outer = static_cast<char>(implicit_outer);
    rec->first_is_outer = static_cast<char>(first_is_outer);
    if ((status = owned.Store(2, source, out)) != 0)
        return fail(status, __LINE__);
    return 0;
}
