// gdx__ProjectCurveViaLinApprox - one piecewise-linear interval of a curve projected onto a surface through the vertices of its linear approximation.
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "gcv.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// A stored sub-curve, deleted on every path.
struct TempCurve {
    // Stays null when the interval covers the whole curve. The caller's own curve is then
    // projected, and the destructor must not delete it.
    db_ptr handle = MDA_NULL_PTR;
    ~TempCurve()
    {
        if (handle != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, handle);
    }
};

// Gives back what mpm_IssueMessage returns, so that a failed allocation can be returned as a
// status in one step.
int no_memory() { return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL); }

// The vertices of the curve's approximation within MODEL_SPACE_PNT_TOL, in a workspace of
// their own popped before return.
int approx_points(db_ptr curve, std::vector<double> &out)
{
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    if (int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 500, 300, 0, &desc))
        return status;
    // Declared only once the workspace exists, so the failure return above pops nothing.
    gdx__ApproxWorkspaceGuard guard; // pops the new workspace (and any left above it)
    // The settings must precede the approximation that uses them. The first nonzero status skips
    // the remaining steps and is returned.
    int status = gdx_SetApproxAuxFlag(0);
    if (status == 0)
        status = gdx_SetApproxMethod(GDX_TOLERANCE);
    if (status == 0)
        status = gdx_SetApproxTolerance(gdx_Tolerances->MODEL_SPACE_PNT_TOL);
    if (status == 0)
        status = gdx__ApproxCurveEntity(0, curve);
    if (status != 0)
        return status;
    // Count and points are read while the nested workspace is still on top of the stack; the guard
    // pops it on return.
    const int n = gdx_ApproxWorkspaceStack->num_points;
    // Three doubles for each point. A count of zero or less leaves out empty, which run treats as
    // nothing to project.
    out.assign(3 * static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
    if (n > 0)
        gdx__CopyApproxPoints(0, reinterpret_cast<double(*)[3]>(out.data()));
    return 0;
}

// Projects the interval in stages: sub-curve, vertices, start uv, remaining uv, pole breaks,
// nodes, seam split. carried is read when t0 lies inside the curve and rewritten only when the
// list ends up with a node. max_dev is only ever raised.
int run(int flags, int model, db_ptr curve, db_ptr surface, double t0, double t1, gdx__UVPolyList &list, double *max_dev,
        gdx_rect_mesh **cache, double carried[2])
{
    const int pflags = flags & GDX_PROJ_OPEN;
    gdx__ProjPieceFrame f;
    if (int status = gdx__GetProjPieceFrame(pflags, surface, &f))
        return status;
    // Ordered u low, u high, v low, v high, so direction d has its bounds at R[2 * d] and R[2 * d
    // + 1].
    const double *R = f.range;
    gdx_CurveRange cr;
    if (int status = gdx_GetCurveRange(0, curve, cr))
        return status;
    // Both true means that the curve can be used as it is. at_start also decides below whether the
    // first uv is projected or carried.
    const bool at_start = t0 <= cr[0], at_end = t1 >= cr[1];

    // The interval as a curve of its own.
    TempCurve sub;
    db_ptr piece = curve;
    if (!at_start || !at_end) {
        if (int status = gdx_ExtractSubCurve(GDX_CONV_STORE, curve, model, t0, t1,
                                             gdx_Tolerances->MODEL_SPACE_PNT_TOL, &sub.handle))
            return status;
        piece = sub.handle;
    }
    std::vector<double> pts;
    if (int status = approx_points(piece, pts))
        return status;
    int n = static_cast<int>(pts.size() / 3);
    // One vertex gives no chord to follow. The result is success with no nodes, and max_dev and
    // carried stay as they were.
    if (n < 2)
        return 0;
    const auto *P = reinterpret_cast<double(*)[3]>(pts.data());

    // Five entries more than there are vertices, as many as breaks can hold, because n goes by
    // address to the helpers that work on these buffers.
    std::vector<double> uvbuf(2 * static_cast<std::size_t>(n + 5), 0.0);
    std::vector<int> index(n + 5, 0);
    auto *uv = reinterpret_cast<double(*)[2]>(uvbuf.data());

    // The first vertex: the carried uv inside the curve, else projected.
    double point[3] = {P[0][0], P[0][1], P[0][2]}, foot[3], max2;
    if (!at_start) {
        // Starting exactly at the carried uv joins this interval to the one before. The point is
        // only evaluated, and max2 begins at the deviation reached so far.
        uv[0][0] = carried[0], uv[0][1] = carried[1];
        if (int status = gdx_EvalSurfPoint(0, surface, uv[0][0], uv[0][1], foot))
            return status;
        max2 = *max_dev * *max_dev;
    } else {
        // One unit below both lower bounds, so the initial guess lies outside the range: 0 to 1
        // gives -1.
        double u = R[0] - 1.0, v = R[2] - 1.0;
        const int status = gdx__ProjectPointSurfaceDb(pflags | GDX_PROJ_SEARCH, model, surface, cache, point,
                                                      R[0] - 1.0, R[2] - 1.0, 15, foot, &u, &v);
        // A search that did not converge is tolerated. Its u, v and foot are used, and the
        // distance to the foot goes into max2.
        if (status != 0 && status != static_cast<int>(GDX_NOCONVERGE))
            return status;
        uv[0][0] = u, uv[0][1] = v;
        max2 = mth_DistanceSq(3, point, foot);
    }

    // The side it starts on (exact comparisons), resolved by the first chord.
    int side = 0, start_pole = 0;
    // Only side != 0 matters further down, so it makes no difference which side a corner point
    // ends up with.
    if (f.has_pole || f.closed[0] || f.closed[1]) {
        if (uv[0][0] == R[0] && (f.poles.side[GDX_POLE_U_MIN] || f.closed[0]))
            side = 4;
        if (uv[0][0] == R[1] && (f.poles.side[GDX_POLE_U_MAX] || f.closed[0]))
            side = 2;
        if (uv[0][1] == R[2] && (f.poles.side[GDX_POLE_V_MIN] || f.closed[1]))
            side = 1;
        if (uv[0][1] == R[3] && (f.poles.side[GDX_POLE_V_MAX] || f.closed[1]))
            side = 3;
    }
    if (side != 0) {
        const double chord[3] = {P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};
        if (int status = gdx__ResolveParmAtSeamPole(pflags, surface, &uv[0][0], &uv[0][1], chord, uv[0][0],
                                                    uv[0][1], &f.poles))
            return status;
        // Tested again from the resolved uv, which may have moved off the side found above.
        if (f.poles.side[GDX_POLE_V_MIN] == 1 && uv[0][1] == R[2])
            start_pole = 1;
        if (f.poles.side[GDX_POLE_U_MAX] == 1 && uv[0][0] == R[1])
            start_pole = 2;
        if (f.poles.side[GDX_POLE_V_MAX] == 1 && uv[0][1] == R[3])
            start_pole = 3;
        if (f.poles.side[GDX_POLE_U_MIN] == 1 && uv[0][0] == R[0])
            start_pole = 4;
    }

    // n is passed by address, so the code after this call works with the count left in n and not
    // with pts.size().
    if (int status =
            gdx__ProjectPointsToSurface(pflags, model, surface, piece, &n, uv, point, foot, index.data(), P, &max2,
                                        cache))
        return status;

    std::vector<int> ends;
    if (f.has_pole) {
        // Each break is the inclusive last index of a piece: breaks 3 and 7 give the pieces 0 to 3
        // and 4 to 7.
        int bc = 0, breaks[5] = {0, 0, 0, 0, 0};
        if (int status = gdx__FixParmPntsSeamPole(pflags, model, surface, 0, &n, uv, index.data(),
                                                  reinterpret_cast<double(*)[3]>(pts.data()), &f.poles,
                                                  start_pole != 0, f.seam_tol, &bc, breaks, cache))
            return status;
        ends.assign(breaks, breaks + bc);
    } else {
        ends.push_back(n - 1);
    }

    // Each piece: two points when straight in uv, else all its points.
    double tu = 10.0 * f.near[0], tv = 10.0 * f.near[1];
    std::vector<double> work(2 * static_cast<std::size_t>(n + 5));
    auto *w = reinterpret_cast<double(*)[2]>(work.data());
    int a = 0;
    for (int b : ends) {
        const int m = b - a + 1;
        if (m >= 2) {
            int jumps[2];
            gdx__UnwrapProjPiece(f, m, uv + a, w, jumps);
            const bool straight = gdx__IsStraightProjPiece(f, m, w, jumps, &tu, &tv) != 0;
            const int count = straight ? 2 : m;
            gdx_UVPolyNode *node = gdx__NewUVPolyNode(count, 0);
            if (node == nullptr)
                return no_memory();
            // A straight piece takes its ends from the unwrapped copy w, so that the two points
            // span the real course across a seam. A polyline keeps the uv values as projected.
            if (straight) {
                node->uv[0] = w[0][0], node->uv[1] = w[0][1];
                node->uv[2] = w[m - 1][0], node->uv[3] = w[m - 1][1];
            } else {
                for (int k = 0; k < m; ++k)
                    node->uv[2 * k] = uv[a + k][0], node->uv[2 * k + 1] = uv[a + k][1];
            }
            list.Append(node);
        }
        a = b + 1;
    }
    // Only pieces of one point were found. The deviation still counts, but there is no end point
    // to carry, and the code below needs a head.
    if (list.head == nullptr) {
        if (max2 > *max_dev * *max_dev)
            *max_dev = std::sqrt(max2);
        return 0;
    }

    // Head and tail go by address because a split can add nodes, and the carried uv is read from
    // the tail.
    if (f.closed[0] || f.closed[1])
        if (int status = gdx__SplitParmPolysAtSeam(0, surface, &list.head, &list.tail, tu, tv, &f.poles))
            return status;
    if (max2 > *max_dev * *max_dev)
        *max_dev = std::sqrt(max2);

    // A run of three or more points along a seam, among other runs, keeps its two ends.
    if ((f.closed[0] || f.closed[1]) && list.head->next != nullptr) {
        for (gdx_UVPolyNode *node = list.head; node != nullptr; node = node->next) {
            if (node->count < 3)
                continue;
            for (int d = 0; d < 2; ++d) {
                // With u closed on 0 to 1, the points (0, 0.1), (0, 0.5), (0, 0.9) become (0,
                // 0.1), (0, 0.9).
                const double first = node->uv[d];
                if (!f.closed[d] || (first != R[2 * d] && first != R[2 * d + 1]))
                    continue;
                bool along = true;
                for (int k = 1; k < node->count && along; ++k)
                    along = node->uv[2 * k + d] == first;
                if (along) {
                    // The last point moves into the second place and count drops to 2; the node
                    // keeps its storage.
                    node->uv[2] = node->uv[2 * (node->count - 1)];
                    node->uv[3] = node->uv[2 * (node->count - 1) + 1];
                    node->count = 2;
                    break;
                }
            }
        }
    }
    // Taken after the splits, so the next interval starts on the side of the seam that this one
    // reached.
    const double *last = list.tail->uv + 2 * (list.tail->count - 1);
    carried[0] = last[0], carried[1] = last[1];
    return 0;
}

} // namespace

// *head is null unless the status is 0, and may be null then too. A failed vector allocation is
// turned into a status here, so no bad_alloc leaves the function.
int gdx__ProjectCurveViaLinApprox(int flags, int model, db_ptr curve, db_ptr surface, double t0, double t1,
                                  gdx_UVPolyNode **head, double *max_dev, gdx_rect_mesh **cache,
                                  double carried_uv[2])
{
    *head = nullptr;
    gdx__UVPolyList list;
    int status = 0;
    try {
        status = run(flags, model, curve, surface, t0, t1, list, max_dev, cache, carried_uv);
    } catch (const std::bad_alloc &) {
        status = no_memory();
    }
    if (status == 0) {
        *head = list.head;
        // The list lets go of the nodes, which leaves the caller as their one holder.
        list.head = list.tail = nullptr;
    }
    return status;
}
