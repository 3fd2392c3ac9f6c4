// CZolQaImpl::makeTrimmedSurface - the trimming loops of the input as composite edge
// curves on the surface, joined into a curve-bounded surface with model-space curves.
#include <cmath>
#include <new>
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "mth.h"
#include "zolqa_private.h"
#include "zox.h"

namespace {

constexpr int kIndependent = 0x10000;
constexpr double kModelCurveTolFactor = 100.0; // of MODEL_SPACE_PNT_TOL
constexpr int kModelCurveIterations = 10;
constexpr int kModelCurveDegree = 3;

// Deletes what a failed construction made, newest first: a loop takes its edge curves
// and their curves along, so whatever is still valid afterwards is deleted on its own.
void delete_made(const std::vector<db_ptr> &made)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (mda_IsValidPtr(*it))
            gdx_DeleteEntityTree(0, *it);
}

// The parameter periods of the surface: its range's width in a direction in which it is
// closed, 0 in a direction in which it is open.
int seam_periods(db_ptr surface, double period[2])
{
    period[0] = period[1] = 0.0;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return status;
    if (!u_closed && !v_closed)
        return 0;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    if (u_closed)
        period[0] = range[1] - range[0];
    if (v_closed)
        period[1] = range[3] - range[2];
    return 0;
}

// The distance of two parameter points on the surface: each coordinate's difference
// taken across the seam where that is shorter, so that the two sides of a seam are one.
double seam_distance(const double a[3], const double b[3], const double period[2])
{
    double d[2];
    for (int c = 0; c < 2; ++c) {
        d[c] = a[c] - b[c];
        if (period[c] > 0.0)
            d[c] -= period[c] * std::round(d[c] / period[c]);
    }
    return std::hypot(d[0], d[1]);
}

// Whether the curve from start to end must be turned round to follow on from the previous
// curve's end: when its end is strictly nearer than its start. On a closed surface the
// ends are compared across the seam, so that a curve which starts on the far side of the
// seam from where the previous one ended is taken as it runs. A curve that runs once round
// the surface (its ends one and the same point across the seam) cannot be told that way
// and is judged by the plain distances in the parameter rectangle.
bool turn_round(const double start[3], const double end[3], const double previous_end[3], const double period[2])
{
    const double plain = mth_Distance(2, start, end);
    if (seam_distance(start, end, period) < 1e-3 * plain)
        return mth_Distance(3, end, previous_end) < mth_Distance(3, start, previous_end);
    return seam_distance(end, previous_end, period) < seam_distance(start, previous_end, period);
}

} // namespace

db_ptr CZolQaImpl::makeTrimmedSurface(int num_loops, const int32_t *loop_counts, const zolqa_TrimCurveDesc *descs,
                                      const double *data, db_ptr surface)
{
    std::vector<db_ptr> made;
    db_ptr *loops = nullptr;
    if (mda_AllocMem(kIndependent, nullptr, static_cast<int32_t>(num_loops * sizeof(db_ptr)), &loops) != 0)
        return MDA_NULL_PTR;
    const auto fail = [&made, &loops]() {
        if (loops)
            mda_FreeMem(0, loops);
        delete_made(made);
        return MDA_NULL_PTR;
    };
    try {
        // Room for every curve and edge curve, every loop and the curve-bounded surface,
        // so that no later push can fail.
        std::size_t curves = 0;
        for (int i = 0; i < num_loops; ++i)
            curves += static_cast<std::size_t>(loop_counts[i]);
        made.reserve(2 * curves + static_cast<std::size_t>(num_loops) + 1);
        double period[2];
        if (seam_periods(surface, period) != 0)
            return fail();
        int32_t next = 0; // descriptors run across all loops in array order
        for (int i = 0; i < num_loops; ++i) {
            const int32_t n = loop_counts[i];
            std::vector<int> senses(static_cast<std::size_t>(n), 1);
            std::vector<db_ptr> edges(static_cast<std::size_t>(n), MDA_NULL_PTR);
            double previous_end[3] = {0.0, 0.0, 0.0};
            for (int32_t j = 0; j < n; ++j, ++next) {
                db_ptr curve = makeTrimCurve(&descs[next], data);
                if (curve == MDA_NULL_PTR)
                    return fail();
                made.push_back(curve);
                // From the second curve on, a curve whose end lies nearer than its start to
                // the previous curve's end is turned round; the first sets the direction.
                if (j > 0) {
                    double start[3], end[3];
                    if (zolqa_CurveEndPoint(curve, 1, start) != 0 || zolqa_CurveEndPoint(curve, 0, end) != 0)
                        return fail();
                    if (turn_round(start, end, previous_end, period))
                        if (gdx_ReverseCurve(0, curve) != 0)
                            return fail();
                }
                if (zolqa_CurveEndPoint(curve, 0, previous_end) != 0)
                    return fail();
                db_ptr edge = MDA_NULL_PTR;
                if (gcr_EdgeCurve2(0, MDA_NULL_PTR, MDA_NULL_PTR, 1, &surface, 1, &curve, ZOX_FALSE, model, &edge) != 0 ||
                    edge == MDA_NULL_PTR)
                    return fail();
                made.push_back(edge);
                edges[static_cast<std::size_t>(j)] = edge;
            }
            db_ptr loop = MDA_NULL_PTR;
            if (gcr_CompEdgeCurve2(0, MDA_NULL_PTR, n, senses.data(), edges.data(), model, &loop) != 0 ||
                loop == MDA_NULL_PTR)
                return fail();
            made.push_back(loop);
            loops[i] = loop;
        }
    } catch (const std::bad_alloc &) {
        return fail();
    }

    // The loop block belongs to the creator from here on (kept or freed by it).
    db_ptr cbs = MDA_NULL_PTR;
    const int status = gcr_CurveBoundedSurf(0, MDA_NULL_PTR, surface, 0, 1, num_loops, loops, model, &cbs);
    loops = nullptr;
    if (status != 0 || cbs == MDA_NULL_PTR)
        return fail();
    made.push_back(cbs);

    const double tol = kModelCurveTolFactor * mda_GetModelParm(mda_CurrentModel, "MODEL_SPACE_PNT_TOL");
    if (gdx_CBSGenerateModelCurves(0, tol, kModelCurveIterations, kModelCurveDegree, cbs) != 0)
        return fail();
    return cbs;
}
