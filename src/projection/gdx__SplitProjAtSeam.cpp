// gdx__SplitProjAtSeam - the runs of a projected curve split where they cross the seam of a closed direction.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gcv.h"
#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// Cuts projected curve runs where they meet a seam of a closed surface, keeping uv, curve
// parameter and model point of each cut together. The entry function gathers the shared data in
// one Split and walks the node list: two-point runs go to gdx__SplitStraightRun with a callback
// for t and xyz, longer ones to ScanRun. ScanRun looks for points on a bound and for jumps, lets
// FindCrossing locate a jump's crossing, and has the resolver choose the range end for each side
// of the cut. New nodes are linked behind the one cut.
struct Split {
    int model;
    db_ptr surface, curve;
    double t_start, t_end, tol;
    gdx__SeamFrame f;
    gdx_PoleRecord *poles;
    gdx_UVPolyNode **tail;
};

void Copy3(double out[3], const double in[3]) { std::memcpy(out, in, 3 * sizeof(double)); }

int Tangent(const Split &sp, double t, int flags, double tangent[3])
{
    // The caller's flags pick the evaluation: ScanRun passes GDX_LEFT_U for the tangent at an
    // arriving sample and 0 for a departing one.
    double D[2][3];
    if (int status = gdx_EvalCurveDerivs(flags, sp.curve, t, 1, D))
        return status;
    Copy3(tangent, D[1]);
    return 0;
}

// The curve parameter of the model point P, from the start t0 (the projection's best point
// when it does not converge; t0 when it fails otherwise).
double CurveParmAt(const Split &sp, const double P[3], double t0)
{
    if (!std::isfinite(t0))
        t0 = 0.5 * (sp.t_start + sp.t_end);
    double foot[3], t = t0;
    const int status = gdx_ProjectPointCurve(0, sp.curve, P, t0, 15, foot, &t);
    return (status == 0 || status == GDX_NOCONVERGE) && std::isfinite(t) ? t : t0;
}

void InsertAfter(const Split &sp, gdx_UVPolyNode *node, gdx_UVPolyNode *added)
{
    added->next = node->next;
    node->next = added;
    if (*sp.tail == node)
        *sp.tail = added;
}

// The crossing of the step from point i - 1 to point i with the seam of direction d
// (the seam taken at its low bound): curve parameter, the other parameter and the model
// point; also_jumps: the step jumps the other closed seam as well.
int FindCrossing(const Split &sp, const gdx_UVPolyNode *node, int i, int d, bool also_jumps, double *t_out,
                 double *other_out, double P[3])
{
    const int o = 1 - d;
    const double *a = node->uv + 2 * (i - 1), *b = node->uv + 2 * i;
    const double ta = node->t[i - 1], tb = node->t[i];
    const int type = gdx_TypeCode(mda_GetEntityTF(sp.surface));
    // Iso curves are taken from the surfaces whose seam curves can be extracted; the
    // others, and unbounded ranges, go by interpolation.
    const bool iso_ok = std::fabs(sp.f.lo[o]) < FLT_MAX && std::fabs(sp.f.hi[o]) < FLT_MAX &&
                        (type == GDX_NURB_SURF || type == GDX_PLANE ||
                         (d == 0 && (type == GDX_RULED_SURF || type == GDX_EXT_SURF || type == GDX_CYLINDER ||
                                     type == GDX_CONE)));
    // The iso curve at the low bound is the seam itself, so a closest-point search between the two
    // curves gives the crossing without relying on interpolation.
    if (iso_ok) {
        db_ptr iso = MDA_NULL_PTR;
        if (int status = gdx_ExtractSubIsoCurve(d == 0 ? (GDX_CONV_ISO_ALONG_V | GDX_CONV_STORE) : GDX_CONV_STORE,
                                                sp.surface, sp.model, sp.f.lo[d], sp.f.lo[o], sp.f.hi[o], sp.tol, 10, &iso))
            return status;
        gdx_CurveRange ir;
        int status = gdx_GetCurveRange(0, iso, ir);
        bool found = false;
        if (status == 0) {
            const double ranges[4] = {std::min(sp.t_start, sp.t_end), std::max(sp.t_start, sp.t_end), ir[0], ir[1]};
            const double t_lo = std::min(ta, tb), t_hi = std::max(ta, tb);
            // Starts at the beginning, middle and end of the step; the first one that succeeds is
            // used.
            for (double f : {0.0, 0.5, 1.0}) {
                const double t0 = ta + f * (tb - ta);
                // Interpolating across a second jump would sweep the wrong way round the surface,
                // so that case starts from the low bound.
                const double w = also_jumps ? sp.f.lo[o] : a[o] + f * (b[o] - a[o]);
                const double x = (w - sp.f.lo[o]) / (sp.f.hi[o] - sp.f.lo[o]);
                // Maps w linearly onto the iso curve's range: with bounds 0 and 10 and an iso
                // range of 0 to 1, w = 4 starts at 0.4.
                const double s0 = x <= 0.0 ? ir[0] : x >= 1.0 ? ir[1] : ir[0] + x * (ir[1] - ir[0]);
                double tc = t0, sc = s0, pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
                const int conv = gdx__CurveCurveClosestPnts(0, sp.curve, iso, t0, s0, ranges, 17, 5e-05,
                                                            gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &tc, &sc,
                                                            pa, pb);
                // A hit outside the two samples belongs to another part of the curve and is
                // rejected.
                if (conv > 0 && tc >= t_lo && tc <= t_hi) {
                    const double y = ir[1] != ir[0] ? (sc - ir[0]) / (ir[1] - ir[0]) : 0.0;
                    *t_out = tc;
                    *other_out = std::clamp(sp.f.lo[o] + y * (sp.f.hi[o] - sp.f.lo[o]), sp.f.lo[o], sp.f.hi[o]);
                    Copy3(P, pa);
                    found = true;
                    break;
                }
            }
        }
        // The iso curve was stored only for this search, so it is deleted before a failed range
        // query is reported or a crossing is returned.
        const int deleted = gdx_DeleteEntityTree(0, iso);
        if (status)
            return status;
        if (deleted)
            return deleted;
        if (found)
            return 0;
    }
    // Interpolation across the seam (the far point unwrapped by one period), the seam
    // point projected onto the curve.
    const double bd = b[d] + (b[d] < a[d] ? sp.f.period[d] : -sp.f.period[d]);
    // With a low bound of 0 and a period of 1, a at 0.9 and b at 0.2 give bd = 1.2 and f = 0.1 /
    // 0.3, one third of the step. In the opposite direction, 0.2 to 0.9, bd is -0.1 and f is two
    // thirds.
    const double f = bd != a[d] ? std::clamp((sp.f.lo[d] + (b[d] < a[d] ? sp.f.period[d] : 0.0) - a[d]) / (bd - a[d]), 0.0,
                                             1.0)
                                : 0.5;
    double other = a[o] + f * (b[o] - a[o]);
    // If the other direction jumps too, its interpolated value means nothing and the low bound is
    // used, matching the corner that ScanRun builds.
    if (sp.f.closed[o] && std::fabs(b[o] - a[o]) >= 0.4 * sp.f.period[o])
        other = sp.f.lo[o];
    other = std::clamp(other, sp.f.lo[o], sp.f.hi[o]);
    double S[3];
    if (int status = d == 0 ? gdx_EvalSurfPoint(0, sp.surface, sp.f.lo[0], other, S)
                            : gdx_EvalSurfPoint(0, sp.surface, other, sp.f.lo[1], S))
        return status;
    double tc = 0.5 * (ta + tb);
    // The foot on the curve, not the surface point S, becomes P; a projection that does not
    // converge still supplies its best one.
    const int status = gdx_ProjectPointCurve(0, sp.curve, S, tc, 15, P, &tc);
    if (status != 0 && status != GDX_NOCONVERGE)
        return status;
    *t_out = tc;
    *other_out = other;
    return 0;
}

// Resolves uv to the seam end the curve runs into (0x10: arrives at) with the point
// itself as reference.
int Resolve(const Split &sp, int flags, double uv[2], const double tangent[3])
{
    // The crossings passed in lie on a low bound, so a tangent along the seam leaves them there.
    return gdx__ResolveParmAtSeamPole(flags, sp.surface, &uv[0], &uv[1], tangent, uv[0], uv[1], sp.poles);
}

int NewTail(const Split &sp, gdx_UVPolyNode *node, int i, gdx_UVPolyNode **added, int extra)
{
    // A node of the points i .. n - 1 of node, preceded by extra empty points.
    const int m = node->count - i + extra;
    // node itself is not shortened here: callers lower its count and fill the extra points after
    // the copy.
    gdx_UVPolyNode *n = gdx__NewUVPolyNode(m, 1);
    if (n == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    const int k = node->count - i;
    std::memcpy(n->uv + 2 * extra, node->uv + 2 * i, 2 * k * sizeof(double));
    std::memcpy(n->t + extra, node->t + i, k * sizeof(double));
    std::memcpy(n->xyz + 3 * extra, node->xyz + 3 * i, 3 * k * sizeof(double));
    InsertAfter(sp, node, n);
    *added = n;
    return 0;
}

// The sampled run node from point 1 on, and the runs split off it.
int ScanRun(const Split &sp, gdx_UVPolyNode *node, double seam_tol, int *events, int limit,
            gdx_UVPolyNode **last)
{
    auto overflow = [&]() { return *events > limit ? mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR) : 0; };
    // Point 0 has no predecessor, so the scan starts at 1, also after each restart on a split-off
    // node.
    int i = 1;
    while (i < node->count) {
        const int n = node->count;
        double *p = node->uv + 2 * i;
        const bool on_bound = (sp.f.closed[0] && (p[0] == sp.f.lo[0] || p[0] == sp.f.hi[0])) ||
                              (sp.f.closed[1] && (p[1] == sp.f.lo[1] || p[1] == sp.f.hi[1]));
        if (on_bound) {
            ++*events;
            if (int status = overflow())
                return status;
            double tangent[3];
            if (int status = Tangent(sp, node->t[i], GDX_LEFT_U, tangent))
                return status;
            const double *q = p - 2;
            if (int status = gdx__ResolveParmAtSeamPole(0x10, sp.surface, &p[0], &p[1], tangent, q[0], q[1], sp.poles))
                return status;
            if (i == n - 1)
                break;
            gdx_UVPolyNode *added = nullptr;
            // The shared point is copied with its t and xyz, then resolved afresh as the start of
            // added with the following point as reference. Only the uv of the two copies can
            // differ.
            if (int status = NewTail(sp, node, i, &added, 0))
                return status;
            node->count = i + 1;
            if (int status = Tangent(sp, added->t[0], 0, tangent))
                return status;
            if (int status = gdx__ResolveParmAtSeamPole(0, sp.surface, &added->uv[0], &added->uv[1], tangent,
                                                        added->uv[2], added->uv[3], sp.poles))
                return status;
            node = added;
            i = 1;
            continue;
        }
        const double *q = p - 2;
        // A step of 0.4 of the period or more is taken as a wrap: with period 1, 0.9 to 0.2 jumps
        // and 0.4 to 0.6 does not.
        const bool jump_u = sp.f.closed[0] && std::fabs(q[0] - p[0]) >= 0.4 * sp.f.period[0];
        const bool jump_v = sp.f.closed[1] && std::fabs(q[1] - p[1]) >= 0.4 * sp.f.period[1];
        if (!jump_u && !jump_v) {
            ++i;
            continue;
        }
        double c[2], tc = 0.0, P[3];
        double tu = 0.0, vu = 0.0, Pu[3], tv = 0.0, uv_ = 0.0, Pv[3];
        if (jump_u)
            if (int status = FindCrossing(sp, node, i, 0, jump_v, &tu, &vu, Pu))
                return status;
        if (jump_v)
            if (int status = FindCrossing(sp, node, i, 1, jump_u, &tv, &uv_, Pv))
                return status;
        if (jump_u && jump_v) {
            // The two searches return separate points, so the corner of both seams is evaluated as
            // one common point, with the mean of their parameters.
            c[0] = sp.f.lo[0], c[1] = sp.f.lo[1], tc = 0.5 * (tu + tv);
            if (int status = gdx_EvalSurfPoint(0, sp.surface, c[0], c[1], P))
                return status;
        } else if (jump_u) {
            c[0] = sp.f.lo[0], c[1] = vu, tc = tu;
            Copy3(P, Pu);
        } else {
            c[0] = uv_, c[1] = sp.f.lo[1], tc = tv;
            Copy3(P, Pv);
        }
        double tangent[3];
        if (int status = Tangent(sp, tc, 0, tangent))
            return status;
        double end[2] = {c[0], c[1]};
        if (int status = Resolve(sp, 0x10, end, tangent))
            return status;
        // The crossing falls on the run's first point, where a cut would leave a piece of almost
        // no length, so the step stays whole and no event is counted.
        if (i == 1 && std::hypot(end[0] - node->uv[0], end[1] - node->uv[1]) <= seam_tol) {
            ++i;
            continue;
        }
        ++*events;
        if (int status = overflow())
            return status;
        double start[2] = {c[0], c[1]};
        if (int status = Resolve(sp, 0, start, tangent))
            return status;
        gdx_UVPolyNode *added = nullptr;
        // Copies point i before it is overwritten below; one extra place in front takes the
        // crossing.
        if (int status = NewTail(sp, node, i, &added, 1))
            return status;
        added->uv[0] = start[0], added->uv[1] = start[1];
        added->t[0] = tc;
        Copy3(added->xyz, P);
        node->count = i + 1;
        p[0] = end[0], p[1] = end[1];
        // Both runs now meet at the same parameter and model point and differ at most in uv.
        node->t[i] = tc;
        Copy3(node->xyz + 3 * i, P);
        node = added;
        i = 1;
    }
    *last = node;
    return 0;
}

} // namespace

int gdx__SplitProjAtSeam(int /*flags*/, int model, db_ptr surface, db_ptr curve, double t_start, double t_end,
                         gdx_UVPolyNode **head, gdx_UVPolyNode **tail, double u_jump, double v_jump, double seam_tol,
                         gdx_PoleRecord *poles, double tol)
{
    gdx_UVPolyNode *h = *head, *tl = *tail;
    // head and tail are written back on every exit.
    struct WriteBack {
        gdx_UVPolyNode **head, **tail, **h, **t;
        ~WriteBack() { *head = *h, *tail = *t; }
    } write_back{head, tail, &h, &tl};
    gdx__SeamFrame frame;
    if (int status = gdx__GetSeamFrame(surface, u_jump, v_jump, &frame))
        return status;
    // sp.tail and write_back both refer to tl, so a node added behind the last one reaches the
    // caller's tail.
    Split sp{model, surface, curve, t_start, t_end, tol, frame, poles, &tl};
    int points = 0;
    for (const gdx_UVPolyNode *n = h; n != nullptr; n = n->next)
        points += n->count;
    int events = 0;
    for (gdx_UVPolyNode *node = h; node != nullptr;) {
        gdx_UVPolyNode *last = node;
        int status = 0;
        if (node->count == 2)
            status = gdx__SplitStraightRun(frame, node, &tl, &events, &last,
                                           [&](const double c[2], double s, gdx_UVPolyNode *cur, gdx_UVPolyNode *added) {
                                               double P[3];
                                               if (int st = gdx_EvalSurfPoint(0, surface, c[0], c[1], P))
                                                   return st;
                                               // The start guess is linear: t from 2 to 6 with s =
                                               // 0.25 starts at 3.
                                               const double tc =
                                                   CurveParmAt(sp, P, cur->t[0] + s * (cur->t[1] - cur->t[0]));
                                               // added takes over cur's old end first, because the
                                               // crossing then replaces it in cur.
                                               added->t[0] = tc;
                                               added->t[1] = cur->t[1];
                                               Copy3(added->xyz, P);
                                               Copy3(added->xyz + 3, cur->xyz + 3);
                                               cur->t[1] = tc;
                                               Copy3(cur->xyz + 3, P);
                                               return 0;
                                           });
        else
            status = ScanRun(sp, node, seam_tol, &events, points, &last);
        if (status)
            return status;
        node = last->next;
    }
    return 0;
}
