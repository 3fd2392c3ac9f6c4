// gdx__LoopsSampleBox - the axis box of points sampled along the loops of a curve-bounded
// surface, in model space or in the parameter space of their first surface uses.
#include <algorithm>

#include "topology_private.h"

namespace {
// Samples per member: enough for the bounds of analytic surfaces, which are widened by
// their callers.
constexpr int SAMPLES = 33;

// Grows box, laid out as three minima followed by three maxima. The first point overwrites
// whatever box holds, so the box needs no initial values, but the same empty flag must be passed
// on from call to call.
void add(double box[6], const double p[3], bool *empty)
{
    for (int k = 0; k < 3; ++k) {
        box[k] = *empty ? p[k] : std::min(box[k], p[k]);
        box[k + 3] = *empty ? p[k] : std::max(box[k + 3], p[k]);
    }
    *empty = false;
}

// Adds evenly spaced points of one edge curve to the box, both ends included. With parm_space set
// it follows the parameter curve of the first face entry alone and reports an error if there is
// none.
int sample_member(db_ptr edge, int parm_space, double box[6], bool *empty)
{
    db_ptr parm = MDA_NULL_PTR;
    if (parm_space) {
        void *record = nullptr;
        if (int status = mda_Lock(0, edge, &record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        if (ec->num_faces > 0 && ec->faces)
            parm = ec->faces[0].parm;
        if (int status = mda_Unlock(0, edge))
            return status;
        if (parm == MDA_NULL_PTR)
            return mpm_IssueMessage(0, GDX_EC_MISSING_PARM, MPM_ERROR);
    }
    for (int i = 0; i < SAMPLES; ++i) {
        // Runs from exactly 0 to exactly 1: i = 0, 16 and 32 give 0, 0.5 and 1.
        const double s = static_cast<double>(i) / (SAMPLES - 1);
        double p[3];
        if (parm_space) {
            double c[1][3];
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, parm, s, 0, c))
                return status;
            p[0] = c[0][0];
            p[1] = c[0][1];
            p[2] = 0.0;
        } else if (int status = gdx__EvalEdgeCurve(GDX_EC_NORMALISED, edge, s, p)) {
            return status;
        }
        add(box, p, empty);
    }
    return 0;
}
} // namespace

int gdx__LoopsSampleBox(int n, const db_ptr *loops, int parm_space, double box[6])
{
    bool empty = true;
    for (int l = 0; l < n; ++l) {
        void *record = nullptr;
        if (int status = mda_Lock(0, loops[l], &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        int status = 0;
        // A failing member ends the loop through its condition rather than a return, so the unlock
        // below still runs.
        for (int i = 0; status == 0 && i < cec->num_of_edge_curves; ++i)
            status = sample_member(cec->surf_curves[i].edge_curve, parm_space, box, &empty);
        const int unlocked = mda_Unlock(0, loops[l]);
        if (status != 0 || unlocked != 0)
            return status != 0 ? status : unlocked;
    }
    // Nothing was sampled, because there were no loops or no members in them, and box is still
    // unwritten.
    if (empty)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}
