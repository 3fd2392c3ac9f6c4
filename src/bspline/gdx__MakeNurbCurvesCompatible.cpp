// gdx__MakeNurbCurvesCompatible - brings a set of NURB curves to one knot range, one
// degree and one knot vector.
#include <cmath>

#include "bsp_private.h"
#include "gdx_private.h"
#include "mda.h"

namespace {

// The work copies of the curves, freed on every return.
struct WorkSet {
    gdx_nurb_curve **c = nullptr;
    int count = 0;
    ~WorkSet()
    {
        for (int i = 0; i < count; ++i)
            if (c[i] != nullptr)
                mda_FreeMem(0, c[i]);
        std::free(c);
    }
};

template <class T>
std::unique_ptr<T[], bsp__FreeDeleter> HeapArray(std::size_t n)
{
    return std::unique_ptr<T[], bsp__FreeDeleter>(static_cast<T *>(gdx__HeapAlloc(sizeof(T) * (n > 0 ? n : 1))));
}

} // namespace

int gdx__MakeNurbCurvesCompatible(int, int count, gdx_nurb_curve *curves[])
{
    if (count < 1 || curves == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    for (int i = 0; i < count; ++i) {
        const gdx_nurb_curve *c = curves[i];
        if (c == nullptr)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        if (int rc = bsp__CheckKnotVector(c->degree, c->order, c->num_of_knots, c->num_of_ctrl_pts, c->knots,
                                          c->ctrl_pts))
            return rc;
    }
    const double tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);

    // Every step works on copies; the curves change only at the end, when all of them
    // succeeded.
    WorkSet W;
    W.c = static_cast<gdx_nurb_curve **>(gdx__HeapAlloc(sizeof(gdx_nurb_curve *) * static_cast<std::size_t>(count)));
    if (W.c == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (int i = 0; i < count; ++i) {
        W.c[i] = nullptr;
        W.count = i + 1;
        if (int rc = bsp__ScratchCurve(curves[i], &W.c[i]))
            return rc;
    }

    // The merge below walks the interior knots between clamped ends.
    for (int i = 0; i < count; ++i) {
        gdx_nurb_curve *c = W.c[i];
        const int p = c->degree;
        if (c->knots[0] != c->knots[p] || c->knots[c->num_of_ctrl_pts] != c->knots[c->num_of_knots - 1])
            if (int rc = gdx__ClampNurbCurve(0, c))
                return rc;
    }

    // 1. One knot range.
    bool same_range = true;
    for (int i = 1; i < count; ++i)
        same_range = same_range && W.c[i]->knots[0] == W.c[0]->knots[0] &&
                     W.c[i]->knots[W.c[i]->num_of_knots - 1] == W.c[0]->knots[W.c[0]->num_of_knots - 1];
    if (!same_range)
        for (int i = 0; i < count; ++i)
            if (int rc = gdx__ReparmNurbCurveKnots(0, W.c[i], 0.0, 1.0))
                return rc;

    // 2. One degree.
    int d = 0;
    for (int i = 0; i < count; ++i)
        d = std::max(d, W.c[i]->degree);
    for (int i = 0; i < count; ++i)
        while (W.c[i]->degree < d)
            if (int rc = gdx_ElevateNurbCurveDegree(0, W.c[i]))
                return rc;

    // 3. The interior knots of all curves.
    long total = 0;
    for (int i = 0; i < count; ++i)
        total += W.c[i]->num_of_knots - 2 * d - 2;
    if (total > 0) {
        // 4. Merge: the smallest knot at the cursors, every curve's run of knots within
        // KNOT_TOL of it snapped onto it, and the value taken as often as the longest run.
        auto merged = HeapArray<double>(static_cast<std::size_t>(total));
        auto cursor = HeapArray<int>(static_cast<std::size_t>(count));
        auto missing = HeapArray<double>(static_cast<std::size_t>(total));
        if (!merged || !cursor || !missing)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        auto end_of = [&](int i) { return W.c[i]->num_of_knots - d - 1; };
        for (int i = 0; i < count; ++i)
            cursor[i] = d + 1;
        int num_merged = 0;
        for (;;) {
            int holder = -1;
            double c = 0.0;
            for (int i = 0; i < count; ++i)
                if (cursor[i] < end_of(i) && (holder < 0 || W.c[i]->knots[cursor[i]] < c)) {
                    holder = i;
                    c = W.c[i]->knots[cursor[i]];
                }
            if (holder < 0)
                break;
            int longest = 0;
            for (int i = 0; i < count; ++i) {
                double *U = W.c[i]->knots;
                int run = 0;
                while (cursor[i] < end_of(i) && U[cursor[i]] - c <= tol) {
                    U[cursor[i]++] = c;
                    ++run;
                }
                longest = std::max(longest, run);
            }
            for (int k = 0; k < longest && num_merged < total; ++k)
                merged[num_merged++] = c;
        }

        // 5.-6. Each curve gets the merged values it lacks, in one refinement.
        for (int i = 0; i < count; ++i) {
            const double *U = W.c[i]->knots;
            int j = d + 1;
            int num_missing = 0;
            for (int k = 0; k < num_merged; ++k) {
                if (j < end_of(i) && U[j] == merged[k])
                    ++j;
                else
                    missing[num_missing++] = merged[k];
            }
            if (num_missing > 0)
                if (int rc = gdx__NurbCurveRefineKnots(0, W.c[i], missing.get(), tol, num_missing - 1))
                    return rc;
        }
    }

    // 7. Every curve's blocks get their new sizes first, then all take their new shape.
    for (int i = 0; i < count; ++i)
        if (int rc = bsp__ReserveCurveArrays(curves[i], W.c[i]->num_of_knots, W.c[i]->num_of_ctrl_pts))
            return rc;
    for (int i = 0; i < count; ++i)
        bsp__TakeCurveShape(curves[i], W.c[i]);
    return 0;
}
