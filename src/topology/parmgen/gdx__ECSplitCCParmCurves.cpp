// gdx__ECSplitCCParmCurves - new edge curves, one for each piece of an edge curve's
// composite parameter curve.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gcr.h"
#include "gcv.h"
#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {

// Turns of surfaces in progress (a regeneration that meets a degenerate piece again turns
// again, from inside the first turn): more than a full turn cannot help.
int turns_in_progress = 0;
// The limit is tested before the surface is touched: with 12 turns already open, the next call
// gives GDX_NOTCORRECTED and leaves the surface as it is.
constexpr int kMaxNestedTurns = 12;

// Whether the surface is a surface of revolution, with its axis.
int revolve_axis(db_ptr surface, int *is_revolved, double axis_pnt[3], double axis_dir[3])
{
    // The call also hands back these values; only the revolved flag and the axis are passed on.
    int flag = 0, in_plane = 0;
    double span = 0.0, ref_dir[3] = {};
    return gdx_SurfaceGetRevolveParms(0, surface, is_revolved, &span, axis_pnt, axis_dir, &flag, &in_plane, ref_dir);
}

// Turns a surface of revolution away from a degenerate piece and makes the parameter
// curves of every face on it again.
int turn_surface(db_ptr surface, const double axis_pnt[3], const double axis_dir[3])
{
    if (turns_in_progress >= kMaxNestedTurns)
        return mpm_IssueMessage(0, GDX_NOTCORRECTED, MPM_ERROR);
    if (int status = gdx__RotateSurfAboutAxis(0, axis_pnt, axis_dir, GDX_EC_SPLIT_TURN, surface))
        return status;
    // Turning changes which parameters belong to a model point, so the curves of every face on the
    // surface are out of date, not just those of the face being worked on.
    int count = 0;
    db_ptr *faces = nullptr;
    if (int status = mda_GetParentsOfType(0, surface, gdx_MakeTF(GDX_FACE), &count, &faces))
        return status;
    // Counted around the regeneration because that is where a nested turn can start. A failure
    // ends the loop rather than returning, so the count comes down again on that path too.
    ++turns_in_progress;
    int status = 0;
    for (int k = 0; status == 0 && k < count; ++k)
        if ((status = gdx_FaceDeleteParmCurves(0, faces[k])) == 0)
            status = gdx_FaceGenerateParmCurves(0, gdx_Tolerances->PARM_SPACE_PNT_TOL, 15, 3, faces[k]);
    --turns_in_progress;
    std::free(faces);
    return status;
}

// The sub-curve [lo, hi] of a stored curve, stored.
int sub_curve(db_ptr curve, int model, const double *range, db_ptr *out)
{
    return gdx_ExtractSubCurve(GDX_CONV_STORE, curve, model, range[0], range[1],
                               gdx_Tolerances->MODEL_SPACE_PNT_TOL, out);
}

// The piece of the parameter curve of another surface use that matches the sub model
// curve.
int matching_piece(db_ptr sub_model, db_ptr parm, db_ptr surface, int model, db_ptr *out)
{
    gdx_CurveRange range;
    // The whole range of the sub model curve is mapped as a single interval, so mapped holds two
    // values, the ends of the matching piece on parm.
    if (int status = gdx_GetCurveRange(0, sub_model, range))
        return status;
    double *mapped = nullptr;
    if (int status = gdx__MapModelRangeToParmCurve(0, sub_model, parm, surface, 1, range, &mapped))
        return status;
    const int status = sub_curve(parm, model, mapped, out);
    std::free(mapped);
    return status;
}

void delete_all(const std::vector<db_ptr> &entities)
{
    // The delete statuses are dropped, so a caller that is already failing keeps its first error.
    for (db_ptr e : entities)
        gdx_DeleteEntityTree(0, e);
}

} // namespace

// Takes the first surface use with a composite parameter curve that yields a piece, maps each
// member's range onto the model curve, cuts out that stretch and builds an edge curve from it,
// with matching pieces for the other surfaces. A composite of three members, one of them too
// short, gives two edge curves. On success the caller gets a std::malloc array to free, or null
// and a count of 0 when there was nothing to split. GDX_EC_SPLIT_SURF_TURNED means that the
// surface was turned instead and no edge curves are handed back.
int gdx__ECSplitCCParmCurves(int, db_ptr edge_curve, int *count, db_ptr **new_edge_curves)
{
    if (count == nullptr || new_edge_curves == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *count = 0;
    *new_edge_curves = nullptr;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, edge_curve, &record))
        return status;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    const int model = mda_PtrModel(edge_curve);
    const gdx_TolRecord &tol = *gdx_Tolerances;
    const int nf = ec->faces ? ec->num_faces : 0;
    std::vector<db_ptr> made;
    bool modified = false;
    int status = 0;
    // Once one composite has given edge curves the others are not split, since each new edge curve
    // already covers all nf surfaces. A composite whose members were all passed over lets the
    // search go on.
    for (int i = 0; status == 0 && made.empty() && i < nf; ++i) {
        const db_ptr comp = ec->faces[i].parm;
        if (comp == MDA_NULL_PTR || gdx_TypeCode(mda_GetEntityTF(comp)) != GDX_COMP_CURVE)
            continue;
        const db_ptr surface = ec->faces[i].surf;
        // The member handles are copied so that the composite can be unlocked before the long work
        // on its pieces begins.
        std::vector<db_ptr> members;
        {
            void *crec = nullptr;
            mda_LockGuard clock;
            if ((status = clock.Lock(0, comp, &crec)) != 0)
                break;
            const auto *cc = static_cast<const gdx_comp_curve *>(crec);
            if (cc->curves)
                members.assign(cc->curves, cc->curves + cc->num_of_curves);
            if ((status = clock.Release(0, 0, "gdx__ECSplitCCParmCurves", 324)) != 0)
                break;
        }
        for (std::size_t k = 0; status == 0 && k < members.size(); ++k) {
            const db_ptr member = members[k];
            int degenerate = 0;
            if ((status = gdx__IsCurveDegenerate(0, member, tol.MODEL_SPACE_PNT_TOL, &degenerate)) != 0)
                break;
            if (degenerate) {
                int is_revolved = 0;
                double axis_pnt[3] = {}, axis_dir[3] = {};
                if ((status = revolve_axis(surface, &is_revolved, axis_pnt, axis_dir)) != 0)
                    break;
                // A surface that cannot be turned away from it loses the piece.
                if (!is_revolved)
                    continue;
                // Turn the surface instead of splitting: nothing made here stays, and
                // the faces' new curves may replace this edge curve's.
                delete_all(made);
                // The lock has to go first: regenerating the faces locks their edge curves for
                // writing, and this edge curve can be among them.
                if ((status = lock.Release(0, modified ? MDA_UNLOCK_MODIFIED : 0, "gdx__ECSplitCCParmCurves", 324)))
                    return status;
                if ((status = turn_surface(surface, axis_pnt, axis_dir)) != 0)
                    return status;
                return GDX_EC_SPLIT_SURF_TURNED;
            }
            gdx_CurveRange member_range;
            double *r = nullptr;
            if ((status = gdx_GetCurveRange(0, member, member_range)) != 0 ||
                (status = gdx__MapParmRangeToModelCurve(0, member, ec->mod_curve, surface, 1, member_range, &r)) != 0)
                break;
            // Copied out and freed at once, so none of the exits below has to free r.
            const double range[2] = {r[0], r[1]};
            std::free(r);
            // A member that covers next to nothing of the model curve makes no edge curve: with a
            // tolerance of 1e-6, the range 0.5 to 0.5000001 is passed over.
            if (std::fabs(range[1] - range[0]) < tol.PARM_SPACE_PNT_TOL)
                continue;
            db_ptr sub_model = MDA_NULL_PTR;
            if ((status = sub_curve(ec->mod_curve, model, range, &sub_model)) != 0)
                break;
            gdx_edge_curve_face *pairs = nullptr;
            if ((status = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_edge_curve_face) * nf), &pairs))) {
                gdx_DeleteEntityTree(0, sub_model);
                break;
            }
            // Holds just the curves cut out here, which a failure must delete. The member itself
            // stays out of it, because the composite still refers to it.
            std::vector<db_ptr> pieces;
            for (int j = 0; status == 0 && j < nf; ++j) {
                pairs[j].surf = ec->faces[j].surf;
                pairs[j].parm = MDA_NULL_PTR;
                const db_ptr parm = ec->faces[j].parm;
                if (j == i) {
                    // The member is used as it stands, not copied, so the new edge curve and the
                    // composite share it.
                    pairs[j].parm = member;
                } else if (parm == MDA_NULL_PTR || parm == comp) {
                    // The new edge curve still lists this surface, but with no parameter curve on
                    // it.
                    continue;
                } else if (gdx_TypeCode(mda_GetEntityTF(parm)) == GDX_COMP_CURVE) {
                    // Cleared in every edge curve that holds it, this one included.
                    status = gdx__DeleteEntityRefs(GDX_REFS_DELETE, parm);
                    // Set even if the call failed, as some references may have been cleared by
                    // then. Later members find a null parm here and pass the entry by.
                    modified = true;
                } else if ((status = matching_piece(sub_model, parm, pairs[j].surf, model, &pairs[j].parm)) == 0) {
                    pieces.push_back(pairs[j].parm);
                }
            }
            db_ptr made_ec = MDA_NULL_PTR;
            // The pair array is freed here only if gcr_EdgeCurve was not reached; after that call
            // this function leaves it alone.
            if (status == 0)
                status = gcr_EdgeCurve(0, ec->header.origin, sub_model, nf, pairs, ec->mod_pref_flag, model, &made_ec);
            else
                mda_FreeMem(0, pairs);
            if (status != 0) {
                delete_all(pieces);
                gdx_DeleteEntityTree(0, sub_model);
                break;
            }
            made.push_back(made_ec);
        }
    }
    if (status == 0 && !made.empty()) {
        auto *out = static_cast<db_ptr *>(std::malloc(sizeof(db_ptr) * made.size()));
        if (out == nullptr) {
            status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        } else {
            for (std::size_t k = 0; k < made.size(); ++k)
                out[k] = made[k];
            *new_edge_curves = out;
            *count = static_cast<int>(made.size());
        }
    }
    // Also reached when the output array could not be allocated; count and new_edge_curves then
    // still hold 0 and null.
    if (status != 0)
        delete_all(made);
    return lock.Release(status, modified ? MDA_UNLOCK_MODIFIED : 0, "gdx__ECSplitCCParmCurves", 324);
}
