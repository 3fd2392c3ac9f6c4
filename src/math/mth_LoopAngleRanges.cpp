// mth_LoopAngleRanges - angular ranges about the origin covered by a polygon given as
// runs of points.
#include <cstdlib>

#include "mpm.h"
#include "mth.h"

// Finds the angular ranges that a polygon covers as seen from the origin, with counts cutting pts
// into consecutive runs. The origin's position decides the path: on an edge or outside, all points
// are swept as one run; inside, each run is swept alone. Outputs are set only on success, and the
// caller then owns the array.
int mth_LoopAngleRanges(int /*flags*/, int dim, int nloops, const int *counts, int npts, const double *pts,
                        double tol, int *nranges, mth_AngleRange **ranges, int *onBoundary)
{
    if (dim < 2 || npts < 0)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    // The wide sum cannot overflow int before it is compared with npts.
    long long total = 0;
    for (int j = 0; j < nloops; ++j) {
        if (counts[j] < 0)
            return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
        total += counts[j];
    }
    if (total > npts)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);

    const double origin[2] = {0.0, 0.0};
    int where = 1;
    if (const int status = mth_PointInPolygon(0, dim, origin, npts, pts, tol, &where))
        return status;

    if (where != -1) {
        // On an edge or outside: the ranges of all the points together.
        int nruns = 0;
        mth_AngleRange *runs = nullptr;
        if (const int status = mth_PolylineAngleRanges(0, dim, npts, pts, tol, &nruns, &runs))
            return status;
        if (nruns >= 3) {
            std::free(runs);
            return mpm_IssueMessage(0, MTH_SELFINTERSECT_LOOP, MPM_ERROR);
        }
        if (nruns == 2) {
            int nmerged = 0;
            mth_AngleRange *merged = nullptr;
            // The merged ranges come in an array of their own, so runs is released whether or not
            // the merge succeeds.
            const int status = mth_MergeAngleRanges(1, nruns, runs, &nmerged, &merged);
            std::free(runs);
            if (status)
                return status;
            nruns = nmerged;
            runs = merged;
        }
        *nranges = nruns;
        *ranges = runs;
        *onBoundary = where == 0 ? 1 : 0;
        return 0;
    }

    // Inside: every run must sweep one range.
    mth_AngleRange *out = nullptr;
    // With no runs the result is a null array; malloc(0) may return null and would look like
    // exhausted memory.
    if (nloops > 0) {
        out = static_cast<mth_AngleRange *>(std::malloc(static_cast<size_t>(nloops) * sizeof(mth_AngleRange)));
        if (!out)
            return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
    }
    // Counts points, not doubles: with dim 3 and counts {4, 3} the second run starts at pts + 12.
    std::ptrdiff_t offset = 0;
    for (int j = 0; j < nloops; ++j) {
        int n = 0;
        mth_AngleRange *r = nullptr;
        const int status = mth_PolylineAngleRanges(0, dim, counts[j], pts + offset * dim, tol, &n, &r);
        offset += counts[j];
        if (status) {
            std::free(out);
            return status;
        }
        if (n != 1) {
            std::free(r);
            std::free(out);
            return mpm_IssueMessage(0, MTH_ORIGIN_CROSSING, MPM_ERROR);
        }
        // The range is copied out, so the run's own array can go at once.
        out[j] = r[0];
        std::free(r);
    }
    *nranges = nloops;
    *ranges = out;
    *onBoundary = 0;
    return 0;
}
