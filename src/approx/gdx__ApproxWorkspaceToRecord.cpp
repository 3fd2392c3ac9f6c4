// gdx__ApproxWorkspaceToRecord - turns the current approximation workspace into the
// driver's result record: a polyline, a curve mesh, a point mesh, a facet shell or a
// polygon shell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mda_mem.h"
#include "mth.h"

namespace {

using Range = std::pair<int32_t, int32_t>; // [begin, end) of points or of pairs

int no_memory()
{
    return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
}

// A member block of n elements of elem bytes chained to the record; sizes that do not
// fit the block size are a shortage of memory.
template <class T>
int alloc_member(void *record, std::size_t n, std::size_t elem, T **field)
{
    const std::size_t bytes = n * elem;
    if (n != 0 && (bytes / n != elem || bytes > static_cast<std::size_t>(INT32_MAX)))
        return no_memory();
    return mda_AllocMem(0, record, static_cast<int32_t>(bytes > 0 ? bytes : elem), field);
}

// The runs [begin, end) that a list of exclusive end indices cuts 0..total into: runs
// that hold nothing are left out, and whatever follows the last end is one more run.
std::vector<Range> runs_of(const int32_t *ends, int32_t count, int32_t total)
{
    std::vector<Range> runs;
    int32_t begin = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t end = ends[i] < total ? ends[i] : total;
        if (end > begin) {
            runs.emplace_back(begin, end);
            begin = end;
        }
    }
    if (total > begin)
        runs.emplace_back(begin, total);
    return runs;
}

// A stored parameter brought into 0..1 (once up from below 0, down until at most 1) and
// mapped onto start..end, the ends exact.
double map_parm(double s, double start, double end)
{
    if (s < 0.0)
        s += 1.0;
    while (s > 1.0)
        s -= 1.0;
    if (s <= 2.220446e-16)
        return start;
    if (s >= 0.9999999999999998)
        return end;
    return start + s * (end - start);
}

// The (u, v) of point i as the result carries it: mapped onto the surface range when the
// result is stored, as the workspace holds it otherwise.
void result_parm(const gdx__ApproxResultSpec &spec, const double *parm, double out[2])
{
    const bool stored = (spec.flags & (GDX_LINAPPROX_STORE | GDX_LINAPPROX_MEMBERS)) != 0;
    if (stored && spec.range) {
        out[0] = map_parm(parm[0], spec.range[0], spec.range[1]);
        out[1] = map_parm(parm[1], spec.range[2], spec.range[3]);
    } else {
        out[0] = parm[0];
        out[1] = parm[1];
    }
}

// Points [begin, end) of the workspace into a polyline record: closed when its ends lie
// within MODEL_SPACE_PNT_TOL (the last point then equals the first), flags and normal
// from a plane fit within ZERO_TOL; not planar gives a zero normal.
int fill_polyline(const gdx_ApproxWorkspace *ws, Range chain, gdx_polyline *line)
{
    const int32_t n = chain.second - chain.first;
    if (const int status = alloc_member(line, static_cast<std::size_t>(n), sizeof(double[3]), &line->points))
        return status;
    std::memcpy(line->points, ws->points + chain.first, static_cast<std::size_t>(n) * sizeof(double[3]));
    line->num_of_pnts = n;
    line->closed = 0;
    if (n >= 2 && mth_Distance(3, line->points[0], line->points[n - 1]) <= gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL)) {
        line->closed = 1;
        std::memcpy(line->points[n - 1], line->points[0], sizeof(double[3]));
    }
    double normal[3] = {0, 0, 0};
    double d = 0.0;
    const int fit = mth_FitPlane(0, &line->points[0][0], n, gdx__Tol(&gdx_TolRecord::ZERO_TOL), normal, &d);
    line->xy_planar = (fit == 2 || fit == -2) ? 1 : 0;
    line->planar = (fit == 1 || fit == 2) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        line->plane_normal[i] = line->planar ? normal[i] : 0.0;
    return 0;
}

// The parameters of points [begin, end) as a polyline of points (u, v, 0) in the plane
// z = 0, closed when its ends lie within PARM_SPACE_PNT_TOL.
int fill_parm_polyline(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, Range chain, gdx_polyline *line)
{
    const int32_t n = chain.second - chain.first;
    if (const int status = alloc_member(line, static_cast<std::size_t>(n), sizeof(double[3]), &line->points))
        return status;
    for (int32_t i = 0; i < n; ++i) {
        double uv[2];
        result_parm(spec, ws->parms[chain.first + i], uv);
        line->points[i][0] = uv[0];
        line->points[i][1] = uv[1];
        line->points[i][2] = 0.0;
    }
    line->num_of_pnts = n;
    line->closed = 0;
    if (n >= 2 && mth_Distance(2, line->points[0], line->points[n - 1]) <= gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL)) {
        line->closed = 1;
        std::memcpy(line->points[n - 1], line->points[0], sizeof(double[3]));
    }
    line->planar = 1;
    line->xy_planar = 1;
    line->plane_normal[0] = 0.0;
    line->plane_normal[1] = 0.0;
    line->plane_normal[2] = 1.0;
    return 0;
}

// A new stored polyline filled by fill, its origin set and unlocked; on failure nothing
// is left in the model.
template <class Fill>
int new_stored_polyline(const gdx__ApproxResultSpec &spec, Fill fill, db_ptr *handle)
{
    void *record = nullptr;
    db_ptr h = MDA_NULL_PTR;
    if (const int status = mda_NewEntity(0, spec.model, gdx_MakeTF(GDX_POLYLINE), &record, &h))
        return status;
    int status = fill(static_cast<gdx_polyline *>(record));
    if (status == 0)
        status = mda_SetOrigPtr(0, record, spec.origin);
    const int unlocked = mda_Unlock(MDA_UNLOCK_MODIFIED, h);
    if (status == 0)
        status = unlocked;
    if (status != 0) {
        mda_DeleteEntity(0, h);
        return status;
    }
    *handle = h;
    return 0;
}

// Copies of the workspace's points (and, when the result carries them, parameters) into
// the record's blocks.
int copy_points(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, bool with_parms, void *record,
                double (**points)[3], double (**parms)[2])
{
    const std::size_t n = static_cast<std::size_t>(ws->num_points);
    if (const int status = alloc_member(record, n, sizeof(double[3]), points))
        return status;
    std::memcpy(*points, ws->points, n * sizeof(double[3]));
    *parms = nullptr;
    if (!with_parms)
        return 0;
    if (const int status = alloc_member(record, n, sizeof(double[2]), parms))
        return status;
    for (std::size_t i = 0; i < n; ++i)
        result_parm(spec, ws->parms[i], (*parms)[i]);
    return 0;
}

// Corners of a strip's polygons are one point only when they are the same point to the
// precision of the coordinates (a pole, the two equal points of a touching grid line),
// not when they merely lie within the point tolerance: a strip may be narrower than that
// tolerance and still tile its share of the surface.
double rounding_scale(const double *p)
{
    double m = 1.0;
    for (int i = 0; i < 3; ++i)
        m = std::max(m, std::fabs(p[i]));
    return 1e-12 * m;
}

bool same_point(const gdx_ApproxWorkspace *ws, int32_t a, int32_t b)
{
    return a == b ||
           mth_Distance(3, ws->points[a], ws->points[b]) <= std::max(rounding_scale(ws->points[a]), rounding_scale(ws->points[b]));
}

// Whether the triangle a, b, c has an area: its height over its longest side above the
// rounding scale of its corners.
bool has_area(const gdx_ApproxWorkspace *ws, int32_t a, int32_t b, int32_t c)
{
    if (same_point(ws, a, b) || same_point(ws, b, c) || same_point(ws, a, c))
        return false;
    const double *p = ws->points[a], *q = ws->points[b], *r = ws->points[c];
    double e1[3], e2[3], e3[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = q[i] - p[i];
        e2[i] = r[i] - p[i];
        e3[i] = r[i] - q[i];
    }
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double twice_area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double longest = std::max({mth_Length(3, e1), mth_Length(3, e2), mth_Length(3, e3)});
    const double scale = std::max({rounding_scale(p), rounding_scale(q), rounding_scale(r)});
    return twice_area > scale * longest;
}

// The polygons of the strips, each as its index list (first index repeated at the end):
// the rules of coincident corners in their order, then a triangle without area is left
// out, and a quadrilateral one of whose two triangles (A, B, C and A, C, D, as a reader
// splits it) has no area becomes the other triangle.
void strip_polygons(const gdx_ApproxWorkspace *ws, const std::vector<Range> &strips, std::vector<std::vector<int32_t>> *out)
{
    for (const Range &strip : strips)
        for (int32_t k = strip.first; k + 1 < strip.second; ++k) {
            const int32_t a = ws->pairs[k].first;
            const int32_t b = ws->pairs[k].second;
            const int32_t c = ws->pairs[k + 1].second;
            const int32_t d = ws->pairs[k + 1].first;
            std::vector<int32_t> poly;
            if (same_point(ws, a, b))
                poly = {a, c, d, a};
            else if (same_point(ws, b, c))
                poly = {a, b, d, a};
            else if (same_point(ws, d, c))
                poly = {a, b, c, a};
            else if (same_point(ws, a, d))
                poly = {b, c, d, b};
            else {
                const bool first = has_area(ws, a, b, c), second = has_area(ws, a, c, d);
                if (first && second)
                    poly = {a, b, c, d, a};
                else if (first)
                    poly = {a, b, c, a};
                else if (second)
                    poly = {a, c, d, a};
                else
                    continue;
            }
            if (poly.size() == 4 && !has_area(ws, poly[0], poly[1], poly[2]))
                continue;
            out->push_back(std::move(poly));
        }
}

int make_polyline(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, Range chain, void **record)
{
    if (const int status = mda_AllocEntityMem(0, spec.model, gdx_MakeTF(GDX_POLYLINE), record))
        return status;
    return fill_polyline(ws, chain, static_cast<gdx_polyline *>(*record));
}

int make_one_polygon(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, void **record)
{
    if (const int status = mda_AllocEntityMem(0, spec.model, gdx_MakeTF(GDX_POLY_SHELL), record))
        return status;
    auto *shell = static_cast<gdx_poly_shell *>(*record);
    if (const int status = copy_points(spec, ws, false, shell, &shell->points, &shell->parms))
        return status;
    shell->num_points = ws->num_points;
    if (const int status = alloc_member(shell, 1, sizeof(gdx_polygon), &shell->polygons))
        return status;
    shell->num_polygons = 1;
    gdx_polygon &poly = shell->polygons[0];
    const std::size_t n = static_cast<std::size_t>(ws->num_points) + 1;
    if (const int status = alloc_member(shell, n, sizeof(int32_t), &poly.polygon_pnts))
        return status;
    for (int32_t i = 0; i < ws->num_points; ++i)
        poly.polygon_pnts[i] = i;
    poly.polygon_pnts[ws->num_points] = 0;
    poly.num_polygon_pnts = static_cast<int32_t>(n);
    return 0;
}

int make_curve_mesh(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, const std::vector<Range> &chains,
                    bool with_parms, void **record)
{
    if (const int status = mda_AllocEntityMem(0, spec.model, gdx_MakeTF(GDX_CURVE_MESH), record))
        return status;
    auto *mesh = static_cast<gdx_curve_mesh *>(*record);
    const std::size_t c = chains.size();
    if (const int status = alloc_member(mesh, c, sizeof(db_ptr), &mesh->curves))
        return status;
    mesh->parm_curves = nullptr;
    if (with_parms)
        if (const int status = alloc_member(mesh, c, sizeof(db_ptr), &mesh->parm_curves))
            return status;
    std::vector<db_ptr> made;
    made.reserve(2 * c);
    int status = 0;
    for (std::size_t i = 0; i < c && status == 0; ++i) {
        db_ptr h = MDA_NULL_PTR;
        status = new_stored_polyline(spec, [&](gdx_polyline *line) { return fill_polyline(ws, chains[i], line); }, &h);
        if (status != 0)
            break;
        made.push_back(h);
        mesh->curves[i] = h;
        if (!with_parms)
            continue;
        status = new_stored_polyline(
            spec, [&](gdx_polyline *line) { return fill_parm_polyline(spec, ws, chains[i], line); }, &h);
        if (status != 0)
            break;
        made.push_back(h);
        mesh->parm_curves[i] = h;
    }
    if (status != 0) {
        for (db_ptr h : made)
            mda_DeleteEntity(0, h);
        return status;
    }
    mesh->num_surf_curves = static_cast<int32_t>(c);
    return 0;
}

int make_poly_shell(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, const std::vector<Range> &strips,
                    bool with_parms, void **record)
{
    std::vector<std::vector<int32_t>> polygons;
    strip_polygons(ws, strips, &polygons);
    if (const int status = mda_AllocEntityMem(0, spec.model, gdx_MakeTF(GDX_POLY_SHELL), record))
        return status;
    auto *shell = static_cast<gdx_poly_shell *>(*record);
    if (const int status = copy_points(spec, ws, with_parms, shell, &shell->points, &shell->parms))
        return status;
    shell->num_points = ws->num_points;
    shell->polygons = nullptr;
    if (const int status = alloc_member(shell, polygons.size(), sizeof(gdx_polygon), &shell->polygons))
        return status;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        gdx_polygon &poly = shell->polygons[i];
        if (const int status = alloc_member(shell, polygons[i].size(), sizeof(int32_t), &poly.polygon_pnts))
            return status;
        std::memcpy(poly.polygon_pnts, polygons[i].data(), polygons[i].size() * sizeof(int32_t));
        poly.num_polygon_pnts = static_cast<int32_t>(polygons[i].size());
    }
    shell->num_polygons = static_cast<int32_t>(polygons.size());
    return 0;
}

int make_rect_mesh(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, const std::vector<Range> &chains,
                   bool with_parms, void **record)
{
    const int32_t nu = static_cast<int32_t>(chains.size());
    const int32_t nv = chains[0].second - chains[0].first;
    for (const Range &chain : chains)
        if (chain.second - chain.first != nv)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv) * sizeof(double[3]) > static_cast<std::size_t>(INT32_MAX) / 2)
        return no_memory();
    if (const int status = mda_AllocEntityMem(0, spec.model, gdx_MakeTF(GDX_RECT_MESH), record))
        return status;
    auto *mesh = static_cast<gdx_rect_mesh *>(*record);
    if (const int status = mda_AllocArray(0, mesh, sizeof(double), &mesh->mesh_points, 3, nu, nv, 3))
        return status;
    mesh->mesh_parms = nullptr;
    if (with_parms)
        if (const int status = mda_AllocArray(0, mesh, sizeof(double), &mesh->mesh_parms, 3, nu, nv, 2))
            return status;
    for (int32_t i = 0; i < nu; ++i)
        for (int32_t j = 0; j < nv; ++j) {
            const int32_t p = chains[i].first + j;
            for (int k = 0; k < 3; ++k)
                mesh->mesh_points[i][j][k] = ws->points[p][k];
            if (with_parms) {
                double uv[2];
                result_parm(spec, ws->parms[p], uv);
                mesh->mesh_parms[i][j][0] = uv[0];
                mesh->mesh_parms[i][j][1] = uv[1];
            }
        }
    mesh->num_u_points = nu;
    mesh->num_v_points = nv;
    return 0;
}

int make_facet_shell(const gdx__ApproxResultSpec &spec, const gdx_ApproxWorkspace *ws, const std::vector<Range> &strips,
                     bool with_parms, void **record)
{
    if (const int status = mda_AllocEntityMem(0, spec.model, gdx_MakeTF(GDX_FACET_SHELL), record))
        return status;
    auto *shell = static_cast<gdx_facet_shell *>(*record);
    if (const int status = copy_points(spec, ws, with_parms, shell, &shell->facet_points, &shell->facet_parms))
        return status;
    shell->num_facet_points = ws->num_points;
    if (const int status = alloc_member(shell, strips.size(), sizeof(gdx_facet_seg), &shell->facet_seg))
        return status;
    for (std::size_t s = 0; s < strips.size(); ++s) {
        gdx_facet_seg &seg = shell->facet_seg[s];
        const int32_t n = strips[s].second - strips[s].first;
        if (const int status = alloc_member(shell, static_cast<std::size_t>(n), sizeof(int32_t[2]), &seg.facet_edge_points))
            return status;
        for (int32_t k = 0; k < n; ++k) {
            seg.facet_edge_points[k][0] = ws->pairs[strips[s].first + k].first;
            seg.facet_edge_points[k][1] = ws->pairs[strips[s].first + k].second;
        }
        seg.num_facet_edges = n;
    }
    shell->num_facet_segs = static_cast<int32_t>(strips.size());
    return 0;
}

int build(const gdx__ApproxResultSpec &spec, void **record, int *type)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->num_points < 1 || !ws->points)
        return mpm_IssueMessage(0, GDX_LINAPPROXNODATA, MPM_ERROR, spec.entity);
    const int32_t q = ws->pairs ? ws->num_pairs : 0;
    // Every pair must name stored points.
    for (int32_t k = 0; k < q; ++k)
        if (ws->pairs[k].first < 0 || ws->pairs[k].first >= ws->num_points || ws->pairs[k].second < 0 ||
            ws->pairs[k].second >= ws->num_points)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const bool with_parms = spec.uv_data && ws->parms && ws->point_type == GDX_POINTS_AND_PARMS;
    const std::vector<Range> chains = runs_of(ws->chain_ends, ws->chain_ends ? ws->num_chains : 0, ws->num_points);
    const std::size_t c = chains.size();

    if (c == 1 && q == 0) {
        *type = GDX_POLYLINE;
        return make_polyline(spec, ws, chains[0], record);
    }
    if (c == 1) {
        *type = GDX_POLY_SHELL;
        return make_one_polygon(spec, ws, record);
    }
    if (q == 0) {
        *type = GDX_CURVE_MESH;
        return make_curve_mesh(spec, ws, chains, with_parms, record);
    }
    if (spec.flags & GDX_LINAPPROX_POLYGONS) {
        if (const int status = gdx__SplitNonPlanarQuads())
            return status;
        const std::vector<Range> strips = runs_of(ws->strip_ends, ws->strip_ends ? ws->num_strips : 0, ws->num_pairs);
        *type = GDX_POLY_SHELL;
        return make_poly_shell(spec, ws, strips, with_parms, record);
    }
    const std::vector<Range> strips = runs_of(ws->strip_ends, ws->strip_ends ? ws->num_strips : 0, q);
    if (spec.entity_type == GDX_CURVE_BOUNDED_SURF) {
        *type = GDX_FACET_SHELL;
        return make_facet_shell(spec, ws, strips, with_parms, record);
    }
    *type = GDX_RECT_MESH;
    return make_rect_mesh(spec, ws, chains, with_parms, record);
}

} // namespace

int gdx__ApproxWorkspaceToRecord(const gdx__ApproxResultSpec &spec, void **record, int *type)
{
    *record = nullptr;
    *type = -1;
    int status = 0;
    try {
        status = build(spec, record, type);
    } catch (const std::bad_alloc &) {
        status = no_memory();
    }
    if (status != 0) {
        // The member polylines of a curve mesh were deleted by its builder; the record's
        // chain holds nothing else.
        if (*record)
            mda_FreeMem(0, *record);
        *record = nullptr;
        *type = -1;
    }
    return status;
}
