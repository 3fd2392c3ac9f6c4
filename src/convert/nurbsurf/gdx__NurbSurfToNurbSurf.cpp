// gdx__NurbSurfToNurbSurf - a NURB surface re-formed to requested degrees over its
// active range: copied, raised, made bilinear, rebuilt from its generating curve, or
// refitted by least squares within a tolerance.
#include <algorithm>
#include <vector>

#include "gcv_private.h"
#include "gdx_approx.h"
#include "topology_private.h"

namespace {

// Re-forms a surface to the requested degrees by the simplest route that fits. The entry function
// first cuts the surface to its bounds, then copies it, raises its degrees, makes it bilinear,
// rebuilds it from an extruded or revolved curve, or refits it to a sampled grid. The refit
// alternates a surface fit, a check of the fit and a refinement along the two worst iso curves
// until no sample misses or the pass limit is reached. Results travel in owning records, so an
// early return leaves nothing half-built with the caller.
gdx_nurb_surf *Surf(const gcv__Record<void> &r) { return static_cast<gdx_nurb_surf *>(r.get()); }

// A copy of the surface in blocks of its own, allocated one by one as a new record's are.
int FreshCopy(int model, const gdx_nurb_surf *s, gcv__Record<void> &out)
{
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &raw))
        return status;
    // From here the record owns the partial copy; out is assigned at the very end, so a failed
    // allocation leaves it untouched.
    gcv__Record<void> record(raw);
    auto *r = static_cast<gdx_nurb_surf *>(raw);
    r->type = s->type;
    r->u_degree = s->u_degree;
    r->v_degree = s->v_degree;
    r->num_of_u_knots = s->num_of_u_knots;
    r->num_of_v_knots = s->num_of_v_knots;
    r->num_of_u_ctrl_pts = s->num_of_u_ctrl_pts;
    r->num_of_v_ctrl_pts = s->num_of_v_ctrl_pts;
    r->u_closed = s->u_closed;
    r->v_closed = s->v_closed;
    r->rational = s->rational;
    r->u_periodic = s->u_periodic;
    r->v_periodic = s->v_periodic;
    r->u_coords = s->u_coords;
    r->u_order = s->u_order;
    r->v_order = s->v_order;
    for (int k = 0; k < 2; ++k) {
        r->u_bounds[k] = s->u_bounds[k];
        r->v_bounds[k] = s->v_bounds[k];
    }
    if (const int status = mda_AllocMem(0, r, static_cast<int32_t>(sizeof(double) * s->num_of_u_knots), &r->u_knots))
        return status;
    if (const int status = mda_AllocMem(0, r, static_cast<int32_t>(sizeof(double) * s->num_of_v_knots), &r->v_knots))
        return status;
    // One row per v control point, four doubles per u control point: a net of 5 by 3 gives 3 rows
    // of 20 doubles.
    if (const int status =
            mda_AllocArray(0, r, sizeof(double), &r->ctrl_pts, 2, s->num_of_v_ctrl_pts, 4 * s->num_of_u_ctrl_pts))
        return status;
    std::copy(s->u_knots, s->u_knots + s->num_of_u_knots, r->u_knots);
    std::copy(s->v_knots, s->v_knots + s->num_of_v_knots, r->v_knots);
    for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
        std::copy(s->ctrl_pts[j], s->ctrl_pts[j] + 4 * s->num_of_u_ctrl_pts, r->ctrl_pts[j]);
    if (const int status = mda_SetOrigPtr(1, r, s->header.origin))
        return status;
    out = std::move(record);
    return 0;
}

// Raises the degrees of the surface in place, one step at a time, to d (u) and e (v).
int RaiseDegrees(gcv__Record<void> &surf, int d, int e)
{
    // Going from degree 2 to 4 takes two calls. A degree already at or above its target is left
    // alone, so this never lowers one.
    auto *s = static_cast<gdx_nurb_surf *>(surf.get());
    while (s->u_degree < d)
        if (const int status = gdx__ElevateNurbSurfDegree(GDX_ELEVATE_U, s))
            return status;
    while (s->v_degree < e)
        if (const int status = gdx__ElevateNurbSurfDegree(0, s))
            return status;
    return 0;
}

// The extrusion of the base curve rebuilt at the degrees.
int ExtrudedPath(int model, const gdx_nurb_curve *base, bool lines_v, const double vec[3], double tol, int limit,
                 int d, int e, gcv__Record<void> &result)
{
    // With the straight lines along v the base curve runs along u and so takes degree d; otherwise
    // it takes e. The direction of the lines gets its degree from the final raise.
    gdx_nurb_curve *c2 = nullptr;
    if (const int status = gdx__ConvertNurbToNurbCurve(0, model, base, tol, 3 * limit, lines_v ? d : e, &c2))
        return status;
    gcv__Record<void> curve(c2);
    gdx_nurb_surf *s = nullptr;
    if (const int status = gdx__ExtrudeNurbCurve(lines_v ? 0 : GDX_CONV_EXT_GEN_ALONG_V, model, vec, c2, &s))
        return status;
    result.reset(s);
    return RaiseDegrees(result, d, e);
}

// The revolution of the generating curve rebuilt at the degrees (g_along_u: the
// generating curve runs along u, the sweep along v).
int RevolvedPath(int model, gcv__Record<void> &gen, bool g_along_u, const double axis_pnt[3],
                 const double axis_dir[3], double sweep, double tol, int limit, int d, int e,
                 gcv__Record<void> &result)
{
    // With the generating curve along u, d = 3 and e = 5, the curve is brought to degree 3, the
    // sweep is built at degree 4 (the cap below), and the final raise takes it to 5.
    const int along = g_along_u ? d : e, across = g_along_u ? e : d;
    auto *g = static_cast<gdx_nurb_curve *>(gen.get());
    double t = tol;
    // Raising a non-rational curve does not change its shape, so the sweep keeps the whole
    // tolerance. A curve that has to be approximated uses half of it, and the sweep gets the other
    // half.
    if (!g->rational && g->degree <= along) {
        while (g->degree < along)
            if (const int status = gdx_ElevateNurbCurveDegree(0, g))
                return status;
    } else {
        t = tol / 2;
        gdx_nurb_curve *g2 = nullptr;
        if (const int status = gdx__ConvertNurbToNurbCurve(0, model, g, tol / 2, 3 * limit, along, &g2))
            return status;
        // The reset gives up the old curve, so g must move to the new one before it is used again.
        gen.reset(g2);
        g = g2;
    }
    gdx_nurb_surf *s = nullptr;
    if (const int status = gdx__RevolveNurbCurvePolynomial(g_along_u ? 0 : GDX_CONV_REV_GEN_ALONG_V, model, axis_pnt,
                                                           axis_dir, g, sweep, std::min(across, 4), t, &s))
        return status;
    result.reset(s);
    return RaiseDegrees(result, d, e);
}

// Sizes of one direction of the refit: control points *m and samples *n for degree deg
// over the knots (step s).
void RefitSizes(const double *knots, int num_knots, int own_degree, int deg, int step, int *m, int *n)
{
    // Ten spans of own degree 3, refitted at degree 3 with step 1, give j = 10 + 1 + 2 = 13, hence
    // 16 control points and 7 * 13 = 91 samples.
    const double range[2] = {knots[0], knots[num_knots - 1]};
    int j = std::max(gdx__CountKnotSpans(0, num_knots, 0, knots, range), 1);
    if (own_degree > 1)
        j = j + j / 10 + 2 * step;
    *m = deg + j;
    *n = j < 5 ? 12 * j : (j < 15 ? 7 * j : 4 * j);
    // Keeps the samples more than five ahead of the control points. One span of own degree 1 at
    // degree 7 gives 8 control points and 12 samples; the control points stay and the samples grow
    // to 18. As j is at least 1, the samples start at 12 or more and the growth ends.
    if (*m + 5 >= *n) {
        if (j + deg / 2 > deg)
            *m = j + deg / 2;
        while (*n <= *m + 5)
            *n = 3 * *n / 2;
    }
}

// The refit loop on the work surface (a private copy, reparametrised here).
int Refit(int model, gcv__Record<void> &work, double tol, int limit, int d, int e,
          gcv__Record<void> &result)
{
    gdx_nurb_surf *w = Surf(work);
    // The steps widen the first guess where the refit is harder: a rational surface going from
    // degree 5 to 2 gets step 3, which adds 6 to the span count.
    int su = 1, sv = 1;
    if (w->u_degree - d > 1 && d < 3)
        su = 2;
    if (w->v_degree - e > 1 && e < 3)
        sv = 2;
    if (w->rational) {
        ++su;
        ++sv;
    }
    // This must come before the sizes and sample parameters, which are read from the knots of the
    // work surface.
    int changed = 0;
    if (const int status = gdx__ReparmNurbSurfByChord(0, w, &changed))
        return status;
    int mu = 0, nu = 0, mv = 0, nv = 0;
    RefitSizes(w->u_knots, w->num_of_u_knots, w->u_degree, d, su, &mu, &nu);
    RefitSizes(w->v_knots, w->num_of_v_knots, w->v_degree, e, sv, &mv, &nv);
    // These arrays live across the passes: the fit and the curve refits receive them by address,
    // together with the counts.
    gcv__MallocArray up, vp, uk, vk;
    if (const int status = gdx__RefitSampleParms(0, w->u_knots, w->num_of_u_knots, w->u_knots[0],
                                                 w->u_knots[w->num_of_u_knots - 1], &up.p, &nu))
        return status;
    if (const int status = gdx__RefitSampleParms(0, w->v_knots, w->num_of_v_knots, w->v_knots[0],
                                                 w->v_knots[w->num_of_v_knots - 1], &vp.p, &nv))
        return status;
    std::vector<double> grid;
    // Samples the work surface at the current parameters. It has to run again whenever up, vp, nu
    // or nv may have changed, or the grid would no longer match them.
    auto evaluate = [&]() -> int {
        try {
            grid.resize(3 * static_cast<size_t>(nu) * nv);
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        if (gdx__EvalNurbSurfGrid(GDX_GRID_V_MAJOR, w, up.p, nu, vp.p, nv, grid.data()) != 0)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        return 0;
    };
    if (const int status = evaluate())
        return status;
    if (limit < 1)
        return GDX_NOCONVERGE;
    // Pass k fits, checks and, on a miss, refines for pass k + 1. The first fit is called with
    // flag 0, later ones with 1, after the curve refits have handled uk and vk.
    for (int k = 1; k <= limit; ++k) {
        gdx_nurb_surf *f = nullptr;
        if (const int status = gdx__FitNurbSurfToGrid(0, grid.data(), model, nu, nv, &up.p, &vp.p, 1, &uk.p, &vk.p,
                                                      k == 1 ? 0 : 1, mu, mv, d + 1, e + 1, &f))
            return status;
        gcv__Record<void> fit(f);
        int failures = 0;
        double U = 0.0, V = 0.0;
        if (const int status = gcv__CheckSurfFit(f, grid.data(), up.p, nu, vp.p, nv, tol, 8, &failures, &U, &V))
            return status;
        if (failures == 0) {
            if (const int status = gdx__SetNurbSurfClosed(0, f, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL)))
                return status;
            result = std::move(fit);
            return 0;
        }
        // The rejected fit is dropped before the refinement, which works from the original shape
        // in w and not from the fit.
        fit.reset();
        // On the last pass a refinement would have no fit left to serve.
        if (k == limit)
            return GDX_NOCONVERGE;
        gdx_nurb_curve *a = nullptr, *b = nullptr;
        // The curve at fixed U runs along v and so drives mv at degree e; the one at fixed V runs
        // along u and drives mu at degree d.
        if (const int status = gdx_NurbSurfIsoCurve(GDX_ISO_FIXED_U, w, model, U, &a))
            return status;
        gcv__Record<void> ra(a);
        if (const int status = gdx_NurbSurfIsoCurve(0, w, model, V, &b))
            return status;
        gcv__Record<void> rb(b);
        double r = k == 2 ? tol / 4 : tol / 2;
        // A tolerance that no longer adds control points is cut by thirds, a bounded
        // number of times: past that the iso curves are already fitted far inside tol.
        constexpr int kMaxCuts = 12;
        int cuts = 0;
        // Repeats until either control point count changes, since the same counts would bring
        // little new to the next fit. With tol = 0.01 the first pass tries 0.005, then about
        // 0.00167, and so on for at most 12 tries.
        for (;; ++cuts) {
            if (cuts == kMaxCuts)
                return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
            const int mu0 = mu, mv0 = mv;
            int status = gdx__RefitNurbCurveDegree(0, model, a, &vp.p, &nv, &vk.p, e, &mv, r, 3 * limit);
            if (status == 0)
                status = gdx__RefitNurbCurveDegree(0, model, b, &up.p, &nu, &uk.p, d, &mu, r, 3 * limit);
            if (status == GDX_NOCONVERGE)
                return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
            if (status)
                return status;
            if (mu != mu0 || mv != mv0)
                break;
            r *= 0.3333333333333333;
        }
        // The curve refits may have changed the sample parameters and counts, so the grid is
        // rebuilt before the next fit.
        if (const int status = evaluate())
            return status;
    }
    return GDX_NOCONVERGE;
}

} // namespace

int gdx__NurbSurfToNurbSurf(int flags, int model, const gdx_nurb_surf *rec, double tol, int limit, int u_degree,
                            int v_degree, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // A degree of zero or less keeps the degree of the input in that direction.
    const int d = u_degree > 0 ? u_degree : rec->u_degree;
    const int e = v_degree > 0 ? v_degree : rec->v_degree;
    const bool keep_rational = (flags & GDX_CONV_KEEP_RATIONAL) != 0;
    // Past this test a rational surface with the keep flag can only be copied or raised, the two
    // routes that preserve its weights.
    if (keep_rational && rec->rational && (d < rec->u_degree || e < rec->v_degree))
        return mpm_IssueMessage(0, GDX_NORAT, MPM_ERROR);

    // The work surface: rec itself, or its piece over the bounds.
    gcv__Record<void> piece;
    const gdx_nurb_surf *w = rec;
    // The comparison is exact: knots running from -0.2 to 1.2 with bounds 0 to 1 lead to a cut,
    // and w then points into piece.
    if (rec->u_knots[0] != rec->u_bounds[0] || rec->u_knots[rec->num_of_u_knots - 1] != rec->u_bounds[1] ||
        rec->v_knots[0] != rec->v_bounds[0] || rec->v_knots[rec->num_of_v_knots - 1] != rec->v_bounds[1]) {
        gdx_nurb_surf *p = nullptr;
        if (const int status =
                gdx__ExtractNurbSurfRange(0, rec, rec->u_bounds[0], rec->u_bounds[1], rec->v_bounds[0],
                                          rec->v_bounds[1], gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), model, &p))
            return status;
        piece.reset(p);
        // The bounds are set to the very knot values, because the extrusion test compares knots
        // and bounds for exact equality.
        p->u_bounds[0] = p->u_knots[0];
        p->u_bounds[1] = p->u_knots[p->num_of_u_knots - 1];
        p->v_bounds[0] = p->v_knots[0];
        p->v_bounds[1] = p->v_knots[p->num_of_v_knots - 1];
        w = p;
    }
    // The work surface as a record of our own (a copy when it is rec).
    auto own = [&](gcv__Record<void> &r) -> int {
        // After this call w may point to a released piece, so it must not be read again; call it
        // once, as the last use of w.
        const int status = FreshCopy(model, w, r);
        piece.reset();
        return status;
    };

    // False for a rational surface without the keep flag: even at unchanged degrees it skips the
    // copy and is approximated.
    const bool R = !w->rational || keep_rational;
    gcv__Record<void> result;
    if (d == w->u_degree && e == w->v_degree && R) {
        if (const int status = own(result))
            return status;
    } else if (d >= w->u_degree && e >= w->v_degree && R) {
        if (const int status = own(result))
            return status;
        if (const int status = RaiseDegrees(result, d, e))
            return status;
    } else if (d == 1 && e == 1 && !keep_rational) {
        gdx_nurb_surf *s = nullptr;
        if (const int status = gdx__ApproxNurbSurfBilinear(0, model, w, tol, &s))
            return status;
        result.reset(s);
    } else {
        int extruded = 0, lines_v = 0, perpendicular = 0;
        gdx_nurb_curve *base = nullptr;
        double vec[3];
        if (const int status = gdx__NurbSurfExtrudedForm(0, model, w, &extruded, &base, &lines_v, vec, &perpendicular))
            return status;
        // Holds the base curve through all the returns below; without an extrusion it holds null.
        gcv__Record<void> base_rec(base);
        int revolved = 0, angle_along_v = 0;
        gdx_nurb_curve *gen = nullptr;
        double axis_pnt[3], axis_dir[3], sweep = 0.0;
        // The costlier search for an axis runs only if the surface is marked as revolved and is no
        // extrusion; otherwise gen stays null.
        if (!extruded && w->type == GDX_NSURF_REVOLVED) {
            if (const int status =
                    gdx__NurbSurfRevolveParms(0, model, w, 0.1 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL),
                                              &revolved, &gen, &angle_along_v, axis_pnt, axis_dir, &sweep))
                return status;
        }
        gcv__Record<void> gen_rec(gen);
        // The revolution is rebuilt at degree 2 ... 4 across: a lower degree across is refitted.
        const bool g_along_u = angle_along_v != 0;
        if (revolved && (g_along_u ? e : d) < 2)
            revolved = 0;
        if (extruded) {
            // The base curve is a record of its own, so the piece can go before the rebuild.
            piece.reset();
            if (const int status = ExtrudedPath(model, base, lines_v != 0, vec, tol, limit, d, e, result))
                return status;
        } else if (revolved && gen != nullptr) {
            piece.reset();
            if (const int status =
                    RevolvedPath(model, gen_rec, g_along_u, axis_pnt, axis_dir, sweep, tol, limit, d, e, result))
                return status;
        } else {
            // The guard covers the whole refit, including the hand-back inside this block; a tol
            // of 0.01 asks for a model tolerance of 0.0001.
            gdx__ModelTolGuard guard;
            guard.Lower(0.01 * tol);
            gcv__Record<void> work;
            if (const int status = own(work))
                return status;
            if (const int status = Refit(model, work, tol, limit, d, e, result))
                return status;
            return gcv__HandBack(flags, result, rec->header.origin, out);
        }
    }
    // The origin comes from rec, not w, as the piece may be gone by now.
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
