// gdx__ExtractRuledSurfIsoFit - the fitted iso curve along u of a ruled surface with a
// rational rail: one interpolated cubic per span between the rails' merged breaks.
#include <cstdlib>

#include "gcv_private.h"

namespace {

// Fits the iso line span by span, so that no cubic has to run across a break of either rail. The
// rails' breaks are merged into one ascending list, and each span that has length is sampled,
// interpolated with end derivatives and thinned. The stored results gather in Pieces, which
// deletes them on an early return. At the end, no piece gives a point curve, one piece is handed
// out as it is, and several are locked and joined.
struct MallocDoubles {
    double *p = nullptr;
    ~MallocDoubles() { std::free(p); }
};

// The pieces made so far, deleted unless handed out.
struct Pieces {
    std::vector<db_ptr> handles;
    ~Pieces()
    {
        for (db_ptr h : handles)
            if (h != MDA_NULL_PTR)
                mda_DeleteEntity(0, h);
    }
};

} // namespace

int gdx__ExtractRuledSurfIsoFit(int flags, const gdx_ruled_surf *rec, int model, double v, void **result)
{
    if (rec == nullptr || result == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // The interior breaks of both rails in the surface's u.
    MallocDoubles first, second;
    int n1 = 0, n2 = 0;
    if (const int status = gdx_GetCurveBreakParms(GDX_NORMALISED, rec->first_curve, tol, &first.p, &n1))
        return status;
    if (const int status = gdx_GetCurveBreakParms(GDX_NORMALISED, rec->second_curve, tol, &second.p, &n2))
        return status;
    // A first rail that runs backwards has its breaks mirrored into the surface's u. Reversing the
    // order first keeps them ascending, as the merge needs: 0.2, 0.7 becomes 0.7, 0.2 and then
    // 0.3, 0.8.
    if (rec->end_flag) {
        std::reverse(first.p, first.p + n1);
        for (int i = 0; i < n1; ++i)
            first.p[i] = 1.0 - first.p[i];
    }
    std::vector<double> breaks{0.0};
    // The list already starts with 0, so a leading 0 from either rail is skipped.
    int i = n1 > 0 && first.p[0] == 0.0 ? 1 : 0, j = n2 > 0 && second.p[0] == 0.0 ? 1 : 0;
    // Breaks 0.5 and 0.25, 0.5 merge to 0, 0.25, 0.5, and the closing 1 makes three spans. Only
    // exactly equal breaks are combined; nearly equal ones leave a short span for the length test
    // below.
    while (i < n1 && j < n2) {
        if (first.p[i] == second.p[j]) {
            breaks.push_back(first.p[i++]);
            ++j;
        } else if (first.p[i] < second.p[j]) {
            breaks.push_back(first.p[i++]);
        } else {
            breaks.push_back(second.p[j++]);
        }
    }
    while (i < n1)
        breaks.push_back(first.p[i++]);
    while (j < n2)
        breaks.push_back(second.p[j++]);
    if (breaks.back() != 1.0)
        breaks.push_back(1.0);
    const int spans = static_cast<int>(breaks.size()) - 1;
    Pieces pieces;
    double point_mid[3] = {0, 0, 0};
    bool have_mid = false;
    for (int s = 0; s < spans; ++s) {
        const double a = breaks[static_cast<std::size_t>(s)], b = breaks[static_cast<std::size_t>(s + 1)];
        MallocDoubles pts, prm;
        int count = 0;
        double length = 0.0;
        if (const int status = gdx__SampleCurve60(0, rec, v, a, b, &pts.p, &prm.p, &count, &length))
            return status;
        // The midpoint of the first two samples of the first collapsed span is kept, for use if no
        // span yields a piece.
        if (length <= tol) {
            // A span that collapses to a point contributes no piece.
            if (!have_mid)
                for (int c = 0; c < 3; ++c)
                    point_mid[c] = 0.5 * (pts.p[c] + pts.p[3 + c]);
            have_mid = true;
            continue;
        }
        double da[GDX_SURF_STRIDE + 1][3], db[GDX_SURF_STRIDE + 1][3];
        if (const int status = gdx__EvalSurfDerivsByType(0, rec, a, v, 1, da))
            return status;
        if (const int status = gdx__EvalSurfDerivsByType(0, rec, b, v, 1, db))
            return status;
        db_ptr interpolated = MDA_NULL_PTR;
        if (const int status = gdx__InterpolateCubicNurb(0, model, reinterpret_cast<const double(*)[3]>(pts.p), count,
                                                         &prm.p, 1, da[1], db[1], tol, &interpolated))
            return status;
        // Recorded before the thinning, so that a failure there still deletes the interpolated
        // curve.
        pieces.handles.push_back(interpolated);
        db_ptr thinned = MDA_NULL_PTR;
        if (const int status = gdx__ReduceNurbCurveKnots(0, model, interpolated, 10.0 * tol, &thinned))
            return status;
        // A null handle means there is no thinned curve, and the interpolated one stays. Otherwise
        // the list entry is replaced before the old curve is deleted, so Pieces does not delete it
        // again.
        if (thinned != MDA_NULL_PTR) {
            pieces.handles.back() = thinned;
            mda_DeleteEntity(0, interpolated);
        }
    }
    if (pieces.handles.empty()) {
        // The whole iso line collapses to a point: a point curve.
        db_ptr point = MDA_NULL_PTR;
        if (const int status = gdx_MakeNurbPoint(GDX_CONV_STORE, model, point_mid, &point))
            return status;
        pieces.handles.push_back(point);
    }
    if (pieces.handles.size() == 1) {
        const db_ptr piece = pieces.handles[0];
        // Emptying the list gives up ownership; otherwise the destructor would delete the curve
        // being handed out.
        pieces.handles.clear();
        if (flags & GDX_CONV_STORE) {
            *reinterpret_cast<db_ptr *>(result) = piece;
            return 0;
        }
        return gcv__HandBackStored(0, piece, result);
    }
    // Several pieces: joined into one curve.
    std::vector<gdx_nurb_curve *> recs;
    // Declared after pieces, so the guards are destroyed before the pieces are deleted.
    std::vector<mda_LockGuard> locks(pieces.handles.size());
    for (std::size_t k = 0; k < pieces.handles.size(); ++k) {
        void *r = nullptr;
        if (const int status = locks[k].Lock(0, pieces.handles[k], &r))
            return status;
        recs.push_back(static_cast<gdx_nurb_curve *>(r));
    }
    int status = gdx_JoinNurbCurves(flags & GDX_CONV_STORE, model, static_cast<int>(recs.size()), recs.data(), tol,
                                    result);
    for (auto &lock : locks)
        status = lock.Release(status, 0, "gdx__ExtractRuledSurfIsoFit", __LINE__);
    // The list is still full here, so the separate pieces are deleted on return, whether or not
    // the join succeeded.
    return status;
}
