// gdx__ProjectPointSurfaceGrid - point-on-surface projection: Newton runs from the caller's
// start or from the nearest points of a projection grid that the caller may keep.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "eam.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "gpj_private.h"
#include "mda.h"

namespace {

// Projects a point by running Newton from one or more starts and keeping the nearest result. The
// caller's start is tried first unless a search is requested; if it does not come within tolerance
// of P, a grid over the surface supplies new starts. BuildGrid makes that grid in a temporary
// approximation workspace, with a density set from degree and segment count, and stores a
// fingerprint with it. CacheFits uses the fingerprint and a few probe points to decide whether a
// grid from an earlier call still matches the surface. Starts, grid parameters and Newton results
// are all normalised until the outputs are written.
double Dist2(const double a[3], const double b[3])
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Points per segment for a degree.
int PerSegment(int degree) { return degree <= 1 ? 2 : degree == 2 ? 8 : 2 * degree; }

// The smallest cosine between consecutive legs of a control polygon (1 for fewer than
// two legs); the points are homogeneous (x w, y w, z w, w) with the given stride.
double MinLegCosine(const double *first, int count, int stride_of)
{
    double best = 1.0, prev[3] = {0, 0, 0};
    bool have_prev = false;
    auto cart = [&](int k, double out[3]) {
        const double *h = first + static_cast<std::ptrdiff_t>(k) * stride_of;
        // A zero weight is replaced by 1, so the division is defined and the raw coordinates are
        // used.
        const double w = h[3] != 0.0 ? h[3] : 1.0;
        out[0] = h[0] / w, out[1] = h[1] / w, out[2] = h[2] / w;
    };
    double a[3], b[3];
    cart(0, a);
    for (int k = 1; k < count; ++k) {
        cart(k, b);
        double leg[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double len = std::sqrt(Dot(leg, leg));
        a[0] = b[0], a[1] = b[1], a[2] = b[2];
        // Repeated points give no direction and are skipped, with prev left alone, so the legs on
        // either side of them are compared. Points at x = 0, 1, 1, 0 give legs +1 and -1 and a
        // cosine of -1.
        if (!(len > 0.0))
            continue;
        for (double &x : leg)
            x /= len;
        if (have_prev) {
            const double c = Dot(prev, leg);
            if (c < best)
                best = c;
        }
        prev[0] = leg[0], prev[1] = leg[1], prev[2] = leg[2];
        have_prev = true;
    }
    return best;
}

// The column stride of the first column of a NURB net: the rows are separate blocks, so
// the first column is read row by row instead.
double MinColumnCosine(const gdx_nurb_surf *rec)
{
    double best = 1.0, prev[3] = {0, 0, 0}, a[3], b[3];
    bool have_prev = false;
    auto cart = [&](int j, double out[3]) {
        // The first point of row j; walking over j follows the column in the v direction.
        const double *h = rec->ctrl_pts[j];
        const double w = h[3] != 0.0 ? h[3] : 1.0;
        out[0] = h[0] / w, out[1] = h[1] / w, out[2] = h[2] / w;
    };
    cart(0, a);
    for (int j = 1; j < rec->num_of_v_ctrl_pts; ++j) {
        cart(j, b);
        double leg[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double len = std::sqrt(Dot(leg, leg));
        a[0] = b[0], a[1] = b[1], a[2] = b[2];
        if (!(len > 0.0))
            continue;
        for (double &x : leg)
            x /= len;
        if (have_prev) {
            const double c = Dot(prev, leg);
            if (c < best)
                best = c;
        }
        prev[0] = leg[0], prev[1] = leg[1], prev[2] = leg[2];
        have_prev = true;
    }
    return best;
}

// The surface mesh of a record into the current workspace (its mesh flag set).
int ApproxSurfaceMesh(const void *rec)
{
    // The record type decides the cast, so each mesher receives the structure it expects.
    switch (gdx_RecordType(rec)) {
    case GDX_NURB_SURF:
        return gdx__ApproxNurbSurfMesh(0, static_cast<const gdx_nurb_surf *>(rec));
    case GDX_SPLINE_SURF:
        return gdx__ApproxSplineSurfMesh(0, static_cast<const gdx_spline_surf *>(rec));
    case GDX_RULED_SURF:
        return gdx__ApproxRuledSurfMesh(0, static_cast<const gdx_ruled_surf *>(rec));
    case GDX_REV_SURF:
        return gdx__ApproxRevSurfMesh(0, static_cast<const gdx_rev_surf *>(rec));
    case GDX_EXT_SURF:
        return gdx__ApproxExtSurfMesh(0, static_cast<const gdx_ext_surf *>(rec));
    case GDX_OFFSET_SURF:
        return gdx__ApproxOffsetSurfMesh(0, static_cast<const gdx_offset_surf *>(rec));
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    }
}

// Pops the workspace that a grid build pushed, on every path.
struct WorkspaceGuard {
    // Stays false until the push has succeeded, so a failed push does not pop a workspace
    // belonging to someone else.
    bool open = false;
    ~WorkspaceGuard()
    {
        if (open)
            gdx_FreeApproxWorkspace();
    }
};

// The grid record carries a private trailer behind its fields: the fingerprint of the
// surface it was made from. Copies made by the model database drop the trailer, and a
// grid without one is never trusted.
constexpr int32_t kGridBlockSize = static_cast<int32_t>(sizeof(gdx_rect_mesh) + sizeof(uint64_t));

// Mixes n bytes into the hash, eight at a time (an FNV-style multiply per word).
void Mix(uint64_t *h, const void *data, std::size_t n)
{
    const auto *b = static_cast<const unsigned char *>(data);
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        // Copied rather than read through a cast pointer, because the data need not be aligned for
        // a 64-bit word.
        std::memcpy(&w, b + k, 8);
        *h = (*h ^ w) * 1099511628211ull;
        *h ^= *h >> 29;
    }
    // The remaining bytes go in one at a time: 12 bytes make one word and four single steps.
    for (; k < n; ++k)
        *h = (*h ^ b[k]) * 1099511628211ull;
}

// The fingerprint of a surface record: its handle and type, and for a NURB surface every
// number that defines it (degrees, counts, flags, bounds, knots and control net).
uint64_t Fingerprint(const void *rec)
{
    uint64_t h = 14695981039346656037ull;
    const auto *header = static_cast<const mda_EntityHeader *>(rec);
    Mix(&h, &header->self, sizeof header->self);
    Mix(&h, &header->tf, sizeof header->tf);
    // For the other types the hash covers handle and type alone, so a change of their shape has to
    // show up at the probe points of CacheFits.
    if (gdx_RecordType(rec) == GDX_NURB_SURF) {
        const auto *n = static_cast<const gdx_nurb_surf *>(rec);
        // Gathered into an array so that padding between the record's fields never enters the
        // hash.
        const int32_t counts[6] = {n->u_degree, n->v_degree, n->num_of_u_knots, n->num_of_v_knots,
                                   n->num_of_u_ctrl_pts, n->num_of_v_ctrl_pts};
        Mix(&h, counts, sizeof counts);
        const char flags[3] = {n->u_closed, n->v_closed, n->rational};
        Mix(&h, flags, sizeof flags);
        Mix(&h, n->u_bounds, sizeof n->u_bounds);
        Mix(&h, n->v_bounds, sizeof n->v_bounds);
        if (n->u_knots)
            Mix(&h, n->u_knots, sizeof(double) * static_cast<std::size_t>(n->num_of_u_knots));
        if (n->v_knots)
            Mix(&h, n->v_knots, sizeof(double) * static_cast<std::size_t>(n->num_of_v_knots));
        // Each row is its own block of four doubles per control point and is hashed separately.
        if (n->ctrl_pts)
            for (int j = 0; j < n->num_of_v_ctrl_pts; ++j)
                Mix(&h, n->ctrl_pts[j], sizeof(double) * 4 * static_cast<std::size_t>(n->num_of_u_ctrl_pts));
    }
    return h;
}

// Whether a cached grid belongs to the surface as it is now: made from this surface's
// handle with the same fingerprint, of a consistent shape, and its corner and middle
// points still on the surface at their parameters (within MODEL_SPACE_PNT_TOL; this
// covers surfaces whose definition lies partly in other entities).
bool CacheFits(const gdx_rect_mesh *mesh, const void *rec, double tol2)
{
    const auto *header = static_cast<const mda_EntityHeader *>(rec);
    const int32_t size = kGridBlockSize;
    // The block test stands first because the reads after it, the trailer included, depend on a
    // block of the full size.
    if (!mda_BlockFits(mesh, 1, 1, &size) || mesh->header.origin != header->self || mesh->num_u_points < 1 ||
        mesh->num_v_points < 1 || mesh->mesh_points == nullptr || mesh->mesh_parms == nullptr)
        return false;
    uint64_t stored = 0;
    std::memcpy(&stored, reinterpret_cast<const char *>(mesh) + sizeof(gdx_rect_mesh), sizeof stored);
    if (stored != Fingerprint(rec))
        return false;
    const int nu = mesh->num_u_points, nv = mesh->num_v_points;
    // Four corners and the middle; a 5 x 4 grid has its middle probe at [2][2]. With a single line
    // in a direction some probes coincide, which merely repeats a test.
    const int probes[5][2] = {{0, 0}, {nu - 1, 0}, {0, nv - 1}, {nu - 1, nv - 1}, {nu / 2, nv / 2}};
    for (const auto &p : probes) {
        const double *q = mesh->mesh_parms[p[0]][p[1]];
        double S[3];
        if (gdx__EvalSurfPointByType(GDX_NORMALISED, rec, q[0], q[1], S) != 0)
            return false;
        if (Dist2(S, mesh->mesh_points[p[0]][p[1]]) > tol2)
            return false;
    }
    return true;
}

// Builds the projection grid of the record as an unstored gdx_rect_mesh of the model.
int BuildGrid(int model, const void *rec, gdx_rect_mesh **out)
{
    *out = nullptr;
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    WorkspaceGuard guard;
    if (int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 0, 0, 0, &desc))
        return status;
    // From here the guard pops the workspace on every return, so ws must not be used after this
    // function ends.
    guard.open = true;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    gdx_SetApproxAuxFlag(0);
    if (int status = gdx_SetApproxMeshFlag(1))
        return status;
    ws->settings->point_filter = 0;
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    // Has to precede the meshing, which works with the settings made here.
    if (int status = gdx__ProjectPointGridDensity(0, rec))
        return status;
    if (int status = ApproxSurfaceMesh(rec))
        return status;
    // Each chain is one u line of the grid, and the end of the first gives the number of v points.
    // The product test rejects a mesh whose chains do not add up to a rectangle.
    const int M = ws->num_points, nu = ws->num_chains, nv = nu > 0 ? ws->chain_ends[0] : 0;
    if (M < 1 || nu < 1 || nv < 1 || M != nu * nv)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    gdx_rect_mesh *mesh = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_RECT_MESH), reinterpret_cast<void **>(&mesh)))
        return status;
    auto fail = [&](int status) {
        mda_FreeMem(0, mesh);
        return status;
    };
    // Enlarges the record to make room for the fingerprint. This is done before the arrays are
    // attached, and mesh is passed by address because the block may move.
    if (int status = mda_ReallocMem(0, nullptr, mesh, kGridBlockSize, &mesh))
        return fail(status);
    const uint64_t fingerprint = Fingerprint(rec);
    std::memcpy(reinterpret_cast<char *>(mesh) + sizeof(gdx_rect_mesh), &fingerprint, sizeof fingerprint);
    if (int status = mda_AllocArray(0, mesh, static_cast<int32_t>(sizeof(double)), &mesh->mesh_points, 3, nu, nv, 3))
        return fail(status);
    if (int status = mda_AllocArray(0, mesh, static_cast<int32_t>(sizeof(double)), &mesh->mesh_parms, 3, nu, nv, 2))
        return fail(status);
    mesh->num_u_points = nu;
    mesh->num_v_points = nv;
    // The workspace list runs through v fastest: with nv = 4, point 9 goes to [2][1].
    for (int g = 0; g < M; ++g)
        std::memcpy(mesh->mesh_points[g / nv][g % nv], ws->points[g], sizeof(double) * 3);
    // Fills the parameter array as one run of M pairs, in the same order as the points above.
    if (int status = gdx__CopyApproxParms(0, reinterpret_cast<double (*)[2]>(mesh->mesh_parms[0][0])))
        return fail(status);
    // CacheFits compares this origin with the handle of the surface it is asked about.
    mda_SetOrigPtr(1, mesh, static_cast<const mda_EntityHeader *>(rec)->self);
    *out = mesh;
    return 0;
}

} // namespace

int gdx__CopyApproxParms(int /*flags*/, double (*out)[2])
{
    // Reads the workspace on top of the stack, so the call must come before that workspace is
    // popped. out needs room for num_points pairs.
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr || ws->parms == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    std::memcpy(out, ws->parms, sizeof(double) * 2 * static_cast<std::size_t>(ws->num_points));
    return 0;
}

// Sets the points per segment on the current workspace. The degree gives a first count, capped at
// 10: degree 3 gives 6, degree 7 gives 14 and is cut to 10. The surface type then adjusts it. A
// workspace must have been pushed beforehand, as BuildGrid does.
int gdx__ProjectPointGridDensity(int /*flags*/, const void *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    int du = 0, dv = 0, su = 1, sv = 1;
    if (int status = gdx__GetSurfRecDegree(0, rec, &du, &dv))
        return status;
    if (int status = gdx_GetSurfaceNumSegs(0, rec, &su, &sv))
        return status;
    const int type = gdx_RecordType(rec);
    int nu = PerSegment(du), nv = PerSegment(dv);
    // Doubled before the cap, so an offset of degree 3 goes from 6 to 12 and ends at 10.
    if (type == GDX_OFFSET_SURF)
        nu *= 2, nv *= 2;
    nu = nu > 10 ? 10 : nu;
    nv = nv > 10 ? 10 : nv;
    switch (type) {
    case GDX_NURB_SURF: {
        const auto *n = static_cast<const gdx_nurb_surf *>(rec);
        // Many segments already make a dense grid, so two points each keep its size down.
        if (su > 25)
            nu = 2;
        if (sv > 25)
            nv = 2;
        // Matters after the cut to 2 or the cap at 10. A negative cosine means the control polygon
        // turns by more than a right angle, and degree + 1 points are then used: degree 3 with 30
        // segments goes from 2 back to 4.
        if (nu < du + 1 && n->num_of_u_ctrl_pts > 2 && MinLegCosine(n->ctrl_pts[0], n->num_of_u_ctrl_pts, 4) < 0.0)
            nu = du + 1;
        if (nv < dv + 1 && n->num_of_v_ctrl_pts > 2 && MinColumnCosine(n) < 0.0)
            nv = dv + 1;
        break;
    }
    case GDX_SPLINE_SURF:
        if (su > 25)
            nu = 2;
        if (sv > 25)
            nv = 2;
        break;
    case GDX_RULED_SURF:
    case GDX_EXT_SURF:
        // These surfaces are straight in v, so two points per segment describe that direction.
        nv = 2;
        // From degree 2 upwards this comes to 10, as the smallest first count, 6, doubles to 12.
        nu = du <= 1 ? 2 : (2 * nu > 10 ? 10 : 2 * nu);
        break;
    default:
        nu = nv = nu > nv ? nu : nv;
        break;
    }
    if (int status = gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG))
        return status;
    if (int status = gdx_SetApproxTolerance(0.0))
        return status;
    ws->settings->u_pnts_per_seg = nu;
    ws->settings->v_pnts_per_seg = nv;
    return 0;
}

// Finds which sides of the grid collapse to a point by measuring the length of the polyline along
// each side. The points are numbered i * nv + j, so a step of 1 follows a u line and a step of nv
// follows a v position. With nu = 3 and nv = 4 the last line is 8 to 11 and the last position is
// 3, 7, 11.
int gdx__ProjectPointGridPoles(int /*flags*/, int u_closed, int v_closed, int M, int nu, int nv,
                               const double (*points)[3], gdx__GridPoles *poles)
{
    *poles = {0, 0, 0, 0};
    // An inconsistent grid is reported as having no poles, not as an error.
    if (M != nu * nv || nu < 1 || nv < 1)
        return 0;
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    auto side = [&](int first, int step, int n) {
        double len = 0.0;
        for (int k = 1; k < n; ++k)
            len += std::sqrt(Dist2(points[first + (k - 1) * step], points[first + k * step]));
        // A side of a single point has length 0 and counts as collapsed.
        return len <= tol ? 1 : 0;
    };
    poles->line0 = side(0, 1, nv);
    // In a closed direction the last line repeats the first, so its result is taken over.
    poles->line_last = u_closed ? poles->line0 : side((nu - 1) * nv, 1, nv);
    poles->pos0 = side(0, nv, nu);
    poles->pos_last = v_closed ? poles->pos0 : side(nv - 1, nv, nu);
    return 0;
}

// Decides whether a result that Newton did not confirm is a foot of P all the same: either P lies
// along the surface normal there, or the point sits on an open bound that stops it from getting
// nearer. The parameters are normalised whatever the flags say; the flag only opens the bound
// tests.
int gdx__CheckProjection(int flags, const void *surface, int u_closed, int v_closed, const double P[3], double u,
                         double v)
{
    double D[gdx_SurfIndex(1, 1) + 1][3];
    if (gdx__EvalSurfDerivsByType(GDX_NORMALISED, surface, u, v, 1, D) != 0)
        return 0;
    const double *S = D[0], *Su = D[gdx_SurfIndex(1, 0)], *Sv = D[gdx_SurfIndex(0, 1)];
    double N[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2], Su[0] * Sv[1] - Su[1] * Sv[0]};
    const double nl = std::sqrt(Dot(N, N));
    // Without a normal, as where the two derivatives are parallel or one vanishes, the point is
    // not accepted.
    if (!(nl > 0.0))
        return 0;
    for (double &x : N)
        x /= nl;
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double d[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
    const double dn = Dot(d, N);
    // What is left of d without its normal part is the distance by which the foot is missed
    // sideways. It may be at most a tenth of the tolerance.
    const double off[3] = {d[0] - dn * N[0], d[1] - dn * N[1], d[2] - dn * N[2]};
    if (10.0 * std::sqrt(Dot(off, off)) <= tol)
        return 1;
    if (u_closed && v_closed)
        return 0;
    if (!(flags & GDX_PROJ_NORMALISED))
        return 0;
    // Exact comparison, so a parameter merely close to a bound does not count as on it.
    const bool u_min = !u_closed && u == 0.0, u_max = !u_closed && u == 1.0;
    const bool v_min = !v_closed && v == 0.0, v_max = !v_closed && v == 1.0;
    const bool on_u = u_min || u_max, on_v = v_min || v_max;
    if (!on_u && !on_v)
        return 0;
    if (on_u && on_v) {
        const double dv = Dot(Sv, d), du = Dot(Su, d);
        // d points from the surface to P. At a minimum bound a positive product means that moving
        // inward would come nearer to P, and at a maximum bound a negative one means the same, so
        // the corner is not the nearest point.
        if ((v_min && dv > 0.0) || (v_max && dv < 0.0) || (u_min && du > 0.0) || (u_max && du < 0.0))
            return 0;
        return 1;
    }
    // T runs along the bound, the one direction in which the point can still slide; the part of d
    // along it has to be nearly zero.
    const double *T = on_u ? Sv : Su;
    const double tl = std::sqrt(Dot(T, T));
    if (!(tl > 0.0))
        return 0;
    return 10.0 * std::fabs(Dot(d, T)) / tl <= tol ? 1 : 0;
}

int gdx__ProjectPointSurfaceGrid(int flags, int model, const void *surface, gdx_rect_mesh **cache, const double P[3],
                                 double u, double v, int limit, double out_point[3], double *out_u, double *out_v)
{
    if (surface == nullptr || P == nullptr || out_point == nullptr || out_u == nullptr || out_v == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_rect_mesh *own_cache = nullptr;
    if (cache == nullptr)
        cache = &own_cache;
    // Frees the grid of a call made without a cache. When the caller passes one, own_cache stays
    // null and the grid outlives the call.
    struct OwnCache {
        gdx_rect_mesh **c;
        ~OwnCache()
        {
            if (*c)
                mda_FreeMem(0, *c);
        }
    } own_guard{&own_cache};

    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double tol2 = tol * tol;
    const int type = gdx_RecordType(surface);
    switch (type) {
    case GDX_PLANE:
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS:
    case GDX_RECT_TRIM_SURF:
        // Their closed forms and the trimmed surfaces' reduction are not available here.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    case GDX_EXT_SURF:
        if (static_cast<const gdx_ext_surf *>(surface)->v_parm < 0.0)
            return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
        break;
    default:
        break;
    }
    gdx_SurfRange range;
    if (int status = gdx__SurfaceRangeByType(0, surface, range))
        return status;
    int uc = 0, vc = 0;
    // With GDX_PROJ_OPEN both flags stay 0, and Newton stops at the bounds instead of wrapping.
    if (!(flags & GDX_PROJ_OPEN))
        if (int status = gdx__SurfaceClosedByType(0, surface, &uc, &vc))
            return status;
    // Newton returns without evaluating anything for a limit below 1.
    if (limit < 1)
        limit = 1;
    const double e1 = gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL), e2 = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);

    // A cached grid of another surface, or of this one before it changed, is not used.
    if (*cache != nullptr && !CacheFits(*cache, surface, tol2)) {
        mda_FreeMem(0, *cache);
        *cache = nullptr;
    }

    bool search = (flags & GDX_PROJ_SEARCH) != 0;
    double best = DBL_MAX, best_u = 0.0, best_v = 0.0, best_S[3] = {0, 0, 0};
    gdx_NewtonStatus best_status = GDX_NEWTON_LIMIT;
    bool have = false;
    // Runs at most twice: from the caller's start, then over the grid. The best result is declared
    // outside, so the second pass has to beat the first.
    for (;;) {
        double starts[GDX_PROJ_MAX_STARTS][2], dist2[GDX_PROJ_MAX_STARTS];
        int indices[GDX_PROJ_MAX_STARTS], count = 0;
        const gdx_rect_mesh *grid = nullptr;
        int M = 0, nu = 0, nv = 0;
        gdx__GridPoles poles{0, 0, 0, 0};
        if (search) {
            if (*cache == nullptr)
                if (int status = BuildGrid(model, surface, cache))
                    return status;
            grid = *cache;
            nu = grid->num_u_points;
            nv = grid->num_v_points;
            M = nu * nv;
        }
        // The grid arrays are read as flat lists in which point [i][j] has index i * nv + j.
        const double(*points)[3] = grid ? reinterpret_cast<const double(*)[3]>(grid->mesh_points[0][0]) : nullptr;
        const double(*parms)[2] = grid ? reinterpret_cast<const double(*)[2]>(grid->mesh_parms[0][0]) : nullptr;
        if (!search) {
            if (flags & GDX_PROJ_NORMALISED) {
                starts[0][0] = u < 0.0 ? 0.0 : u > 1.0 ? 1.0 : u;
                starts[0][1] = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
            } else {
                auto norm = [](double t, double a, double b) {
                    // The bounds are tested before the division, so an empty range gives 0 or 1
                    // and never divides by zero. A NaN falls through to the checks below.
                    return t <= a ? 0.0 : t >= b ? 1.0 : (t - a) / (b - a);
                };
                starts[0][0] = norm(u, range[0], range[1]);
                starts[0][1] = norm(v, range[2], range[3]);
            }
            if (!std::isfinite(starts[0][0]))
                starts[0][0] = 0.0;
            if (!std::isfinite(starts[0][1]))
                starts[0][1] = 0.0;
            // A negative index marks a start that did not come from the grid, for which
            // gdx__GridStartPoint is skipped.
            indices[0] = -1;
            dist2[0] = DBL_MAX;
            count = 1;
        } else {
            gdx__ProjectPointGridPoles(0, uc, vc, M, nu, nv, points, &poles);
            if (int status = gdx__ProjectPointGridNearest(0, surface, M, nu, nv, points, parms, &poles, P, tol2,
                                                          GDX_PROJ_MAX_STARTS, starts, &count, indices, dist2))
                return status;
        }
        for (int k = 0; k < count; ++k) {
            double st[2] = {starts[k][0], starts[k][1]};
            if (indices[k] >= 0)
                if (int status = gdx__GridStartPoint(0, surface, P, indices[k], dist2[k], M, nu, nv, points, parms,
                                                     &poles, tol2, st))
                    return status;
            // The NaN shows afterwards whether Newton wrote a point. If it did not, ru and rv
            // still hold the start, which is then evaluated directly.
            double ru = st[0], rv = st[1], S[3] = {NAN, NAN, NAN};
            const gdx_NewtonStatus ns = gdx__ProjectPointNewton(GDX_PROJ_NORMALISED, surface, uc, vc, &range, P, st[0],
                                                                st[1], limit, e1, e2, &ru, &rv, S);
            if (std::isnan(S[0])) // nothing evaluated: the start itself
                if (gdx__EvalSurfPointByType(GDX_NORMALISED, surface, ru, rv, S) != 0)
                    continue;
            const double d = Dist2(S, P);
            // Strictly nearer, so the earlier start wins a tie; a NaN distance is never taken. The
            // status kept is that of the winning run.
            if (d < best) {
                best = d, best_u = ru, best_v = rv, best_status = ns, have = true;
                std::memcpy(best_S, S, sizeof best_S);
            }
            // Already within tolerance of P, so the remaining starts are not tried.
            if (best < tol2)
                break;
        }
        if (!search && !(best < tol2)) {
            search = true; // the start did not reach P: search the grid
            continue;
        }
        break;
    }
    // None of the starts could be evaluated; the outputs are left as they were.
    if (!have)
        return GDX_NOCONVERGE;
    int status = 0;
    // A negative Newton status counts as failure only if the point is also away from P and
    // gdx__CheckProjection does not accept it. The flag is added because best_u and best_v are
    // normalised.
    if (best_status < 0 && !(best < tol2) &&
        !gdx__CheckProjection(flags | GDX_PROJ_NORMALISED, surface, uc, vc, P, best_u, best_v))
        status = GDX_NOCONVERGE;
    // Written for GDX_NOCONVERGE too, so a caller can still use the best point found.
    std::memcpy(out_point, best_S, sizeof best_S);
    if (flags & GDX_PROJ_NORMALISED) {
        *out_u = best_u;
        *out_v = best_v;
    } else {
        *out_u = gdx__ProjDenorm(best_u, range[0], range[1]);
        *out_v = gdx__ProjDenorm(best_v, range[2], range[3]);
    }
    return status;
}
