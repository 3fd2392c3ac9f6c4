// gdx__ReduceNurbCurveKnots - a copy of a stored NURB curve with the knots removed that
// can go within a tolerance, checked at stations spread over every span.
#include "gcv_private.h"

// Works on a private copy of the locked curve, so the stored one keeps its knots. A status of 0
// with a null handle in reduced means that nothing could be removed, so callers must look at the
// handle as well.
int gdx__ReduceNurbCurveKnots(int flags, int model, db_ptr curve, double tol, db_ptr *reduced)
{
    if (reduced == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *reduced = MDA_NULL_PTR;
    void *raw = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, curve, &raw))
        return status;
    if (gdx_RecordType(raw) != GDX_NURB_CURVE)
        return lock.Release(mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR));
    const auto *rec = static_cast<const gdx_nurb_curve *>(raw);
    // A private copy over the curve's bounds.
    gdx_nurb_curve *copy_raw = nullptr;
    int status = 0;
    // The copy must end exactly where the bounds do. Otherwise the part between the bounds is
    // extracted.
    if (rec->knots[0] == rec->bounds[0] && rec->knots[rec->num_of_knots - 1] == rec->bounds[1])
        status = gdx__CopyNurbCurveRecord(0, model, rec, &copy_raw);
    else
        status = gdx_ExtractNurbSubCurve(0, model, rec, rec->bounds[0], rec->bounds[1],
                                         gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &copy_raw);
    if (status != 0)
        return lock.Release(status);
    gcv__Record<gdx_nurb_curve> copy(copy_raw);
    const int p = copy->degree;
    const int spans = gdx__CountKnotSpans(0, copy->num_of_knots, p, copy->knots, copy->bounds);
    // A single span has no interior knot to remove.
    if (spans <= 1)
        return lock.Release(0);
    // Stations per span, by span count and the degree rounded up to even.
    const int e = p + p % 2;
    // For degree 3, e is 4; with 3 spans, r is 15, which gives 3 * 16 + 1 = 49 stations. Curves
    // with more spans get fewer stations in each.
    const int r = spans <= 4 ? e + 11 : spans <= 9 ? e + 9 : spans <= 24 ? e + 5 : spans <= 39 ? e + 1 : 3;
    std::vector<double> params;
    params.reserve(static_cast<std::size_t>((r + 1) * spans + 1));
    const double *U = copy->knots;
    params.push_back(U[p]);
    for (int j = p; j < copy->num_of_ctrl_pts; ++j) {
        // Repeated knots make spans of no length, which would only repeat a station.
        if (!(U[j + 1] > U[j]))
            continue;
        for (int m = 1; m <= r; ++m)
            params.push_back(U[j] + m * (U[j + 1] - U[j]) / (r + 1));
        params.push_back(U[j + 1]);
    }
    std::vector<double> errors(params.size(), 0.0);
    // Removal edits the copy in place, so the count is saved first to tell afterwards whether
    // anything went.
    const int knots_before = copy->num_of_knots;
    if ((status = gdx__RemoveKnotsWithinTol(0, copy.get(), params.data(), errors.data(),
                                            static_cast<int>(params.size()), tol)))
        return lock.Release(status);
    if (copy->num_of_knots != knots_before) {
        db_ptr handle = MDA_NULL_PTR;
        if ((status = mda_AddEntity((flags & GDX_CONV_KEEP_LOCK) ? MDA_ADD_KEEP_LOCKED : 0, copy.get(), &handle)))
            return lock.Release(status);
        // The added curve is now reached through its handle, so the holder must let go of it.
        copy.release();
        // If the source cannot be released, the new entity is deleted again and reduced stays
        // null, so a failed call leaves no stray curve behind.
        if ((status = lock.Release(0))) {
            mda_Unlock(0, handle);
            mda_DeleteEntity(0, handle);
            return status;
        }
        *reduced = handle;
        return 0;
    }
    return lock.Release(0);
}
