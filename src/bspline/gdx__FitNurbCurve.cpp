// gdx__FitNurbCurve - global interpolation of points by a NURB curve.
#include "bsp_private.h"
#include "mth.h"

namespace {

// Lets a unique_ptr free the curve record, so that an error return after its creation leaves
// nothing behind.
struct FreeRecord {
    void operator()(gdx_nurb_curve *rec) const { mda_FreeMem(0, rec); }
};

} // namespace

// Finds the curve through all the points, with as many control points as points. Parameters and
// knots are taken from the caller under GDX_FIT_GIVEN_PARMS, otherwise derived from the points.
// They give a banded linear system that is factored once and solved for each coordinate. On
// failure *curve stays null.
int gdx__FitNurbCurve(int flags, int model, const double *points, int count, int order, double *params,
                      const double *knots, int plane_mode, double tol, gdx_nurb_curve **curve)
{
    *curve = nullptr;
    if (points == nullptr || order < 2 || count < order || order > GDX_MAX_DEG + 1 ||
        ((flags & GDX_FIT_GIVEN_PARMS) && (params == nullptr || knots == nullptr)))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int d = order - 1, nk = count + order;

    gdx_nurb_curve *raw = nullptr;
    if (int rc = bsp__NewCurve(model, d, nk, count, &raw))
        return rc;
    std::unique_ptr<gdx_nurb_curve, FreeRecord> rec(raw);
    rec->type = GDX_NURB_GENERAL;
    const double *QL = points + 3 * static_cast<std::size_t>(count - 1);
    rec->closed = mth_DistanceSq(3, points, QL) <= tol * tol ? 1 : 0;
    // Mode 0 takes the points as lying in the xy plane without testing them, and their z is
    // dropped below. Mode 2 tests them within tol; other modes leave the flags as bsp__NewCurve
    // set them.
    if (plane_mode == 0) {
        rec->planar = rec->xy_planar = 1;
        rec->plane_normal[2] = 1.0;
    } else if (plane_mode == 2) {
        double offset = 0.0;
        const int plane = mth_FitPlane(0, points, count, tol, rec->plane_normal, &offset);
        rec->planar = plane >= 1 ? 1 : 0;
        rec->xy_planar = plane == 2 || plane == -2 ? 1 : 0;
    }

    // Parameters and knots.
    double *U = rec->knots;
    bsp__HeapDoubles own;
    const double *t = params;
    if (flags & GDX_FIT_GIVEN_PARMS) {
        std::memcpy(U, knots, sizeof(double) * nk);
    } else {
        own.reset(bsp__AllocDoubles(static_cast<std::size_t>(count)));
        if (!own)
            return bsp__NoMemory();
        double total = 0.0;
        bsp__ChordParams(points, count, 3, 3, -1.0, own.get(), &total);
        // Points whose total does not exceed tol are refused; the negated test catches NaN too.
        if (!(total > tol))
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        t = own.get();
        for (int i = 0; i < order; ++i) {
            U[i] = 0.0;
            U[count + i] = 1.0;
        }
        // Each interior knot is the mean of d successive parameters. For count = 5, order = 4 and
        // t = 0, .25, .5, .75, 1, the only one is U[4] = (.25 + .5 + .75) / 3 = .5.
        for (int j = 1; j <= count - order; ++j) {
            double sum = 0.0;
            for (int i = j; i <= j + d - 1; ++i)
                sum += t[i];
            U[order - 1 + j] = sum / d;
        }
    }
    rec->bounds[0] = U[0];
    rec->bounds[1] = U[count + d];

    double *P = rec->ctrl_pts;
    // At degree 1 the control points are the data points themselves, so there is no system to
    // solve.
    if (order == 2) {
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 3; ++c)
                P[4 * i + c] = points[3 * i + c];
            if (rec->xy_planar)
                P[4 * i + 2] = 0.0;
            P[4 * i + 3] = 1.0;
        }
        if (count == 2)
            rec->type = GDX_NURB_LINE;
        *curve = rec.release();
        return 0;
    }

    // Collocation matrix of half bandwidth d - 1.
    const int w = d - 1;
    const std::size_t size = static_cast<std::size_t>(count) * (2 * w + 1);
    bsp__HeapDoubles band(bsp__AllocDoubles(size));
    bsp__HeapDoubles rhs(bsp__AllocDoubles(static_cast<std::size_t>(count)));
    if (!band || !rhs)
        return bsp__NoMemory();
    std::memset(band.get(), 0, sizeof(double) * size);
    // The first and last rows are plain identity rows, which makes the end control points equal
    // the end data points.
    band[mth_BandIndex(w, 0, 0)] = 1.0;
    band[mth_BandIndex(w, count - 1, count - 1)] = 1.0;
    double vals[GDX_MAX_DEG + 1];
    for (int i = 1; i < count - 1; ++i) {
        // Side 1 puts a parameter that falls on an interior knot into the span starting there.
        const int s = gdx__FindKnotSpanLinear(U, nk - 1, order, t[i], 1);
        if (int rc = gdx__BasisFunsAndDerivs(U, s, d, t[i], 0, vals))
            return rc;
        for (int c = s - d; c <= s; ++c) {
            // Zeros are skipped before the band test, so a basis value that vanishes outside the
            // band does not reject the fit.
            const double v = vals[c - (s - d)];
            if (v == 0.0)
                continue;
            // Given knots whose rows leave the band would be written outside it.
            if (c < 0 || c >= count || c - i > w || i - c > w)
                return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
            band[mth_BandIndex(w, i, c)] = v;
        }
    }
    if (int rc = mth_BandDecomp(0, band.get(), count, w))
        return rc;
    for (int c = 0; c < 3; ++c) {
        // Writing z as exact zeros saves a solve and keeps round-off out of a curve flagged as xy
        // planar.
        if (c == 2 && rec->xy_planar) {
            for (int i = 0; i < count; ++i)
                P[4 * i + 2] = 0.0;
            continue;
        }
        for (int i = 0; i < count; ++i)
            rhs[i] = points[3 * i + c];
        // The solve runs in place: rhs goes in as one coordinate of the points and comes out as
        // that coordinate of the control points.
        mth_BandSolve(0, band.get(), count, w, rhs.get(), rhs.get());
        for (int i = 0; i < count; ++i)
            P[4 * i + c] = rhs[i];
    }
    for (int i = 0; i < count; ++i)
        P[4 * i + 3] = 1.0;
    *curve = rec.release();
    return 0;
}
