// gdx_FaceSplitCCParmCurves - replaces every edge of a face whose edge curve has a
// composite parameter curve by one edge per piece, with the loop and vertex edits that
// takes (gdx__EdgesFromSplitECs, gdx__EdgesCreateVertex, gdx__LoopAddEdge,
// gdx__EdgeGetSenseForSurf).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {

// Walks the loops of a face, asks for each edge whether its edge curve splits, and turns the
// resulting pieces into edges that share new vertices and take the old edge's place in all loops
// that used it. The old edge is deleted only after that, and the missing parameter curves come
// last, because their senses are read from the loops that by then hold the new edges. Loop entries
// are copied out under a lock and read again after each edit, since an insertion shifts the
// indices.
constexpr int kMaxTurns = 12; // a full turn of the surface in steps of 30 degrees
constexpr int kSkipChecks = 0x10000; // the creators' flag: the caller vouches for the model

// A copy of the edge record's fields, which stays usable after the lock is released, so that
// callers can then lock and edit the same edge.
struct EdgeFields {
    db_ptr start_vertex = MDA_NULL_PTR;
    db_ptr end_vertex = MDA_NULL_PTR;
    db_ptr edge_curve = MDA_NULL_PTR;
    char sense = 1;
};

int read_edge(db_ptr edge, EdgeFields *out, const char *source, int line)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, edge, &record))
        return status;
    const auto *rec = static_cast<const gdx_edge *>(record);
    out->start_vertex = rec->start_vertex;
    out->end_vertex = rec->end_vertex;
    out->edge_curve = rec->edge_curve;
    out->sense = rec->sense;
    return lock.Release(0, 0, source, line);
}

// The entries of a loop as they are now.
int read_loop(db_ptr loop, std::vector<gdx_loop_edge> *out, const char *source, int line)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, loop, &record))
        return status;
    const auto *rec = static_cast<const gdx_loop *>(record);
    out->clear();
    // A loop without an entry array gives an empty list, whatever its count says.
    if (rec->edges)
        out->assign(rec->edges, rec->edges + rec->num_of_edges);
    return lock.Release(0, 0, source, line);
}

int model_curve_of(db_ptr edge_curve, db_ptr *curve, const char *source, int line)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, edge_curve, &record))
        return status;
    *curve = static_cast<const gdx_edge_curve *>(record)->mod_curve;
    // The message for a missing model curve travels through the release as its status, so the edge
    // curve is unlocked on that path too.
    int status = *curve == MDA_NULL_PTR ? mpm_IssueMessage(0, GDX_EC_MISSING_MOD_CURVE, MPM_ERROR, edge_curve) : 0;
    return lock.Release(status, 0, source, line);
}

// The points of the model curve at the start and the end of its range.
int curve_ends(db_ptr curve, double a[3], double b[3])
{
    gdx_CurveRange range;
    if (int status = gdx_GetCurveRange(0, curve, range))
        return status;
    // Derivative order 0 asks for the point alone, so p needs just one row.
    double p[1][3];
    if (int status = gdx_EvalCurveDerivs(0, curve, range[0], 0, p))
        return status;
    std::memcpy(a, p[0], sizeof p[0]);
    if (int status = gdx_EvalCurveDerivs(0, curve, range[1], 0, p))
        return status;
    std::memcpy(b, p[0], sizeof p[0]);
    return 0;
}

// An edge may have no vertex at an end. That is no error: *present stays false and xyz is left
// unset, so the flag must be tested before the point is used.
int vertex_location(db_ptr vertex, double xyz[3], bool *present)
{
    *present = false;
    if (vertex == MDA_NULL_PTR)
        return 0;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, vertex, &record))
        return status;
    std::memcpy(xyz, static_cast<const gdx_vertex *>(record)->xyz_loc, 3 * sizeof(double));
    *present = true;
    return lock.Release(0, 0, "gdx__EdgesFromSplitECs", 326);
}

double distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The distinct parents of an entity of one type.
int parents_of_type(db_ptr entity, int type, std::vector<db_ptr> *out)
{
    int count = 0;
    db_ptr *parents = nullptr;
    if (int status = mda_GetParentsOfType(0, entity, gdx_MakeTF(type), &count, &parents))
        return status;
    out->clear();
    for (int k = 0; k < count; ++k) {
        // A parent listed more than once is taken once. Without this, a loop that uses a seam edge
        // twice could be visited or edited twice.
        bool seen = false;
        for (db_ptr p : *out)
            seen = seen || p == parents[k];
        if (!seen)
            out->push_back(parents[k]);
    }
    std::free(parents);
    return 0;
}

// Calls visit(loop, face record) for every face that uses a loop holding the edge, the
// face locked while it is visited; stops at the first non-zero code.
int visit_faces_of_edge(db_ptr edge, const char *source, int line,
                        const std::function<int(db_ptr loop, const gdx_face &face)> &visit)
{
    std::vector<db_ptr> loops, faces;
    if (int status = parents_of_type(edge, GDX_LOOP, &loops))
        return status;
    for (db_ptr loop : loops) {
        if (int status = parents_of_type(loop, GDX_FACE, &faces))
            return status;
        for (db_ptr face : faces) {
            void *record = nullptr;
            mda_LockGuard lock;
            if (int status = lock.Lock(0, face, &record))
                return status;
            const int status = visit(loop, *static_cast<const gdx_face *>(record));
            // The visitor's code passes through the release, so the face is unlocked before the
            // walk stops.
            if (int released = lock.Release(status, 0, source, line))
                return released;
        }
    }
    return 0;
}

// The sense with which a face on surface uses a loop that holds the edge (the last such
// loop use); 1 when none does.
int loop_use_sense(db_ptr surface, db_ptr edge, int *sense)
{
    *sense = 1;
    return visit_faces_of_edge(edge, "gdx_FaceSplitCCParmCurves", 258, [&](db_ptr loop, const gdx_face &f) {
        for (int l = 0; f.surf == surface && f.loops && l < f.num_of_loops; ++l)
            if (f.loops[l].loop == loop)
                *sense = f.loops[l].sense;
        return 0;
    });
}

// The parameter curves that the new edge curves lack on their other surfaces.
int generate_missing(db_ptr edge, db_ptr edge_curve, double tol, int limit, int degree)
{
    // The surfaces are collected first and the lock is released, because the generation below
    // works on this same edge curve.
    std::vector<db_ptr> missing;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, edge_curve, &record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        for (int j = 0; ec->faces && j < ec->num_faces; ++j)
            if (ec->faces[j].parm == MDA_NULL_PTR)
                missing.push_back(ec->faces[j].surf);
        if (int status = lock.Release(0, 0, "gdx_FaceSplitCCParmCurves", 258))
            return status;
    }
    for (db_ptr surface : missing) {
        // Two senses are needed: that of the edge within its loop and that of the loop within its
        // face. Both are looked up through the loops that hold the edge, so the edge must already
        // be in place; with no use on the surface both stay 1.
        int count = 0, sense = 1, loop_sense = 1;
        if (int status = gdx__EdgeGetSenseForSurf(0, surface, edge, &count, &sense))
            return status;
        if (int status = loop_use_sense(surface, edge, &loop_sense))
            return status;
        if (int status = gdx__ECGenerateParmCurve(0, surface, static_cast<char>(sense), loop_sense, tol, limit,
                                                  degree, edge_curve))
            return status;
    }
    return 0;
}

} // namespace

// The count restarts with each loop visited on the surface, so the results describe the last one.
// Within it the last entry decides the sense: a seam edge entered with sense 1 and later with 0
// gives count 2 and sense 0. With no use on the surface the count is 0 and the sense 1.
int gdx__EdgeGetSenseForSurf(int, db_ptr surface, db_ptr edge, int *count, int *sense)
{
    *sense = 1;
    *count = 0;
    std::vector<gdx_loop_edge> entries;
    return visit_faces_of_edge(edge, "gdx__EdgeGetSenseForSurf", 162, [&](db_ptr loop, const gdx_face &f) {
        if (f.surf != surface)
            return 0;
        if (int status = read_loop(loop, &entries, "gdx__EdgeGetSenseForSurf", 162))
            return status;
        *count = 0;
        for (const gdx_loop_edge &entry : entries)
            if (entry.edge == edge) {
                ++*count;
                *sense = entry.sense;
            }
        return 0;
    });
}

// Mode 1 replaces the entry at index, which must exist; any other mode inserts before it, and
// there index n appends. An entry array that is still null counts as n = 0, so the first insertion
// allocates it and accepts index 0 alone.
int gdx__LoopAddEdge(int mode, db_ptr loop, db_ptr edge, char sense, int index)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(MDA_LOCK_WRITE, loop, &record))
        return status;
    auto *rec = static_cast<gdx_loop *>(record);
    const int n = rec->edges ? rec->num_of_edges : 0;
    if (index < 0 || index > n || (mode == 1 && index == n))
        return lock.Release(mpm_IssueMessage(0, GDX_INVALID_INDEX, MPM_ERROR), 0, "gdx__LoopAddEdge", 133);
    int status = 0;
    if (mode == 1) {
        if ((status = mda_ModifyPtr(loop, edge, &rec->edges[index].edge)) == 0)
            rec->edges[index].sense = sense;
    } else {
        const auto size = static_cast<int32_t>(sizeof(gdx_loop_edge) * (n + 1));
        status = rec->edges ? mda_ReallocMem(0, rec, rec->edges, size, &rec->edges)
                            : mda_AllocMem(0, rec, size, &rec->edges);
        if (status == 0) {
            std::memmove(&rec->edges[index + 1], &rec->edges[index], sizeof(gdx_loop_edge) * static_cast<size_t>(n - index));
            gdx_loop_edge &entry = rec->edges[index];
            // After the shift this slot still holds a copy of the entry that moved up. It is
            // cleared so that the new reference does not start from a pointer that now belongs to
            // the next slot.
            entry = gdx_loop_edge{};
            entry.sense = sense;
            // The count grows only once the reference is added. On failure the tail moves back
            // over the slot, and the loop keeps its n entries in their old places.
            if ((status = mda_AddPtr(loop, edge, &entry.edge)) == 0)
                rec->num_of_edges = n + 1;
            else
                std::memmove(&rec->edges[index], &rec->edges[index + 1],
                             sizeof(gdx_loop_edge) * static_cast<size_t>(n - index));
        }
    }
    return lock.Release(status, MDA_UNLOCK_MODIFIED, "gdx__LoopAddEdge", 133);
}

// Puts one vertex at the mean of the named curve ends and sets it as start or end vertex of each
// edge, as ends[k] says. Two ends at x = 1.000 and x = 1.002 give a vertex at x = 1.001. All
// points are evaluated before the vertex is created, so a failed evaluation leaves the edges
// untouched.
int gdx__EdgesCreateVertex(int, int count, const db_ptr *edges, const int *ends)
{
    constexpr const char *kSource = "gdx__EdgesCreateVertex";
    constexpr int kLine = 209;
    if (count < 1 || edges == nullptr || ends == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double sum[3] = {0, 0, 0};
    for (int k = 0; k < count; ++k) {
        EdgeFields edge;
        db_ptr curve = MDA_NULL_PTR;
        if (int status = read_edge(edges[k], &edge, kSource, kLine))
            return status;
        if (int status = model_curve_of(edge.edge_curve, &curve, kSource, kLine))
            return status;
        double p[1][3];
        // On the normalised range the curve starts at 0 and ends at 1. A code equal to the edge's
        // sense picks 0, any other picks 1, so an edge with the opposite sense yields the other
        // end of its curve for the same code.
        const double s = edge.sense == ends[k] ? 0.0 : 1.0;
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, s, 0, p))
            return status;
        for (int c = 0; c < 3; ++c)
            sum[c] += p[0][c];
    }
    const double xyz[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
    db_ptr vertex = MDA_NULL_PTR;
    if (int status = gcr_Vertex(0, MDA_NULL_PTR, xyz, mda_PtrModel(edges[0]), &vertex))
        return status;
    for (int k = 0; k < count; ++k) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(MDA_LOCK_WRITE, edges[k], &record))
            return status;
        auto *rec = static_cast<gdx_edge *>(record);
        db_ptr *field = ends[k] == GDX_EDGE_START ? &rec->start_vertex : &rec->end_vertex;
        const db_ptr old = *field;
        int status = 0;
        // An empty field gets a new reference and a filled one has its reference changed; a field
        // that already names this vertex is left alone.
        if (old == MDA_NULL_PTR)
            status = mda_AddPtr(edges[k], vertex, field);
        else if (old != vertex)
            status = mda_ModifyPtr(edges[k], vertex, field);
        if ((status = lock.Release(status, MDA_UNLOCK_MODIFIED, kSource, kLine)) != 0)
            return status;
        // Gone when no other edge still ends there.
        if (old != MDA_NULL_PTR && old != vertex)
            if ((status = gdx_DeleteEntityTree(0, old)) != 0)
                return status;
    }
    return 0;
}

// Builds one edge per split edge curve, joins neighbours at shared vertices and puts the edges
// into all loops in place of the old one. The old edge itself is left for the caller to delete. On
// success *new_edges is an array of n handles that the caller releases with std::free; on failure
// it is null.
int gdx__EdgesFromSplitECs(int, db_ptr old_edge, db_ptr loop, int n, const db_ptr *split_ecs, db_ptr **new_edges)
{
    constexpr const char *kSource = "gdx__EdgesFromSplitECs";
    constexpr int kLine = 326;
    if (new_edges == nullptr || split_ecs == nullptr || n < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *new_edges = nullptr;
    // Vertices and joints are matched with the model-space point tolerance. The tolerance given to
    // gdx_FaceSplitCCParmCurves is another one and goes only to the generation of parameter
    // curves.
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    EdgeFields old;
    if (int status = read_edge(old_edge, &old, kSource, kLine))
        return status;
    double s_xyz[3], e_xyz[3];
    bool has_s = false, has_e = false;
    if (int status = vertex_location(old.start_vertex, s_xyz, &has_s))
        return status;
    if (int status = vertex_location(old.end_vertex, e_xyz, &has_e))
        return status;
    // Reuses an old vertex for a piece end that lies on it. The end vertex is tried first, so
    // where both old vertices lie within tol of the point, the end vertex is taken. A point near
    // neither gets none here; inner joints receive theirs further down.
    auto vertex_at = [&](const double p[3]) {
        if (has_e && distance(p, e_xyz) <= tol)
            return old.end_vertex;
        if (has_s && distance(p, s_xyz) <= tol)
            return old.start_vertex;
        return MDA_NULL_PTR;
    };

    auto *made = static_cast<db_ptr *>(std::calloc(static_cast<size_t>(n), sizeof(db_ptr)));
    std::vector<double> ends(6 * static_cast<size_t>(n));
    if (made == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    const int model = mda_PtrModel(old_edge);
    int status = 0;
    for (int k = 0; status == 0 && k < n; ++k) {
        db_ptr curve = MDA_NULL_PTR;
        // Six numbers per piece, the curve's start and then its end: piece 0 starts at ends[0] and
        // ends at ends[3], piece 1 starts at ends[6] and ends at ends[9].
        double *a = &ends[6 * k], *b = a + 3;
        // Every piece gets sense 1 and so runs with its own model curve; a reversal is expressed
        // only in the loop entries.
        if ((status = model_curve_of(split_ecs[k], &curve, kSource, kLine)) == 0 &&
            (status = curve_ends(curve, a, b)) == 0)
            status = gcr_Edge(kSkipChecks, MDA_NULL_PTR, vertex_at(a), vertex_at(b), split_ecs[k], 1, model,
                              &made[k]);
    }

    // Which way the pieces follow the old model curve: end to start from one piece to the
    // next, or start to end; where both hold (two halves of a closed curve) the walked
    // loop decides, whose composite parameter curve the pieces came from.
    bool forward = true;
    std::vector<gdx_loop_edge> entries;
    if (status == 0 && n >= 2) {
        // The first joint alone is measured. Along a line, pieces 0 to 5 and 5 to 10 meet end to
        // start, so ahead holds; listed as 5 to 10 and then 0 to 5 they meet start to end, so
        // behind holds. When neither holds, forward is assumed.
        const bool ahead = distance(&ends[3], &ends[6]) <= tol;
        const bool behind = distance(&ends[0], &ends[9]) <= tol;
        forward = ahead || !behind;
        if (ahead && behind && (status = read_loop(loop, &entries, kSource, kLine)) == 0)
            for (const gdx_loop_edge &entry : entries)
                if (entry.edge == old_edge) {
                    // An entry whose sense equals the edge's own sense runs with the old model
                    // curve, and the pieces are then taken to follow it too. The first entry of
                    // the edge in the walked loop decides.
                    forward = entry.sense == old.sense;
                    break;
                }
    }
    for (int k = 1; status == 0 && k < n; ++k) {
        const db_ptr pair[2] = {made[k - 1], made[k]};
        // Only the n - 1 inner joints are handled; the outer ends keep what vertex_at gave them.
        // With forward false, the start of piece k - 1 is joined to the end of piece k.
        const int codes[2] = {forward ? GDX_EDGE_END : GDX_EDGE_START, forward ? GDX_EDGE_START : GDX_EDGE_END};
        status = gdx__EdgesCreateVertex(0, 2, pair, codes);
    }

    // Every loop that used the old edge runs along the new ones in its own direction.
    std::vector<db_ptr> loops;
    if (status == 0)
        status = parents_of_type(old_edge, GDX_LOOP, &loops);
    for (std::size_t l = 0; status == 0 && l < loops.size(); ++l) {
        int i = 0;
        // The entries are read again on each pass, because the insertions below change both their
        // number and their positions.
        while (status == 0 && (status = read_loop(loops[l], &entries, kSource, kLine)) == 0 &&
               i < static_cast<int>(entries.size())) {
            if (entries[i].edge != old_edge) {
                ++i;
                continue;
            }
            const bool along = entries[i].sense == old.sense; // the loop runs with the old model curve
            // The pieces go in as listed when the loop's direction and their listed order agree,
            // otherwise last first. With forward true and pieces A, B, C, a loop that runs against
            // the old curve receives C, B, A, each with sense 0.
            const bool in_order = along == forward;
            const char sense = along ? 1 : 0;
            for (int j = 0; status == 0 && j < n; ++j) {
                const db_ptr edge = made[in_order ? j : n - 1 - j];
                // The first n - 1 pieces are inserted before the old entry, and the last replaces
                // it. With n = 3 and i = 2 they go in at 2 and 3, which pushes the old entry to 4,
                // where the third overwrites it. With n = 1 there is just the replacement.
                status = gdx__LoopAddEdge(j == n - 1 ? 1 : 0, loops[l], edge, sense, i + j);
            }
            // Steps past the new entries. The scan goes on from there, since a seam edge can occur
            // a second time in the same loop.
            i += n;
        }
    }
    if (status != 0) {
        std::free(made);
        return status;
    }
    *new_edges = made;
    return 0;
}

int gdx_FaceSplitCCParmCurves(int, db_ptr face, double tol, int limit, int degree)
{
    constexpr const char *kSource = "gdx_FaceSplitCCParmCurves";
    constexpr int kLine = 258;
    if (face == MDA_NULL_PTR)
        return 0;
    if (!gdx__IsGdxModel(mda_PtrModel(face)))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    // The loop handles are copied out so that the face is not kept locked while its loops are
    // edited and its edges replaced.
    std::vector<db_ptr> loops;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, face, &record))
            return status;
        const auto *f = static_cast<const gdx_face *>(record);
        for (int l = 0; f->loops && l < f->num_of_loops; ++l)
            loops.push_back(f->loops[l].loop);
        if (int status = lock.Release(0, 0, kSource, kLine))
            return status;
    }
    // Turns are counted over the whole face and do not restart with the next loop.
    int turns = 0;
    std::vector<gdx_loop_edge> entries;
    for (db_ptr loop : loops) {
        int i = 0;
        // After a split or a turn the scan starts again at entry 0, so new pieces are examined as
        // well. A loop is left only after a pass from its first entry to its last in which no edge
        // curve was split.
        for (;;) {
            if (int status = read_loop(loop, &entries, kSource, kLine))
                return status;
            if (i >= static_cast<int>(entries.size()))
                break;
            const db_ptr edge = entries[i].edge;
            EdgeFields fields;
            if (int status = read_edge(edge, &fields, kSource, kLine))
                return status;
            int n = 0;
            db_ptr *split = nullptr;
            const int status = gdx__ECSplitCCParmCurves(0, fields.edge_curve, &n, &split);
            if (status == GDX_EC_SPLIT_SURF_TURNED) {
                // A turned surface can change the answer for edges already passed, so this loop is
                // scanned anew. Eleven turns are accepted; the twelfth completes the circle and
                // ends the call with an error.
                if (++turns >= kMaxTurns)
                    return mpm_IssueMessage(0, GDX_NOTCORRECTED, MPM_ERROR);
                i = 0;
                continue;
            }
            if (status != 0)
                return status;
            if (n == 0) {
                ++i;
                continue;
            }
            db_ptr *made = nullptr;
            // Each of the three stages runs only if the one before succeeded, while both arrays
            // are freed either way. The old edge is deleted after its loop entries have been
            // replaced, and the senses for the missing curves are looked up after that.
            int rc = gdx__EdgesFromSplitECs(0, edge, loop, n, split, &made);
            if (rc == 0)
                rc = gdx__DeleteEntityRefs(GDX_REFS_DELETE, edge);
            for (int k = 0; rc == 0 && k < n; ++k)
                rc = generate_missing(made[k], split[k], tol, limit, degree);
            std::free(made);
            std::free(split);
            if (rc != 0)
                return rc;
            i = 0;
        }
    }
    return 0;
}
