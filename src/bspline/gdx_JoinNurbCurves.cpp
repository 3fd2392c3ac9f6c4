// gdx_JoinNurbCurves - one NURB curve made of NURB curves placed end to end,
// parametrised over [0, 1].
#include <cmath>

#include "bsp_private.h"
#include "gdx_private.h"
#include "mda.h"

namespace {

// The working pieces and their share array, freed on every return.
struct Pieces {
    gdx_nurb_curve **c = nullptr;
    double *share = nullptr;
    int count = 0;
    ~Pieces()
    {
        for (int i = 0; i < count; ++i)
            if (c[i] != nullptr)
                mda_FreeMem(0, c[i]);
        std::free(c);
        std::free(share);
    }
};

void Cartesian(const gdx_nurb_curve *c, int i, double out[3])
{
    const double *q = c->ctrl_pts + 4 * i;
    for (int k = 0; k < 3; ++k)
        out[k] = q[k] / q[3];
}

} // namespace

int gdx_JoinNurbCurves(int flags, int model, int count, gdx_nurb_curve *const curves[], double tol, void *out)
{
    if (count < 1)
        return mpm_IssueMessage(0, GDX_NOCOMPOSITE, MPM_ERROR);
    if (curves == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    for (int i = 0; i < count; ++i)
        if (int rc = bsp__CheckCurve(curves[i]))
            return rc;

    Pieces pieces;
    pieces.c = static_cast<gdx_nurb_curve **>(gdx__HeapAlloc(sizeof(gdx_nurb_curve *) * static_cast<std::size_t>(count)));
    if (pieces.c == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    pieces.share = bsp__AllocDoubles(static_cast<std::size_t>(count) + 1);
    if (pieces.share == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);

    // Each curve over its range: the sub-curve when the range lies inside the knots,
    // otherwise a copy.
    for (int i = 0; i < count; ++i) {
        const gdx_nurb_curve *c = curves[i];
        pieces.c[i] = nullptr;
        pieces.count = i + 1;
        int rc;
        if (c->knots[0] != c->bounds[0] || c->knots[c->num_of_knots - 1] != c->bounds[1])
            rc = gdx_ExtractNurbSubCurve(0, model, c, c->bounds[0], c->bounds[1], tol, &pieces.c[i]);
        else
            rc = gdx__CopyNurbCurveRecord(0, model, c, &pieces.c[i]);
        if (rc == 0 && !bsp__IsClamped(pieces.c[i]->knots, pieces.c[i]->num_of_knots, pieces.c[i]->degree))
            rc = gdx__ClampNurbCurve(0, pieces.c[i]);
        if (rc != 0)
            return rc;
    }
    auto used = [&](int i) { return pieces.c[i]->num_of_ctrl_pts >= 2; };

    // Consecutive intervals of [0, 1], each piece's share its knot length; the last ends
    // at 1 exactly, and each interval starts where the one before ended.
    double total = 0.0;
    for (int i = 0; i < count; ++i)
        if (used(i))
            total += pieces.c[i]->knots[pieces.c[i]->num_of_knots - 1] - pieces.c[i]->knots[0];
    if (!(total > 0.0))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    int last_used = -1;
    for (int i = 0; i < count; ++i)
        if (used(i))
            last_used = i;
    double s = 0.0;
    for (int i = 0; i < count; ++i) {
        if (!used(i))
            continue;
        const gdx_nurb_curve *c = pieces.c[i];
        const double next = i == last_used ? 1.0 : s + (c->knots[c->num_of_knots - 1] - c->knots[0]) / total;
        if (int rc = gdx__ReparmNurbCurveKnots(0, pieces.c[i], s, next))
            return rc;
        s = next;
    }

    // One degree, the highest.
    int d = 0;
    for (int i = 0; i < count; ++i)
        if (used(i))
            d = std::max(d, pieces.c[i]->degree);
    bool rational = false, xy_planar = true;
    for (int i = 0; i < count; ++i) {
        if (!used(i))
            continue;
        while (pieces.c[i]->degree < d)
            if (int rc = gdx_ElevateNurbCurveDegree(0, pieces.c[i]))
                return rc;
        rational = rational || pieces.c[i]->rational;
        xy_planar = xy_planar && pieces.c[i]->xy_planar;
    }

    // The pieces must meet: each one starts where the one before ends, within tol.
    int prev = -1;
    for (int i = 0; i < count; ++i) {
        if (!used(i))
            continue;
        if (prev >= 0) {
            double e[3], b[3];
            Cartesian(pieces.c[prev], pieces.c[prev]->num_of_ctrl_pts - 1, e);
            Cartesian(pieces.c[i], 0, b);
            const double gap = std::sqrt((e[0] - b[0]) * (e[0] - b[0]) + (e[1] - b[1]) * (e[1] - b[1]) +
                                         (e[2] - b[2]) * (e[2] - b[2]));
            if (!(gap <= tol))
                return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        }
        prev = i;
    }

    int num_pts = 1;
    for (int i = 0; i < count; ++i)
        if (used(i))
            num_pts += pieces.c[i]->num_of_ctrl_pts - 1;
    const int num_knots = num_pts + d + 1;
    gdx_nurb_curve *R = nullptr;
    if (int rc = bsp__NewCurve(model, d, num_knots, num_pts, &R))
        return rc;
    auto fail = [&](int rc) {
        mda_FreeMem(0, R);
        return rc;
    };
    mda_SetOrigPtr(1, R, curves[0]->header.origin);

    // The points, piece by piece. A later piece is scaled by w_prev / its first weight
    // (the same curve) so that its first weight is that of the point already written,
    // which then moves to the mid-point of the two ends.
    double *Q = R->ctrl_pts;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        if (!used(i))
            continue;
        const gdx_nurb_curve *c = pieces.c[i];
        const double *P = c->ctrl_pts;
        if (written == 0) {
            std::memcpy(Q, P, sizeof(double) * 4 * static_cast<std::size_t>(c->num_of_ctrl_pts));
            written = c->num_of_ctrl_pts;
            continue;
        }
        double *last = Q + 4 * (written - 1);
        const double w_prev = last[3];
        const double first_w = c->rational ? P[3] : 1.0;
        const double f = rational ? w_prev / first_w : 1.0;
        for (int k = 0; k < 3; ++k)
            last[k] = (last[k] + f * P[k]) / 2.0;
        for (int j = 1; j < c->num_of_ctrl_pts; ++j)
            for (int k = 0; k < 4; ++k)
                Q[4 * written + 4 * (j - 1) + k] = f * P[4 * j + k];
        written += c->num_of_ctrl_pts - 1;
    }

    // The knots: 0, each piece's knots 1 ... K - d - 2, d + 1 ones: every joint a knot of
    // multiplicity d.
    double *V = R->knots;
    int k = 0;
    V[k++] = 0.0;
    for (int i = 0; i < count; ++i) {
        if (!used(i))
            continue;
        const gdx_nurb_curve *c = pieces.c[i];
        for (int j = 1; j <= c->num_of_knots - d - 2; ++j)
            V[k++] = c->knots[j];
    }
    for (int j = 0; j <= d; ++j)
        V[k++] = 1.0;

    R->type = GDX_NURB_JOINED;
    R->rational = rational ? 1 : 0;
    R->periodic = 0;
    R->bounds[0] = 0.0;
    R->bounds[1] = 1.0;
    if (xy_planar) {
        R->xy_planar = 1;
        R->planar = 1;
        R->plane_normal[0] = R->plane_normal[1] = 0.0;
        R->plane_normal[2] = 1.0;
    } else if (int rc = gdx__SetNurbCurvePlanar(0, R, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL))) {
        return fail(rc);
    }
    if (int rc = gdx__SetNurbCurveClosed(0, R, tol))
        return fail(rc);
    return bsp__HandBack(flags, R, out);
}
