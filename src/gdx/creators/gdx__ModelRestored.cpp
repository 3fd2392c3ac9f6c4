// gdx__ModelRestored - the GDX model type's check of entities read back from saved-model
// text: the creators' rules on every record, and no entity that refers to itself through
// its references; a record that fails is refused with the line of its statement.
#include <cmath>
#include <unordered_map>
#include <vector>

#include "ddf.h"
#include "gcr_surf_private.h"
#include "gdx_private.h"

namespace {

// The state of one check (the field walks' callbacks take no context).
struct Check {
    // Filled by collect_handle before the first record is locked.
    std::vector<db_ptr> handles;
    // Points at the graph entry of the entity being walked; while it is null, references are not
    // gathered.
    std::vector<db_ptr> *children = nullptr;
    bool bad_number = false;
};
// Set for the duration of gdx__ModelRestored, which puts the previous value back before it
// returns.
Check *check = nullptr;

int collect_handle(db_ptr handle)
{
    check->handles.push_back(handle);
    return 0;
}

int walk_field(void *, int32_t count, int type, void *address, const ddf_FieldDesc *)
{
    if (address == nullptr)
        return 0;
    // Null references are dropped here, so the graph holds real edges only.
    if (type == DDF_T_PTR && check->children) {
        const auto *refs = static_cast<const db_ptr *>(address);
        for (int32_t i = 0; i < count; ++i)
            if (refs[i] != MDA_NULL_PTR)
                check->children->push_back(refs[i]);
    } else if (type == DDF_T_DOUBLE) {
        const auto *values = static_cast<const double *>(address);
        // A bad value only sets the flag and the walk goes on; the caller looks at the flag once
        // the whole record has been walked.
        for (int32_t i = 0; i < count; ++i)
            if (!std::isfinite(values[i]))
                check->bad_number = true;
    }
    return 0;
}

// The knots, bounds and weights of one NURB direction.
int check_nurb_direction(int degree, int n, int num_knots, const double *knots, const double bounds[2],
                         mpm_MsgCode degree_code, mpm_MsgCode count_code)
{
    // The order matters: the control point check relies on a checked degree, and the knot check on
    // both.
    if (int status = gcr__CheckDegree(degree, degree_code))
        return status;
    if (int status = gcr__CheckCtrlCount(n, degree, count_code))
        return status;
    // The knot check works on n + degree + 1 values, so the stored count must match first: degree
    // 3 with 4 control points needs 8 knots.
    if (num_knots != n + degree + 1 || knots == nullptr)
        return gcr__Refuse(GCR_INVALID_ARG);
    if (int status = gcr__CheckKnots(degree, n, knots))
        return status;
    return gcr__CheckRange(degree, n, knots, bounds);
}

// The creators' rules on a record of the type; 0 or the issued GCR code.
int check_record(const void *record)
{
    switch (gdx_RecordType(record)) {
    case GDX_NURB_CURVE: {
        const auto *r = static_cast<const gdx_nurb_curve *>(record);
        if (int status = check_nurb_direction(r->degree, r->num_of_ctrl_pts, r->num_of_knots, r->knots, r->bounds,
                                              GCR_NURB_DEGREE, GCR_NURB_CTRL_PNTS))
            return status;
        if (r->ctrl_pts == nullptr)
            return gcr__Refuse(GCR_INVALID_ARG);
        // Points are x, y, z, w, hence the stride of 4; whether the weights are uniform is of no
        // interest here, so no result is asked for.
        return gcr__CheckWeights(r->num_of_ctrl_pts, r->ctrl_pts, 4, nullptr);
    }
    case GDX_NURB_SURF: {
        const auto *r = static_cast<const gdx_nurb_surf *>(record);
        if (int status = check_nurb_direction(r->u_degree, r->num_of_u_ctrl_pts, r->num_of_u_knots, r->u_knots,
                                              r->u_bounds, GCR_NURB_U_DEGREE, GCR_NURB_U_CTRL_PNTS))
            return status;
        if (int status = check_nurb_direction(r->v_degree, r->num_of_v_ctrl_pts, r->num_of_v_knots, r->v_knots,
                                              r->v_bounds, GCR_NURB_V_DEGREE, GCR_NURB_V_CTRL_PNTS))
            return status;
        if (r->ctrl_pts == nullptr)
            return gcr__Refuse(GCR_INVALID_ARG);
        // The net is an array of rows, one for each v index, each with the u count of points, so
        // the weights are checked row by row.
        for (int j = 0; j < r->num_of_v_ctrl_pts; ++j)
            if (int status = gcr__CheckWeights(r->num_of_u_ctrl_pts, r->ctrl_pts[j], 4, nullptr))
                return status;
        return 0;
    }
    case GDX_ARC: {
        const auto *r = static_cast<const gdx_arc *>(record);
        const gdx_TolRecord &tol = gcr__Tol();
        if (!(r->radius > tol.ZERO_TOL))
            return gcr__Refuse(GCR_ARC_RADIUS);
        // Only the start is held to 0 to 2 pi; the end may go beyond as long as the sweep is at
        // most one turn. A start of 3 and an end of 7 pass, because the sweep is 4.
        if (!(r->start_angle >= 0.0 && r->start_angle <= GCR_TWO_PI))
            return gcr__Refuse(GCR_ARC_START_ANGLE);
        if (!(r->end_angle > r->start_angle + tol.ANGLE_TOL))
            return gcr__Refuse(GCR_ARC_END_ANGLE);
        if (!(r->end_angle - r->start_angle - GCR_TWO_PI <= tol.ANGLE_TOL))
            return gcr__Refuse(GCR_ARC_ANGLE_DIFF);
        return 0;
    }
    case GDX_POLYLINE:
        return static_cast<const gdx_polyline *>(record)->num_of_pnts > 0 ? 0 : gcr__Refuse(GCR_POLY_NUM_OF_PNTS);
    case GDX_COMP_CURVE:
        return static_cast<const gdx_comp_curve *>(record)->num_of_curves > 0
                   ? 0
                   : gcr__Refuse(GCR_COMP_CURVE_NUM_CURVES);
    case GDX_REV_SURF: {
        const auto *r = static_cast<const gdx_rev_surf *>(record);
        const double tol = gcr__Tol().ANGLE_TOL;
        // Unlike for an arc, the start angle has no range of its own; only the sweep is limited,
        // from ANGLE_TOL up to one turn plus ANGLE_TOL.
        if (!(r->end_angle >= r->start_angle + tol))
            return gcr__Refuse(GCR_REV_SURF_END_ANGLE);
        if (!(r->end_angle - r->start_angle - GCR_TWO_PI <= tol))
            return gcr__Refuse(GCR_REV_SURF_ANGLE_DIFF);
        return 0;
    }
    case GDX_EDGE_CURVE: {
        const auto *r = static_cast<const gdx_edge_curve *>(record);
        if (r->num_faces < 1)
            return gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
        if (r->mod_pref_flag != ZOX_FALSE && r->mod_pref_flag != ZOX_TRUE)
            return gcr__Refuse(GCR_EDGE_CURVE_MOD_PREF);
        return 0;
    }
    case GDX_COMP_EDGE_CURVE: {
        const auto *r = static_cast<const gdx_comp_edge_curve *>(record);
        if (r->num_of_edge_curves < 1)
            return gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
        // One null edge curve is enough to refuse the whole record.
        for (int i = 0; i < r->num_of_edge_curves; ++i)
            if (r->surf_curves[i].edge_curve == MDA_NULL_PTR)
                return gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
        return 0;
    }
    // Types without a case pass here; their numbers and references are still covered by the field
    // walk and the cycle search.
    default:
        return 0;
    }
}

// 1 when an entity reaches itself through references (depth-first, iterative);
// *culprit is an entity on the cycle.
bool find_cycle(const std::unordered_map<db_ptr, std::vector<db_ptr>> &graph, db_ptr *culprit)
{
    // White is not yet visited, grey lies on the path being followed, black is finished. White has
    // to be 0, because colour[] creates missing entries with that value.
    enum : char { WHITE = 0, GREY, BLACK };
    std::unordered_map<db_ptr, char> colour;
    for (const auto &[start, unused] : graph) {
        (void)unused;
        if (colour[start] != WHITE)
            continue;
        // Each entry holds an entity and the index of its next reference to follow. An explicit
        // stack keeps long chains of references from using up the call stack.
        std::vector<std::pair<db_ptr, size_t>> stack = {{start, 0}};
        colour[start] = GREY;
        while (!stack.empty()) {
            // These are references into the top entry, so next++ below advances it in place. The
            // push_back may move the entries, so neither name may be used after it.
            auto &[node, next] = stack.back();
            const auto found = graph.find(node);
            // A handle without a graph entry counts as an entity without references and is
            // finished at once.
            if (found == graph.end() || next >= found->second.size()) {
                colour[node] = BLACK;
                stack.pop_back();
                continue;
            }
            const db_ptr child = found->second[next++];
            const char c = colour[child];
            // A grey child is on the current path, so the path closes on itself: with A to B and B
            // to A, A is still grey when B is followed. An entity naming itself is caught the same
            // way. A black child is merely shared, as when B and C both refer to D, and is no
            // cycle.
            if (c == GREY) {
                *culprit = child;
                return true;
            }
            if (c == WHITE) {
                colour[child] = GREY;
                stack.push_back({child, 0});
            }
        }
    }
    return false;
}

} // namespace

int gdx__ModelRestored(int /*flags*/, int model)
{
    Check state;
    Check *outer = check;
    check = &state;
    mda_ForEachEntity(0, model, collect_handle);
    std::unordered_map<db_ptr, std::vector<db_ptr>> graph;
    int status = 0;
    for (db_ptr handle : state.handles) {
        void *record = nullptr;
        // A failed lock ends the loop with its own status, which also skips the cycle search.
        if ((status = mda_Lock(0, handle, &record)) != 0)
            break;
        // This creates an entry even for an entity without references. Growth of the map does not
        // move its values, so the pointer kept in state stays good during the walk.
        std::vector<db_ptr> &children = graph[handle];
        state.children = &children;
        state.bad_number = false;
        mda_TraverseEntity(0, record, walk_field);
        const char *detail = nullptr;
        // Finite numbers come first, so the comparisons in check_record never meet a NaN in a
        // walked field. Both branches have issued a GCR message by the time detail is set.
        if (state.bad_number) {
            gcr__Refuse(GCR_INVALID_ARG);
            detail = "holds a number that is not finite";
        } else if (check_record(record) != 0) {
            detail = "breaks the rules of its creator";
        }
        // The record is unlocked before any refusal; detail is a string literal and does not
        // depend on it.
        mda_Unlock(0, handle);
        if (detail) {
            status = mda_RefuseRestoredEntity(handle, detail);
            break;
        }
    }
    db_ptr culprit = MDA_NULL_PTR;
    // The search needs the references of every entity, so it runs only when the loop got through
    // all of them.
    if (status == 0 && find_cycle(graph, &culprit))
        status = mda_RefuseRestoredEntity(culprit, "refers to itself through its references");
    // Every way out of the loop comes through here; otherwise check would go on pointing at the
    // local state after the return.
    check = outer;
    return status;
}
