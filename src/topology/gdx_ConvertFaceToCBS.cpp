// gdx_ConvertFaceToCBS - a curve-bounded surface made from a face: a copy of its surface
// and one composite edge curve per loop, seam pairs optionally dropped, unbounded
// surfaces bounded by the loops.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bsp.h"
#include "gcr.h"
#include "mda_lock.h"
#include "mda_mem.h"
#include "topology_private.h"

namespace {

// Turns a face into a curve-bounded surface record. The face's surface is copied, and each loop is
// read into EdgeUse entries and rebuilt from curve copies as a composite edge curve on the new
// surface. Wrapping, seam removal, bound fitting and reversal then follow in a fixed order, since
// each works on the surface and loops that the step before left. Stored entities are listed as
// they are made, so that a failing call can delete them newest first. Results leave through
// hand_out, as a handle or as a record pointer.
constexpr const char *SOURCE = "gdx_ConvertFaceToCBS";
constexpr int CLEANUP_LINE = 978;
// gcr_RectTrimSurf without its range checks.
constexpr int TRIM_SKIP_CHECKS = 0x10000;

double dist2(const double a[3], const double b[3])
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Points exactly at the tolerance meet. With a tolerance of 0.01, offsets of 0.003 and 0.004 on
// two axes give 0.000025 against 0.0001, a match. Meeting does not carry over: two points may both
// meet a third and still lie too far apart to meet each other.
bool meet(const double a[3], const double b[3])
{
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    return dist2(a, b) <= tol * tol;
}

// What the loop conversion reads of one edge of a loop.
struct EdgeUse {
    // Compared with edge_sense for the sense of the new member: equal values, both 1 or both 0,
    // give 1.
    char use_sense = 1;  // the loop's sense of the edge
    char edge_sense = 1; // the edge's sense along its edge curve
    db_ptr start_vertex = MDA_NULL_PTR, end_vertex = MDA_NULL_PTR;
    db_ptr edge_curve = MDA_NULL_PTR;
    db_ptr mod_curve = MDA_NULL_PTR;
    char mod_pref_flag = 0;
    db_ptr origin = MDA_NULL_PTR;     // the edge curve's origin
    std::vector<db_ptr> parms;        // parameter curves of the entries on the face's surface, in entry order
    bool second = false;              // the later use of an edge the loop uses twice
    db_ptr edge = MDA_NULL_PTR;
};

// Appends one entry per edge, in loop order, and holds no locks once it returns, as handles and
// flags are copied out. The loop's own record is not locked here, so the caller has to keep it
// locked. On failure the entries read so far stay in uses.
int read_loop(const gdx_loop *loop, db_ptr face_surf, std::vector<EdgeUse> *uses)
{
    for (int i = 0; i < loop->num_of_edges; ++i) {
        EdgeUse u;
        u.use_sense = loop->edges[i].sense;
        u.edge = loop->edges[i].edge;
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, u.edge, &record))
            return status;
        const auto *e = static_cast<const gdx_edge *>(record);
        u.edge_sense = e->sense;
        u.start_vertex = e->start_vertex;
        u.end_vertex = e->end_vertex;
        u.edge_curve = e->edge_curve;
        if (int status = lock.Release(0))
            return status;
        if (int status = lock.Lock(0, u.edge_curve, &record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        u.mod_curve = ec->mod_curve;
        u.mod_pref_flag = ec->mod_pref_flag;
        u.origin = ec->header.origin;
        // Entries on other surfaces, or without a parameter curve, are left out, so positions in
        // parms are not positions in faces. With faces on S, T and S and face_surf S, parms holds
        // the curves of entries 0 and 2.
        for (int f = 0; f < ec->num_faces && ec->faces; ++f)
            if (ec->faces[f].surf == face_surf && ec->faces[f].parm != MDA_NULL_PTR)
                u.parms.push_back(ec->faces[f].parm);
        if (int status = lock.Release(0))
            return status;
        uses->push_back(u);
    }
    return 0;
}

// The traversal order of the edges: loop order for sense 1, reversed for sense 0.
std::vector<int> traversal(int n, int sense)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = sense ? i : n - 1 - i;
    return order;
}

// Marks the later use (in traversal order) of every edge that the loop uses twice.
void mark_second_uses(std::vector<EdgeUse> *uses, const std::vector<int> &order)
{
    // The mark depends on the direction: when loop positions 0 and 2 use the same edge, sense 1
    // marks position 2 and sense 0 marks position 0. chosen_parm relies on that, so order must be
    // the one the loop is then walked in.
    for (size_t a = 0; a < order.size(); ++a)
        for (size_t b = a + 1; b < order.size(); ++b)
            if ((*uses)[static_cast<size_t>(order[b])].edge == (*uses)[static_cast<size_t>(order[a])].edge)
                (*uses)[static_cast<size_t>(order[b])].second = true;
}

// The parameter curve a use takes: the first entry on the face's surface with one
// (scanned backwards for sense 0), the second such entry for a marked second use.
db_ptr chosen_parm(const EdgeUse &u, int sense)
{
    // Take a seam edge at loop positions 0 and 2 with curves p0 and p1. Walking forwards, position
    // 0 takes p0 and the marked position 2 takes p1. Walking backwards, position 2 comes first and
    // takes p1, and the marked position 0 takes p0. A position thus keeps its curve in either
    // direction.
    const size_t n = u.parms.size();
    const size_t k = u.second ? 1 : 0;
    if (k >= n)
        return MDA_NULL_PTR;
    return sense ? u.parms[k] : u.parms[n - 1 - k];
}

// A stored copy of a curve, reversed when asked.
int copy_curve(int model, db_ptr curve, bool reverse, db_ptr *out)
{
    *out = MDA_NULL_PTR;
    if (int status = gdx_CopyEntity(0, model, curve, out))
        return status;
    if (reverse)
        if (int status = gdx_ReverseCurve(0, *out)) {
            // The unreversed copy must not be left behind: callers list a curve for clean-up just
            // when this call succeeds.
            gdx_DeleteEntityTree(0, *out);
            *out = MDA_NULL_PTR;
            return status;
        }
    return 0;
}

// A new stored edge curve with one surface use.
int new_edge_curve(int model, db_ptr origin, db_ptr mod_curve, db_ptr surf, db_ptr parm, char mod_pref_flag,
                   db_ptr *out)
{
    // On failure the new record alone is freed here. The curves passed in stay with the caller,
    // which has them on its own list of made entities.
    void *record = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_EDGE_CURVE), &record))
        return status;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    mda_SetOrigPtr(0, ec, origin);
    ec->mod_curve = mod_curve;
    ec->num_faces = 1;
    if (int status = mda_AllocMem(0, ec, static_cast<int32_t>(sizeof(gdx_edge_curve_face)), &ec->faces)) {
        mda_FreeMem(0, ec);
        return status;
    }
    ec->faces[0].surf = surf;
    ec->faces[0].parm = parm;
    ec->mod_pref_flag = mod_pref_flag;
    ec->approx_curv = MDA_NULL_PTR;
    if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, ec, out)) {
        mda_FreeMem(0, ec);
        return status;
    }
    return 0;
}

// A composite edge curve record over the uses (not stored).
int new_cec_record(int model, db_ptr origin, const std::vector<gdx_surf_curve> &members, char closed,
                   gdx_comp_edge_curve **out)
{
    void *record = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_COMP_EDGE_CURVE), &record))
        return status;
    auto *cec = static_cast<gdx_comp_edge_curve *>(record);
    mda_SetOrigPtr(0, cec, origin);
    cec->num_of_edge_curves = static_cast<int32_t>(members.size());
    cec->closed = closed;
    if (!members.empty()) {
        if (int status = mda_AllocMem(0, cec, static_cast<int32_t>(sizeof(gdx_surf_curve) * members.size()),
                                      &cec->surf_curves)) {
            mda_FreeMem(0, cec);
            return status;
        }
        for (size_t i = 0; i < members.size(); ++i)
            cec->surf_curves[i] = members[i];
    }
    *out = cec;
    return 0;
}

// Stores the record (GDX_STORE: *out is a db_ptr) or hands it out (*out a record pointer).
int hand_out(int flags, void *record, void *out)
{
    // The flag decides what type out points to, so the caller's variable has to match it. If
    // storing fails, out is untouched and the record still belongs to the caller.
    if (flags & GDX_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, record, &handle))
            return status;
        *static_cast<db_ptr *>(out) = handle;
    } else {
        *static_cast<void **>(out) = record;
    }
    return 0;
}

// Called before anything else can fail, so that a caller finds null in out after an error and
// after a loop that yields nothing. It picks the type by the same flag as hand_out.
void clear_out(int flags, void *out)
{
    if (flags & GDX_STORE)
        *static_cast<db_ptr *>(out) = MDA_NULL_PTR;
    else
        *static_cast<void **>(out) = nullptr;
}

// The model points at the start and end of a use of a model curve, in the use's direction.
int use_ends(db_ptr curve, bool reversed, double start[3], double end[3])
{
    double a[1][3], b[1][3];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, 0.0, 0, a))
        return status;
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, 1.0, 0, b))
        return status;
    for (int k = 0; k < 3; ++k) {
        start[k] = reversed ? b[0][k] : a[0][k];
        end[k] = reversed ? a[0][k] : b[0][k];
    }
    return 0;
}

// Whether the chain of model curves (each used in its sense) meets at every joint and
// closes.
int chain_closed(const std::vector<db_ptr> &curves, const std::vector<char> &senses, bool *closed)
{
    *closed = !curves.empty();
    // Six numbers per curve, start first: curve 2 has its start at 12 to 14 and its end at 15 to
    // 17.
    std::vector<double> ends(curves.size() * 6);
    for (size_t i = 0; i < curves.size(); ++i)
        if (int status = use_ends(curves[i], senses[i] == 0, &ends[6 * i], &ends[6 * i + 3]))
            return status;
    for (size_t i = 0; i < curves.size() && *closed; ++i) {
        // The remainder brings the last curve round to the first. A single curve is its own
        // successor, so its end is compared with its own start.
        const size_t next = (i + 1) % curves.size();
        *closed = meet(&ends[6 * i + 3], &ends[6 * next]);
    }
    return 0;
}

// An edge curve about to go drops its surface references first, so that the deletion of
// its tree leaves the surfaces, which the curve-bounded surface keeps.
void drop_surface_refs(db_ptr edge)
{
    // An edge curve with more than one parent is left as it is, because another loop still needs
    // its surface. This happens while old and rebuilt loops share edge curves. A failed count or
    // lock also leaves it unchanged, without a report.
    int parents = 0;
    if (mda_GetParentCount(0, edge, &parents) != 0 || parents > 1)
        return;
    void *record = nullptr;
    mda_LockGuard lock;
    if (lock.Lock(0, edge, &record) != 0)
        return;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    for (int f = 0; f < ec->num_faces && ec->faces; ++f)
        if (ec->faces[f].surf != MDA_NULL_PTR)
            mda_ModifyPtr(edge, MDA_NULL_PTR, &ec->faces[f].surf);
    lock.Release(0, MDA_UNLOCK_MODIFIED, SOURCE, CLEANUP_LINE);
}

// Deletes a stored entity made here with what only it references, surfaces excepted.
void delete_made(db_ptr entity)
{
    // Gone already with the tree of an entity made after it.
    if (entity == MDA_NULL_PTR || !mda_IsValidPtr(entity))
        return;
    // The type decides how surfaces are kept out of the deletion: edge curves and members of
    // composite edge curves lose those references first, while other entities, such as plain curve
    // copies, go directly.
    const int type = gdx_TypeCode(mda_GetEntityTF(entity));
    if (type == GDX_EDGE_CURVE) {
        int parents = 0;
        if (mda_GetParentCount(0, entity, &parents) == 0 && parents == 0) {
            drop_surface_refs(entity);
            gdx_DeleteEntityTree(0, entity);
        }
        return;
    }
    if (type == GDX_COMP_EDGE_CURVE) {
        // The member handles are copied out so that the composite edge curve is unlocked before
        // its members are changed and its tree is deleted.
        std::vector<db_ptr> members;
        void *record = nullptr;
        mda_LockGuard lock;
        if (lock.Lock(0, entity, &record) == 0) {
            const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
            for (int i = 0; i < cec->num_of_edge_curves && cec->surf_curves; ++i)
                members.push_back(cec->surf_curves[i].edge_curve);
            lock.Release(0, 0, SOURCE, CLEANUP_LINE);
        }
        for (db_ptr m : members)
            drop_surface_refs(m);
    }
    gdx_DeleteEntityTree(0, entity);
}

// Deletes stored entities (in reverse order of making).
void delete_all(const std::vector<db_ptr> &made)
{
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping: three
    // entries are taken as 2, 1, 0. Going backwards removes an edge curve before the curves it
    // refers to, and delete_made then skips those that went with its tree.
    for (size_t i = made.size(); i-- > 0;)
        delete_made(made[i]);
}

// Seam-pair work record of one edge-curve use.
struct SeamUse {
    int seam = 0;
    // Set when a use is paired and when it joins a chain, so that it ends up in one place at the
    // most.
    int taken = 0;
    int sense = 1;
    db_ptr edge_curve = MDA_NULL_PTR;
    // Points in the direction of the edge curve, whatever the sense; UseStart and UseEnd turn them
    // into the direction of the loop.
    double start[3] = {0, 0, 0}, mid[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    const double *UseStart() const { return sense ? start : end; }
    const double *UseEnd() const { return sense ? end : start; }
};

// The sense and edge_curve of s must be filled in first. The model curve is evaluated when there
// is one, otherwise the parameter curve is mapped onto the surface; an edge curve with neither is
// an error.
int seam_use_points(SeamUse *s)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, s->edge_curve, &record))
        return status;
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    const db_ptr mod = ec->mod_curve;
    const db_ptr surf = ec->num_faces > 0 && ec->faces ? ec->faces[0].surf : MDA_NULL_PTR;
    const db_ptr parm = ec->num_faces > 0 && ec->faces ? ec->faces[0].parm : MDA_NULL_PTR;
    if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
        return status;
    double *pts[3] = {s->start, s->mid, s->end};
    if (mod != MDA_NULL_PTR) {
        for (int k = 0; k < 3; ++k) {
            double p[1][3];
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, mod, 0.5 * k, 0, p))
                return status;
            for (int c = 0; c < 3; ++c)
                pts[k][c] = p[0][c];
        }
        return 0;
    }
    if (parm == MDA_NULL_PTR)
        return mpm_IssueMessage(0, GDX_EC_MISSING_PARM, MPM_ERROR);
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surf, range))
        return status;
    for (int k = 0; k < 3; ++k) {
        // The parameter curve runs along the loop, not along the edge curve, so for sense 0 it is
        // read backwards: k of 0, 1 and 2 gives t of 1, 0.5 and 0. The points then lie in
        // edge-curve order, as those of a model curve do.
        const double t = s->sense == 0 ? 1.0 - 0.5 * k : 0.5 * k;
        double uv[2];
        if (int status = gdx__ParmCurvePointOnSurf(GDX_NORMALISED, surf, &range, parm, t, uv, pts[k]))
            return status;
    }
    return 0;
}

// The seam-pair pass over the built loops (see gdx_ConvertFaceToCBS): *none_left when
// every use pairs off; *rebuilt the new loops (stored) when some did and the rest close
// into chains.
int seam_pairs(int model, db_ptr origin, const std::vector<db_ptr> &loops, bool *none_left,
               std::vector<db_ptr> *rebuilt)
{
    *none_left = false;
    // The members of all loops go into one list, so a pair or a chain may join uses from different
    // loops, and the rebuilt loops can differ in number from the old ones.
    std::vector<SeamUse> uses;
    for (db_ptr loop : loops) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, loop, &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        for (int i = 0; i < cec->num_of_edge_curves; ++i) {
            SeamUse s;
            s.sense = cec->surf_curves[i].sense;
            s.edge_curve = cec->surf_curves[i].edge_curve;
            uses.push_back(s);
        }
        if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
            return status;
    }
    for (SeamUse &s : uses)
        if (int status = seam_use_points(&s))
            return status;
    // Pairs: opposite senses over the same three points. A use already taken does not
    // pair again.
    int paired = 0;
    for (size_t i = 0; i < uses.size(); ++i) {
        if (uses[i].taken)
            continue;
        for (size_t j = i + 1; j < uses.size(); ++j) {
            SeamUse &a = uses[i], &b = uses[j];
            if (b.taken || a.sense == b.sense)
                continue;
            // Start is compared with start, as the points follow the edge curves and not the loop.
            // The middle point tells apart two curves that share both ends, such as the two halves
            // of a circle.
            if (meet(a.start, b.start) && meet(a.end, b.end) && meet(a.mid, b.mid)) {
                a.seam = b.seam = 1;
                a.taken = b.taken = 1;
                paired += 2;
                break;
            }
        }
    }
    if (paired == 0)
        return 0;
    if (paired == static_cast<int>(uses.size())) {
        *none_left = true;
        return 0;
    }
    // The uses left are chained end to start, the scan repeated while it appends, until
    // each chain closes.
    std::vector<db_ptr> made;
    bool all_closed = true;
    // Every use not yet taken starts a chain of its own. The first chain that fails to close ends
    // the work, as the result is used whole or not at all.
    for (size_t c = 0; c < uses.size() && all_closed; ++c) {
        if (uses[c].taken)
            continue;
        uses[c].taken = 1;
        std::vector<gdx_surf_curve> chain = {{static_cast<char>(uses[c].sense), uses[c].edge_curve}};
        size_t last = c;
        bool closed = meet(uses[c].UseStart(), uses[c].UseEnd());
        // One scan can miss a use that lies earlier in the list. With uses A to B, C to A and B to
        // C in that order, the first scan appends the third, and the second scan finds C to A and
        // closes the chain.
        for (bool grew = true; !closed && grew;) {
            grew = false;
            for (size_t d = 0; d < uses.size() && !closed; ++d) {
                if (uses[d].taken || !meet(uses[d].UseStart(), uses[last].UseEnd()))
                    continue;
                uses[d].taken = 1;
                chain.push_back({static_cast<char>(uses[d].sense), uses[d].edge_curve});
                last = d;
                grew = true;
                closed = meet(uses[d].UseEnd(), uses[c].UseStart());
            }
        }
        if (!closed) {
            all_closed = false;
            break;
        }
        gdx_comp_edge_curve *rec = nullptr;
        // Until the old loops are deleted, the chained edge curves belong to old and new ones
        // alike. Deleting the new loops after a failure therefore finds two parents, and
        // drop_surface_refs leaves the surfaces in place.
        if (int status = new_cec_record(model, origin, chain, 1, &rec)) {
            delete_all(made);
            return status;
        }
        db_ptr handle = MDA_NULL_PTR;
        if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, rec, &handle)) {
            mda_FreeMem(0, rec);
            delete_all(made);
            return status;
        }
        made.push_back(handle);
    }
    if (!all_closed) {
        // A use that closes into no chain: the loops stay as they were, seams and all,
        // rather than losing a boundary.
        delete_all(made);
        return 0;
    }
    *rebuilt = made;
    return 0;
}

// Reads the extent and direction that tell whether the surface is bounded.
int surface_extent(db_ptr surface, double *extent, double *dir_length, bool *infinite_trim)
{
    *extent = 1.0;
    *dir_length = 1.0;
    *infinite_trim = false;
    // The values set above describe a bounded surface, for which no bounds are fitted later, and
    // types without a case keep them. A negative extent stands for an unbounded surface.
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    auto length = [](const double *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    switch (gdx_RecordType(record)) {
    // The smaller of the two values is taken, so one negative value is enough: 5 and -1 give -1.
    case GDX_PLANE: {
        const auto *p = static_cast<const gdx_plane *>(record);
        *extent = std::fmin(p->u_parm, p->v_parm);
        *dir_length = length(p->ref_vec);
        break;
    }
    case GDX_EXT_SURF: {
        const auto *x = static_cast<const gdx_ext_surf *>(record);
        *extent = x->v_parm;
        *dir_length = length(x->extrude_vec);
        break;
    }
    case GDX_CYLINDER: {
        const auto *c = static_cast<const gdx_cylinder *>(record);
        *extent = c->top_parm;
        *dir_length = length(c->ref_vec);
        break;
    }
    case GDX_CONE: {
        const auto *c = static_cast<const gdx_cone *>(record);
        *extent = c->top_parm;
        *dir_length = length(c->ref_vec);
        break;
    }
    case GDX_RECT_TRIM_SURF: {
        const auto *r = static_cast<const gdx_rect_trim_surf *>(record);
        // Bounds at or past the float maximum count as infinite, in either sign. The separate flag
        // lets the caller refit this trimmed surface in place, where a negative extent alone would
        // get it wrapped in a second one.
        const double big = static_cast<double>(FLT_MAX);
        if (std::fabs(r->u0) >= big || std::fabs(r->u1) >= big || std::fabs(r->v0) >= big || std::fabs(r->v1) >= big) {
            *extent = -1.0;
            *infinite_trim = true;
        }
        break;
    }
    default:
        break;
    }
    return lock.Release(0, 0, SOURCE, CLEANUP_LINE);
}

// Calls fn(edge curve handle, record) for every member of every loop, the edge curve
// locked; fn returns a status and whether it modified the record.
template <class Fn>
int for_each_edge_curve(const std::vector<db_ptr> &loops, Fn fn)
{
    // The loop stays locked while its members are visited, so fn must not change the loop. An edge
    // curve held by two members would be visited twice, and a shift would then be applied twice;
    // the loops built here hold an edge curve once.
    for (db_ptr loop : loops) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, loop, &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        for (int i = 0; i < cec->num_of_edge_curves; ++i) {
            const db_ptr edge = cec->surf_curves[i].edge_curve;
            void *ec_record = nullptr;
            mda_LockGuard ec_lock;
            if (int status = ec_lock.Lock(0, edge, &ec_record))
                return status;
            bool modified = false;
            const int status = fn(edge, static_cast<gdx_edge_curve *>(ec_record), &modified);
            if (int released = ec_lock.Release(status, modified ? MDA_UNLOCK_MODIFIED : 0, SOURCE, CLEANUP_LINE))
                return released;
        }
        if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
            return status;
    }
    return 0;
}

// Parameter curves made on the base of a trimmed surface that now carries them are moved
// into its parameters, which start at (u0, v0) of the base (both senses 1).
int shift_parms_onto_trim(const std::vector<db_ptr> &loops, db_ptr trim)
{
    double u0 = 0.0, v0 = 0.0;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, trim, &record))
            return status;
        const auto *r = static_cast<const gdx_rect_trim_surf *>(record);
        u0 = r->u0;
        v0 = r->v0;
        if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
            return status;
    }
    if (u0 == 0.0 && v0 == 0.0)
        return 0;
    // Subtracts the corner of the trim: with u0 = 2 and v0 = 1 the base point (5, 4) becomes (3,
    // 3). Running this twice would shift the curves twice.
    const mth_Matrix34 m = {1, 0, 0, -u0, 0, 1, 0, -v0, 0, 0, 1, 0};
    // The modified flag stays unset because the parameter curve is changed and the edge curve's
    // own record is not.
    return for_each_edge_curve(loops, [&](db_ptr, gdx_edge_curve *ec, bool *) {
        if (ec->num_faces < 1 || ec->faces[0].surf != trim || ec->faces[0].parm == MDA_NULL_PTR)
            return 0;
        return gdx_TransformCurve(0, ec->faces[0].parm, &m);
    });
}

// Wraps a stored surface in a stored rectangular trimmed surface over its whole range.
int wrap_in_trim(int flags, db_ptr origin, db_ptr surface, int model, db_ptr *trim)
{
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    // Both senses are passed as 1, which shift_parms_onto_trim depends on: a reversed direction
    // could not be mapped by subtracting the corner alone.
    return gcr_RectTrimSurf(flags, origin, 1, 1, range[0], range[1], range[2], range[3], surface, model, trim);
}

} // namespace

// Makes one edge curve for each edge that has a model curve and lists them in walking order.
// Parameter curves are looked up by face_surf, while the new edge curves refer to cbs_surf.
// GDX_STORE affects the composite alone; the curves and edge curves are stored in either case.
// Success with a null result means that the loop bounds nothing, so callers have to test for it.
int gdx__LoopToCompEdgeCurve(int flags, const gdx_loop *loop, int sense, db_ptr face_surf, db_ptr cbs_surf,
                             int model, void *out)
{
    clear_out(flags, out);
    std::vector<EdgeUse> uses;
    if (int status = read_loop(loop, face_surf, &uses))
        return status;
    if (uses.empty())
        return 0;
    // A single edge that starts and ends at one vertex and has no model curve is a mere point, so
    // no boundary comes of it.
    if (uses.size() == 1 && uses[0].start_vertex == uses[0].end_vertex && uses[0].mod_curve == MDA_NULL_PTR)
        return 0;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, face_surf, &u_closed, &v_closed))
        return status;
    const std::vector<int> order = traversal(static_cast<int>(uses.size()), sense);
    // The two uses of a seam edge need different parameter curves, and a seam takes a surface that
    // closes on itself. On a surface open in both directions no use is marked, and both take the
    // first choice.
    if (u_closed || v_closed)
        mark_second_uses(&uses, order);
    std::vector<db_ptr> made; // every stored entity made, for the failing path
    std::vector<gdx_surf_curve> members;
    std::vector<db_ptr> model_curves;
    std::vector<char> senses;
    bool skipped = false;
    for (int index : order) {
        const EdgeUse &u = uses[static_cast<size_t>(index)];
        if (u.mod_curve == MDA_NULL_PTR) {
            skipped = true;
            continue;
        }
        db_ptr mod = MDA_NULL_PTR, parm = MDA_NULL_PTR, ec = MDA_NULL_PTR;
        // For sense 0 both the walk and the curves are reversed. Relative to its reversed curve a
        // member still runs the same way, so its own sense is worked out below without regard to
        // the loop's.
        int status = copy_curve(model, u.mod_curve, sense == 0, &mod);
        if (status == 0)
            made.push_back(mod);
        const db_ptr old_parm = chosen_parm(u, sense);
        if (status == 0 && old_parm != MDA_NULL_PTR && (status = copy_curve(model, old_parm, sense == 0, &parm)) == 0)
            made.push_back(parm);
        if (status == 0 &&
            (status = new_edge_curve(model, u.origin, mod, cbs_surf, parm, parm != MDA_NULL_PTR ? 0 : 1, &ec)) == 0)
            made.push_back(ec);
        if (status != 0) {
            delete_all(made);
            return status;
        }
        // Two equal senses cancel: 0 and 0 give 1, while 1 and 0 give 0.
        const char entry_sense = u.use_sense == u.edge_sense ? 1 : 0;
        members.push_back({entry_sense, ec});
        model_curves.push_back(mod);
        senses.push_back(entry_sense);
    }
    // The face's loop is closed; with edges skipped (no model curve) its model curves are
    // measured.
    bool closed = true;
    // If every edge was skipped, chain_closed gets an empty list and answers false, and an open
    // composite without members is made.
    if (skipped)
        if (int status = chain_closed(model_curves, senses, &closed)) {
            delete_all(made);
            return status;
        }
    gdx_comp_edge_curve *rec = nullptr;
    if (int status = new_cec_record(model, loop->header.origin, members, closed ? 1 : 0, &rec)) {
        delete_all(made);
        return status;
    }
    if (int status = hand_out(flags, rec, out)) {
        mda_FreeMem(0, rec);
        delete_all(made);
        return status;
    }
    return 0;
}

// Keeps the loop locked through the whole conversion, since gdx__LoopToCompEdgeCurve reads the
// record it is given. A loop without edges succeeds with a null result.
int gdx__FaceLoopToCEC(int flags, db_ptr loop, int sense, db_ptr face_surf, db_ptr cbs_surf, int model, void *out)
{
    clear_out(flags, out);
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, loop, &record))
        return status;
    const auto *rec = static_cast<const gdx_loop *>(record);
    int status = 0;
    if (rec->num_of_edges > 0)
        status = gdx__LoopToCompEdgeCurve(flags, rec, sense, face_surf, cbs_surf, model, out);
    return lock.Release(status, 0, SOURCE, CLEANUP_LINE);
}

namespace {

// A stored composite curve of the members (already in their running direction).
int make_composite(int model, const std::vector<db_ptr> &curves, bool parm_space, db_ptr *out)
{
    // The curves must already join end to end and round to the first, as the record is marked
    // closed without a check.
    void *record = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_COMP_CURVE), &record))
        return status;
    auto *rec = static_cast<gdx_comp_curve *>(record);
    rec->num_of_curves = static_cast<int32_t>(curves.size());
    rec->closed = 1;
    // Frees the record but not the member curves, which stay on the caller's list.
    auto fail = [&](int status) {
        mda_FreeMem(0, rec);
        return status;
    };
    if (int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(db_ptr) * curves.size()), &rec->curves))
        return fail(status);
    for (size_t i = 0; i < curves.size(); ++i)
        rec->curves[i] = curves[i];
    const gdx_TolRecord &t = *gdx_Tolerances;
    const gdx_ContTolerances tol = {parm_space ? t.PARM_SPACE_PNT_TOL : t.MODEL_SPACE_PNT_TOL, t.TANGENT_TOL,
                                    t.CURVATURE_TOL, t.DERIVATIVE_TOL};
    int order = 0;
    if (int status = gdx__CompCurveJointContinuity(0, rec, &tol, &order))
        return fail(status);
    rec->continuity = static_cast<char>(order);
    if (parm_space) {
        // Curves in (u, v) lie in the xy plane by nature, so the plane is filled in and not
        // searched for.
        rec->planar = rec->xy_planar = 1;
        rec->plane_normal[0] = rec->plane_normal[1] = 0.0;
        rec->plane_normal[2] = 1.0;
    } else if (order >= 0) {
        int planar = 0, xy_planar = 0;
        double d = 0.0, normal[3] = {0, 0, 0};
        if (int status = gdx__GetCurvePlane(0, rec, t.MODEL_SPACE_PNT_TOL, &planar, &xy_planar, &d, normal))
            return fail(status);
        rec->planar = static_cast<char>(planar);
        rec->xy_planar = static_cast<char>(xy_planar);
        for (int k = 0; k < 3; ++k)
            rec->plane_normal[k] = planar ? normal[k] : 0.0;
    }
    if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, rec, out))
        return fail(status);
    return 0;
}

} // namespace

// Builds a composite with one member: a single edge curve for the whole loop. Its model curve
// joins the copies of the edges' model curves, and its parameter curve is joined likewise, but
// just when every edge used has one. Where one edge is used, the plain copies serve. Success with
// a null result means that no edge has a model curve.
int gdx__FaceLoopToCurves(int flags, db_ptr loop, int sense, db_ptr face_surf, db_ptr cbs_surf, int model, void *out)
{
    clear_out(flags, out);
    std::vector<EdgeUse> uses;
    db_ptr origin = MDA_NULL_PTR;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, loop, &record))
            return status;
        const auto *rec = static_cast<const gdx_loop *>(record);
        origin = rec->header.origin;
        const int status = read_loop(rec, face_surf, &uses);
        if (int released = lock.Release(status, 0, SOURCE, CLEANUP_LINE))
            return released;
    }
    if (uses.empty())
        return 0;
    if (uses.size() == 1 && uses[0].start_vertex == uses[0].end_vertex && uses[0].mod_curve == MDA_NULL_PTR)
        return 0;
    const std::vector<int> order = traversal(static_cast<int>(uses.size()), sense);
    mark_second_uses(&uses, order);
    const EdgeUse &first = uses[static_cast<size_t>(order[0])];
    bool with_parms = chosen_parm(first, sense) != MDA_NULL_PTR;
    std::vector<db_ptr> made, mods, parms;
    auto fail = [&](int status) {
        delete_all(made);
        return status;
    };
    for (int index : order) {
        const EdgeUse &u = uses[static_cast<size_t>(index)];
        if (u.mod_curve == MDA_NULL_PTR)
            continue;
        db_ptr mod = MDA_NULL_PTR;
        // The joined curve keeps no sense per member, so a copy must itself run along the walk. An
        // even sum means it runs against it: use 1, edge 1, sense 1 adds up to 3 and stays, while
        // use 1, edge 0, sense 1 adds up to 2 and is reversed.
        const bool reverse = (u.use_sense + u.edge_sense + sense) % 2 == 0;
        if (int status = copy_curve(model, u.mod_curve, reverse, &mod))
            return fail(status);
        made.push_back(mod);
        mods.push_back(mod);
        if (!with_parms)
            continue;
        const db_ptr old_parm = chosen_parm(u, sense);
        if (old_parm == MDA_NULL_PTR) {
            // A member without a parameter curve: the loop keeps its model curve only.
            with_parms = false;
            continue;
        }
        db_ptr parm = MDA_NULL_PTR;
        // The edge senses play no part here: a parameter curve already follows the loop, so it is
        // turned just for a backward walk.
        if (int status = copy_curve(model, old_parm, sense == 0, &parm))
            return fail(status);
        made.push_back(parm);
        parms.push_back(parm);
    }
    if (mods.empty())
        return 0;
    if (!with_parms) {
        // The parameter copies made so far are dropped, and taken off the list so that a later
        // failure does not go over them again.
        for (db_ptr p : parms)
            delete_made(p);
        std::vector<db_ptr> kept;
        for (db_ptr m : made)
            if (std::find(parms.begin(), parms.end(), m) == parms.end())
                kept.push_back(m);
        made = kept;
        parms.clear();
    }
    db_ptr mod = mods[0], parm = with_parms ? parms[0] : MDA_NULL_PTR;
    if (mods.size() >= 2) {
        if (int status = make_composite(model, mods, false, &mod))
            return fail(status);
        made.push_back(mod);
        if (with_parms) {
            if (int status = make_composite(model, parms, true, &parm))
                return fail(status);
            made.push_back(parm);
        }
    }
    db_ptr ec = MDA_NULL_PTR;
    const char pref = parm == MDA_NULL_PTR ? 1 : first.mod_pref_flag;
    if (int status = new_edge_curve(model, first.origin, mod, cbs_surf, parm, pref, &ec))
        return fail(status);
    made.push_back(ec);
    gdx_comp_edge_curve *rec = nullptr;
    // The member has sense 1 because the direction is already built into the curves.
    if (int status = new_cec_record(model, origin, {{1, ec}}, 1, &rec))
        return fail(status);
    if (int status = hand_out(flags, rec, out)) {
        mda_FreeMem(0, rec);
        return fail(status);
    }
    return 0;
}

// Here sense is the side wanted for the result. A difference from the face's surf_sense can lead
// to a trimmed surface over the copy and, with GDX_FACE_CBS_REVERSE_V, to a reversal at the end.
// The type of out follows GDX_STORE, and out must not be null. It stays cleared until the last
// step, so a failing call leaves null there, and fail takes back the record with its surface and
// loops.
int gdx_ConvertFaceToCBS(int flags, db_ptr face, int sense, int model, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    clear_out(flags, out);
    // What is read of the face.
    char surf_sense = 1, first_is_outer = 0;
    db_ptr face_surf = MDA_NULL_PTR, origin = MDA_NULL_PTR;
    std::vector<gdx_face_loop> face_loops;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, face, &record))
            return status;
        const auto *f = static_cast<const gdx_face *>(record);
        if (gdx_RecordType(f) != GDX_FACE) {
            lock.Release(0, 0, SOURCE, CLEANUP_LINE);
            return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
        }
        surf_sense = f->surf_sense;
        face_surf = f->surf;
        first_is_outer = f->first_is_outer;
        origin = f->header.origin;
        for (int i = 0; i < f->num_of_loops && f->loops; ++i)
            face_loops.push_back(f->loops[i]);
        if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
            return status;
    }
    const bool sense_differs = (sense != 0) != (surf_sense != 0);

    // The result record; everything it references is deleted with it on failure.
    void *record = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_CURVE_BOUNDED_SURF), &record))
        return status;
    auto *rec = static_cast<gdx_curve_bounded_surf *>(record);
    mda_SetOrigPtr(0, rec, origin);
    std::vector<db_ptr> loops;
    // The count is zeroed first, because the loops are deleted from the list here and not through
    // the record. The surface may have gone with them; its handle is then cleared so that freeing
    // the record does not follow it.
    auto fail = [&](int status) {
        rec->num_of_bounds = 0;
        delete_all(loops);
        if (rec->surf != MDA_NULL_PTR && !mda_IsValidPtr(rec->surf))
            rec->surf = MDA_NULL_PTR;
        gdx__FreeEntityRecordTree(0, rec);
        return status;
    };
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, face_surf, &u_closed, &v_closed))
        return fail(status);
    rec->open_surf = static_cast<char>(!u_closed && !v_closed);
    rec->first_is_outer = first_is_outer;
    rec->implicit_outer = 0;

    // The surface copy.
    db_ptr copy = MDA_NULL_PTR;
    {
        void *surf_record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, face_surf, &surf_record))
            return fail(status);
        void *copied = nullptr;
        int status = mda_CopyEntity(0, model, nullptr, surf_record, &copied);
        if (status == 0) {
            // The copy takes over the origin that the face's surface has, and does not name that
            // surface as its origin.
            mda_SetOrigPtr(0, copied, static_cast<const mda_EntityHeader *>(surf_record)->origin);
            if ((status = mda_AddEntity(MDA_ADD_BACKPTRS, copied, &copy)) != 0)
                gdx__FreeEntityRecordTree(0, copied);
        }
        if ((status = lock.Release(status, 0, SOURCE, CLEANUP_LINE)) != 0) {
            gdx_DeleteEntityTree(0, copy);
            return fail(status);
        }
    }
    rec->surf = copy;
    const db_ptr surf_origin = [&] {
        db_ptr o = MDA_NULL_PTR;
        mda_GetOrigPtr(0, copy, &o);
        return o;
    }();

    // A closed analytic surface used against its sense gets a trimmed surface over it, which
    // can be reversed.
    bool step_trim = false;
    if (sense_differs) {
        const int type = gdx_TypeCode(mda_GetEntityTF(copy));
        // A torus or sphere is wrapped in any case. A cylinder or cone is wrapped just with a
        // positive extent; an unbounded one is left to the bounds step further down.
        bool wrap = type == GDX_TORUS || type == GDX_SPHERE;
        if (type == GDX_CYLINDER || type == GDX_CONE) {
            double extent = 0.0, dir = 0.0;
            bool infinite = false;
            if (int status = surface_extent(copy, &extent, &dir, &infinite))
                return fail(status);
            wrap = extent > 0.0;
        }
        if (wrap) {
            db_ptr trim = MDA_NULL_PTR;
            if (int status = wrap_in_trim(TRIM_SKIP_CHECKS, surf_origin, copy, model, &trim))
                return fail(status);
            // Set before the loops are built, so that their edge curves refer to the trimmed
            // surface from the start.
            rec->surf = trim;
            // Every other parent of the copy now refers to the trimmed surface.
            int count = 0;
            db_ptr *parents = nullptr;
            if (int status = mda_GetParents(0, copy, &count, &parents))
                return fail(status);
            std::vector<db_ptr> others;
            // The trimmed surface is itself a parent of the copy. Left in the list, it would come
            // to refer to itself.
            for (int i = 0; i < count; ++i)
                if (parents[i] != trim)
                    others.push_back(parents[i]);
            std::free(parents);
            if (!others.empty())
                if (int status = mda_ReplaceChildPtr(0, static_cast<int>(others.size()), others.data(), copy, trim))
                    return fail(status);
            // The parameter curves to be copied still belong to the untrimmed surface, so they are
            // shifted once the loops exist.
            step_trim = true;
        }
    }

    // The first edge curve of the first loop: has it a parameter curve?
    bool first_has_parm = false;
    if (!face_loops.empty()) {
        void *lr = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, face_loops[0].loop, &lr))
            return fail(status);
        const auto *l = static_cast<const gdx_loop *>(lr);
        const db_ptr edge = l->num_of_edges > 0 ? l->edges[0].edge : MDA_NULL_PTR;
        if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
            return fail(status);
        if (edge != MDA_NULL_PTR) {
            void *er = nullptr;
            if (int status = lock.Lock(0, edge, &er))
                return fail(status);
            const db_ptr ec = static_cast<const gdx_edge *>(er)->edge_curve;
            if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
                return fail(status);
            void *cr = nullptr;
            if (int status = lock.Lock(0, ec, &cr))
                return fail(status);
            const auto *c = static_cast<const gdx_edge_curve *>(cr);
            // The first entry counts whatever its surface is, unlike in read_loop, which looks for
            // the face's surface.
            first_has_parm = c->num_faces > 0 && c->faces && c->faces[0].parm != MDA_NULL_PTR;
            if (int status = lock.Release(0, 0, SOURCE, CLEANUP_LINE))
                return fail(status);
        }
    }

    // One composite edge curve per loop.
    const bool single = (flags & GDX_FACE_CBS_SINGLE_EC) && !(first_is_outer == 0 && first_has_parm);
    for (const gdx_face_loop &fl : face_loops) {
        // The loop is measured against the surface's own direction, not the sense asked for: loop
        // sense 0 with surf_sense 0 gives 1, and 0 with 1 gives 0. The wanted sense comes in at
        // the reversal in v.
        const int loop_sense = fl.sense == surf_sense ? 1 : 0;
        db_ptr built = MDA_NULL_PTR;
        const int status = single
                               ? gdx__FaceLoopToCurves(GDX_STORE, fl.loop, loop_sense, face_surf, rec->surf, model, &built)
                               : gdx__FaceLoopToCEC(GDX_STORE, fl.loop, loop_sense, face_surf, rec->surf, model, &built);
        if (status != 0)
            return fail(status);
        if (built != MDA_NULL_PTR)
            loops.push_back(built);
    }
    if (step_trim)
        if (int status = shift_parms_onto_trim(loops, rec->surf))
            return fail(status);

    // Seam pairs.
    if ((flags & GDX_FACE_CBS_REMOVE_SEAMS) && !(flags & GDX_FACE_CBS_SINGLE_EC) && !loops.empty()) {
        bool none_left = false;
        std::vector<db_ptr> rebuilt;
        if (int status = seam_pairs(model, origin, loops, &none_left, &rebuilt))
            return fail(status);
        // Every use was half of a seam pair, as on a full sphere, so the surface's own limits
        // serve as the boundary.
        if (none_left) {
            delete_all(loops);
            loops.clear();
            rec->implicit_outer = 1;
            rec->first_is_outer = 0;
        } else if (!rebuilt.empty()) {
            // The new loops hold the edge curves they keep; the old loops go with the seams.
            const std::vector<db_ptr> old = loops;
            // The new list is put in place before the old loops go, so that fail covers the new
            // ones.
            loops = rebuilt;
            delete_all(old);
            rec->first_is_outer = 0;
        }
    }

    // Bounds of an unbounded surface, fitted to the loops.
    if (!loops.empty()) {
        double extent = 1.0, dir = 1.0;
        bool infinite = false;
        if (int status = surface_extent(rec->surf, &extent, &dir, &infinite))
            return fail(status);
        // An outer loop encloses the others, so fitting to it alone is enough; without one all
        // loops take part.
        const int fitted = rec->first_is_outer ? 1 : static_cast<int>(loops.size());
        if (dir <= gdx_Tolerances->ZERO_TOL || infinite) {
            if (int status = gdx_UpdateSurfBoundsToLoops(0, rec->surf, fitted, loops.data()))
                return fail(status);
        } else if (extent < 0.0) {
            db_ptr trim = MDA_NULL_PTR;
            if (int status = wrap_in_trim(0, origin, rec->surf, model, &trim))
                return fail(status);
            const db_ptr base = rec->surf;
            rec->surf = trim;
            // The fit comes before the shift, because it sets the corner (u0, v0) that the
            // parameter curves are then moved by.
            if (int status = gdx_UpdateSurfBoundsToLoops(0, trim, fitted, loops.data()))
                return fail(status);
            // Points the edge curves at the trimmed surface. shift_parms_onto_trim skips edge
            // curves on another surface, so this has to be done first.
            int status = for_each_edge_curve(loops, [&](db_ptr edge, gdx_edge_curve *ec, bool *modified) {
                if (ec->num_faces < 1 || ec->faces[0].surf != base)
                    return 0;
                *modified = true;
                return mda_ModifyPtr(edge, trim, &ec->faces[0].surf);
            });
            if (status == 0)
                status = shift_parms_onto_trim(loops, trim);
            if (status != 0)
                return fail(status);
        }
    }

    // Reversal in v.
    if ((flags & GDX_FACE_CBS_REVERSE_V) && sense_differs) {
        if (int status = gdx_ReverseSurface(GDX_REVERSE_V, rec->surf))
            return fail(status);
        // Reversing the surface turns the loops round as well, so the order of members and their
        // senses both change: (a, 1), (b, 0), (c, 1) becomes (c, 0), (b, 1), (a, 0).
        for (db_ptr loop : loops) {
            void *lr = nullptr;
            mda_LockGuard lock;
            if (int status = lock.Lock(0, loop, &lr))
                return fail(status);
            auto *cec = static_cast<gdx_comp_edge_curve *>(lr);
            const int n = cec->num_of_edge_curves;
            for (int i = 0; i < n / 2; ++i) {
                const gdx_surf_curve t = cec->surf_curves[i];
                cec->surf_curves[i] = cec->surf_curves[n - 1 - i];
                cec->surf_curves[n - 1 - i] = t;
            }
            for (int i = 0; i < n; ++i)
                cec->surf_curves[i].sense = cec->surf_curves[i].sense == 0 ? 1 : 0;
            if (int status = lock.Release(0, MDA_UNLOCK_MODIFIED, SOURCE, CLEANUP_LINE))
                return fail(status);
        }
        int status = for_each_edge_curve(loops, [&](db_ptr edge, gdx_edge_curve *ec, bool *modified) {
            *modified = true;
            // The parameter curves belong to the surface before its reversal and are deleted
            // below, which leaves the model curve as the one to use.
            ec->mod_pref_flag = 1;
            for (int f = 0; f < ec->num_faces; ++f) {
                const db_ptr parm = ec->faces[f].parm;
                if (parm == MDA_NULL_PTR)
                    continue;
                // The reference is cleared before the curve is deleted, so the edge curve does not
                // keep a handle to something gone; parm holds the handle meanwhile.
                if (int s = mda_ModifyPtr(edge, MDA_NULL_PTR, &ec->faces[f].parm))
                    return s;
                if (int s = gdx_DeleteEntityTree(0, parm))
                    return s;
            }
            return 0;
        });
        if (status != 0)
            return fail(status);
    }

    // The loops into the record, then out.
    rec->num_of_bounds = static_cast<int32_t>(loops.size());
    if (!loops.empty()) {
        if (int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(db_ptr) * loops.size()),
                                      &rec->comp_edge_curve))
            return fail(status);
        for (size_t i = 0; i < loops.size(); ++i)
            rec->comp_edge_curve[i] = loops[i];
    }
    if (int status = hand_out(flags, rec, out)) {
        // fail deletes the loops themselves, so the array of their handles is released first and
        // freeing the record cannot reach them through it.
        if (rec->comp_edge_curve) {
            mda_FreeMemBlock(0, rec, rec->comp_edge_curve);
            rec->comp_edge_curve = nullptr;
        }
        return fail(status);
    }
    return 0;
}
