// gcr_NurbSurf - creates a NURB surface: checks, default knots, weights, the closed and
// periodic flags and the knot repair.
#include <cmath>

#include "bsp.h"
#include "gcr_surf_private.h"

namespace {

// Builds a GDX_NURB_SURF record around a control net and optional knot blocks taken over from the
// caller. The enum gives each block its slot in owned, which both the registration and the later
// chaining use. Weights are settled first, then each direction gets its knots and bounds, then
// unclamped knots may be clamped; the closed flags follow, and the periodic flags are derived from
// them. GCR_SKIP_CHECKS drops the argument checks, the clamping and the knot repair, but not the
// weight test.
enum { NET = 0, U_KNOTS = 1, V_KNOTS = 2 };

// The checks of one direction's knots and bounds (knots given, or the default ones
// already filled in). A range that is the whole knot vector of an unclamped direction
// is the whole domain: *clamp is set and the bounds become the domain.
int check_direction(int degree, int n, const double *knots, double bounds[2], bool *clamp)
{
    if (int status = gcr__CheckKnots(degree, n, knots))
        return status;
    // Accepts the full knot vector as well as a range inside the domain, which is why the full one
    // still has to be recognized below.
    if (int status = gcr__CheckRange(degree, n, knots, bounds))
        return status;
    const int last = n + degree;
    const bool unclamped = knots[0] != knots[degree] || knots[last] != knots[n];
    // The comparison is exact, as in gcr__CheckRange. Degree 2 with 4 points and knots 0 to 6 has
    // the domain 2 to 4, so bounds of 0 and 6 become 2 and 4.
    if (unclamped && bounds[0] == knots[0] && bounds[1] == knots[last]) {
        bounds[0] = knots[degree];
        bounds[1] = knots[n];
        *clamp = true;
    }
    return 0;
}

} // namespace

int gcr_NurbSurf(int flags, db_ptr source, int u_degree, int v_degree, int form, int n_u, int n_v, double **ctrl_pts,
                 double *u_knots, double *v_knots, const double u_bounds[2], const double v_bounds[2], int model,
                 db_ptr *out)
{
    gcr__Owned owned("gcr_NurbSurf");
    // Only pointers that pass gcr__IsOwnableBlock are registered, so that owned.Fail is not handed
    // something that is no block. The arguments themselves stay unchanged, which lets the test
    // after the checks tell a rejected pointer from an omitted one.
    owned.blocks[NET] = gcr__IsOwnableBlock(ctrl_pts) ? ctrl_pts : nullptr;
    owned.blocks[U_KNOTS] = gcr__IsOwnableBlock(u_knots) ? u_knots : nullptr;
    owned.blocks[V_KNOTS] = gcr__IsOwnableBlock(v_knots) ? v_knots : nullptr;
    if (out == nullptr)
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    *out = MDA_NULL_PTR;
    const bool no_knots = u_knots == nullptr && v_knots == nullptr;
    const bool check = !(flags & GCR_SKIP_CHECKS);

    // The first failing check decides the status and the rest are passed over. The order matters:
    // degrees and counts are settled before they size the blocks, and the net's shape is confirmed
    // before its rows are read.
    if (check) {
        int status = gcr__CheckModel(model);
        if (!status)
            status = gcr__CheckDegree(u_degree, GCR_NURB_U_DEGREE);
        if (!status)
            status = gcr__CheckDegree(v_degree, GCR_NURB_V_DEGREE);
        if (!status)
            status = gcr__CheckCtrlCount(n_u, u_degree, GCR_NURB_U_CTRL_PNTS);
        if (!status)
            status = gcr__CheckCtrlCount(n_v, v_degree, GCR_NURB_V_CTRL_PNTS);
        // A row of the net runs along u, four doubles to a point, and there are n_v rows; point
        // (i, j) starts at ctrl_pts[j][4 * i].
        if (!status)
            status = gcr__CheckNetBlock(ctrl_pts, n_v, 4 * n_u);
        if (!status && u_knots)
            status = gcr__CheckBlock(u_knots, int64_t{8} * (n_u + u_degree + 1));
        if (!status && v_knots)
            status = gcr__CheckBlock(v_knots, int64_t{8} * (n_v + v_degree + 1));
        for (int j = 0; !status && j < n_v; ++j)
            status = gcr__CheckFinite(int64_t{4} * n_u, ctrl_pts[j]);
        if (status)
            return owned.Fail(status, __LINE__);
    } else if (ctrl_pts == nullptr || n_u < 1 || n_v < 1) {
        // Nothing to read the weights from.
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    }

    // A block that is none cannot be taken over.
    if (!owned.blocks[NET] || (u_knots && !owned.blocks[U_KNOTS]) || (v_knots && !owned.blocks[V_KNOTS]))
        return owned.Fail(gcr__Refuse(GCR_INVALID_ARG), __LINE__);

    // Weights, whatever the flags.
    const double zero_tol = gcr__Tol().ZERO_TOL;
    // The first weight is the reference for the whole net. Comparing within each row alone would
    // miss rows that are uniform but differ from one another, such as all 1 in one and all 2 in
    // the next.
    const double w0 = ctrl_pts[0][3];
    bool uniform = true;
    for (int j = 0; j < n_v; ++j) {
        if (int status = gcr__CheckWeights(n_u, ctrl_pts[j], 4, nullptr))
            return owned.Fail(status, __LINE__);
        for (int i = 0; i < n_u; ++i)
            if (std::fabs(ctrl_pts[j][4 * i + 3] - w0) > zero_tol)
                uniform = false;
    }

    if (int status = gcr__AllocRecord(owned, model, GDX_NURB_SURF))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_nurb_surf *>(owned.record);
    // A form outside 0 to 12 is stored as 0 rather than refused.
    rec->type = static_cast<char>(form >= 0 && form <= 12 ? form : 0);
    rec->u_degree = u_degree;
    rec->v_degree = v_degree;
    rec->num_of_u_ctrl_pts = n_u;
    rec->num_of_v_ctrl_pts = n_v;
    rec->u_order = u_degree + 1;
    rec->v_order = v_degree + 1;
    rec->num_of_u_knots = u_degree + n_u + 1;
    rec->num_of_v_knots = v_degree + n_v + 1;
    rec->u_coords = 4 * n_u;

    if (uniform) {
        rec->rational = 0;
        // With a first weight of exactly 1 the net is left untouched, so other weights may still
        // differ from 1 by up to ZERO_TOL.
        if (w0 != 1.0)
            for (int j = 0; j < n_v; ++j)
                for (int i = 0; i < n_u; ++i) {
                    double *p = ctrl_pts[j] + 4 * i;
                    p[0] /= w0;
                    p[1] /= w0;
                    p[2] /= w0;
                    p[3] = 1.0;
                }
    } else {
        rec->rational = 1;
    }
    if (int status = owned.Chain(NET, &rec->ctrl_pts, 1))
        return owned.Fail(status, __LINE__);

    // Knots, given or by default, and the bounds.
    struct Direction {
        // What the loop below needs to treat u and v alike. The pointers knots and bounds lead
        // into the record, so writing through them fills it in; block is the slot in owned and
        // matters only when given is set.
        int degree, n, count;
        double *given;
        int block;
        double **knots;
        double *bounds;
        const double *given_bounds;
    };
    const Direction dirs[2] = {
        {u_degree, n_u, rec->num_of_u_knots, u_knots, U_KNOTS, &rec->u_knots, rec->u_bounds, u_bounds},
        {v_degree, n_v, rec->num_of_v_knots, v_knots, V_KNOTS, &rec->v_knots, rec->v_bounds, v_bounds},
    };
    // Shared by both directions and never reset, so one unclamped direction is enough to have the
    // surface clamped. Only check_direction sets it.
    bool clamp = false;
    for (const Direction &d : dirs) {
        if (d.given) {
            if (int status = owned.Chain(d.block, d.knots))
                return owned.Fail(status, __LINE__);
        } else {
            if (int status = mda_AllocMem(0, rec, d.count * static_cast<int32_t>(sizeof(double)), d.knots))
                return owned.Fail(status, __LINE__);
            // Each direction is defaulted on its own, so u knots may be given while v knots are
            // generated.
            gcr__DefaultKnots(d.degree, d.n, *d.knots);
        }
        const double *k = *d.knots;
        d.bounds[0] = d.given_bounds ? d.given_bounds[0] : k[d.degree];
        // The index equals n, because count is n + degree + 1; the default bounds are therefore
        // the knot domain.
        d.bounds[1] = d.given_bounds ? d.given_bounds[1] : k[d.count - d.degree - 1];
        if (check)
            if (int status = check_direction(d.degree, d.n, k, d.bounds, &clamp))
                return owned.Fail(status, __LINE__);
    }
    // Unclamped knots given with their whole range: clamped, the shape kept.
    if (clamp)
        if (int status = gdx__ClampNurbSurfKnots(0, model, rec))
            return owned.Fail(status, __LINE__);

    // Must follow the clamping, which works on the knots, and precede the periodic flags, which
    // read u_closed and v_closed.
    if (int status = gdx__SetNurbSurfClosed(flags, rec, gcr__Tol().MODEL_SPACE_PNT_TOL))
        return owned.Fail(status, __LINE__);
    // A closed direction counts as periodic when its first knot differs from the lower active
    // bound. Knots 0 to 6 of degree 2 with bounds 2 and 4 qualify if the surface closes; knots
    // starting 0 0 0 with a lower bound of 0 do not.
    rec->u_periodic = static_cast<char>(rec->u_closed && rec->u_knots[0] != rec->u_bounds[0]);
    rec->v_periodic = static_cast<char>(rec->v_closed && rec->v_knots[0] != rec->v_bounds[0]);

    // Skipped only when both knot vectors were generated here; one given vector is enough to run
    // it.
    if (check && !no_knots)
        if (int status = gdx__RepairNurbSurfKnots(0, rec))
            return owned.Fail(status, __LINE__);

    if (int status = owned.Store(0, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
