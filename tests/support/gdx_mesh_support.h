// gdx_mesh_support.h - helpers for tests of surface meshes: a fixture with a model and a
// workspace, the mesh-layout check (rows as chains, one pair per point joining
// neighbouring rows, one strip per row after the first) and the distances between a mesh
// and its exact surface, from dense samples of the surface.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

#include "eam.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_surf_support.h"

namespace gdx_mesh_test {

using gdx_curve_test::Vec3;

// The shape a mesh added to the workspace: rows (chains) of per_row points each.
struct MeshShape {
    int rows = 0;
    int per_row = 0;
};

// What the workspace held before the mesh was written.
struct Mark {
    int points, chains, pairs, strips;
};

inline Mark MarkOf(const gdx_ApproxWorkspace *ws) { return {ws->num_points, ws->num_chains, ws->num_pairs, ws->num_strips}; }

// Checks the mesh layout behind the mark and returns its shape: every added chain has the
// same length; strip s holds the pairs {start(s) + j, start(s + 1) + j}; every index lies
// below num_points.
inline MeshShape CheckLayout(const gdx_ApproxWorkspace *ws, const Mark &m)
{
    MeshShape shape;
    shape.rows = ws->num_chains - m.chains;
    EXPECT_GE(shape.rows, 1);
    if (shape.rows < 1)
        return shape;
    const int first_end = ws->chain_ends[m.chains];
    shape.per_row = first_end - m.points;
    EXPECT_GE(shape.per_row, 1);
    for (int r = 0; r < shape.rows; ++r) {
        const int start = r == 0 ? m.points : ws->chain_ends[m.chains + r - 1];
        EXPECT_EQ(ws->chain_ends[m.chains + r] - start, shape.per_row) << "row " << r;
    }
    EXPECT_EQ(ws->chain_ends[ws->num_chains - 1], ws->num_points);
    EXPECT_EQ(ws->num_strips - m.strips, shape.rows - 1);
    EXPECT_EQ(ws->num_pairs - m.pairs, (shape.rows - 1) * shape.per_row);
    for (int s = 0; s + 1 < shape.rows; ++s) {
        EXPECT_EQ(ws->strip_ends[m.strips + s], m.pairs + (s + 1) * shape.per_row) << "strip " << s;
        for (int j = 0; j < shape.per_row; ++j) {
            const gdx_ApproxIndexPair &p = ws->pairs[m.pairs + s * shape.per_row + j];
            EXPECT_EQ(p.first, m.points + s * shape.per_row + j);
            EXPECT_EQ(p.second, m.points + (s + 1) * shape.per_row + j);
            EXPECT_LT(p.second, ws->num_points);
        }
    }
    return shape;
}

inline double Dist(const Vec3 &a, const double *b)
{
    return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]));
}
inline double Dist(const Vec3 &a, const Vec3 &b)
{
    const double c[3] = {b.x, b.y, b.z};
    return Dist(a, c);
}

// The exact surface at normalised parameters.
using Surface = std::function<Vec3(double u, double v)>;

struct V3 {
    double x, y, z;
};
inline V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 Of(const double *p) { return {p[0], p[1], p[2]}; }
inline V3 Of(const Vec3 &p) { return {p.x, p.y, p.z}; }
inline double Norm(V3 a) { return std::sqrt(Dot(a, a)); }

// The distance of x from the segment ab.
inline double SegmentDistance(V3 x, V3 a, V3 b)
{
    const V3 d = Sub(b, a);
    const double dd = Dot(d, d);
    double t = dd > 0 ? Dot(Sub(x, a), d) / dd : 0.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return Norm(Sub(x, {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z}));
}
// The distance of x from the triangle abc.
inline double TriangleDistance(V3 x, V3 a, V3 b, V3 c)
{
    const V3 n = Cross(Sub(b, a), Sub(c, a));
    const double nn = Dot(n, n);
    if (nn > 0) {
        const double h = Dot(Sub(x, a), n) / nn;
        const V3 f = {x.x - h * n.x, x.y - h * n.y, x.z - h * n.z};
        // Inside when f lies on the inner side of all three edges.
        if (Dot(Cross(Sub(b, a), Sub(f, a)), n) >= 0 && Dot(Cross(Sub(c, b), Sub(f, b)), n) >= 0 &&
            Dot(Cross(Sub(a, c), Sub(f, c)), n) >= 0)
            return std::fabs(h) * std::sqrt(nn);
    }
    return std::min({SegmentDistance(x, a, b), SegmentDistance(x, b, c), SegmentDistance(x, c, a)});
}

// The distance of x from the bilinear patch of the corners p00, p10, p01, p11 (a along
// p00 -> p10, b along p00 -> p01): Gauss-Newton from (a, b), kept inside the patch.
inline double BilinearDistance(V3 x, V3 p00, V3 p10, V3 p01, V3 p11, double a, double b)
{
    auto at = [&](double s, double t) {
        const double w00 = (1 - s) * (1 - t), w10 = s * (1 - t), w01 = (1 - s) * t, w11 = s * t;
        return V3{w00 * p00.x + w10 * p10.x + w01 * p01.x + w11 * p11.x, w00 * p00.y + w10 * p10.y + w01 * p01.y + w11 * p11.y,
                  w00 * p00.z + w10 * p10.z + w01 * p01.z + w11 * p11.z};
    };
    double best = Norm(Sub(at(a, b), x));
    for (int it = 0; it < 30; ++it) {
        const V3 r = Sub(at(a, b), x);
        const V3 ba = {(1 - b) * (p10.x - p00.x) + b * (p11.x - p01.x), (1 - b) * (p10.y - p00.y) + b * (p11.y - p01.y),
                       (1 - b) * (p10.z - p00.z) + b * (p11.z - p01.z)};
        const V3 bb = {(1 - a) * (p01.x - p00.x) + a * (p11.x - p10.x), (1 - a) * (p01.y - p00.y) + a * (p11.y - p10.y),
                       (1 - a) * (p01.z - p00.z) + a * (p11.z - p10.z)};
        const double g11 = Dot(ba, ba), g12 = Dot(ba, bb), g22 = Dot(bb, bb);
        const double det = g11 * g22 - g12 * g12;
        if (!(det > 0))
            break;
        const double ra = Dot(ba, r), rb = Dot(bb, r);
        a -= (g22 * ra - g12 * rb) / det;
        b -= (g11 * rb - g12 * ra) / det;
        a = a < 0 ? 0 : a > 1 ? 1 : a;
        b = b < 0 ? 0 : b > 1 ? 1 : b;
        best = std::min(best, Norm(Sub(at(a, b), x)));
    }
    return best;
}

// The largest deviations of a mesh from its surface, from dense samples of the exact
// surface: node: mesh point against the surface at its stored parameters; row and
// column: samples of the exact iso curve between the ends of each segment of a row
// (along v) or a column (along u) against that segment; cell: samples of the surface
// inside each cell's parameter rectangle against the cell's bilinear patch.
struct Deviation {
    double node = 0, row = 0, column = 0, cell = 0;
    double Edge() const { return std::max(row, column); }
};
inline Deviation Measure(const gdx_ApproxWorkspace *ws, const Mark &m, const MeshShape &s, const Surface &exact,
                         int samples = 6)
{
    Deviation d;
    auto P = [&](int i, int j) { return Of(ws->points[m.points + i * s.per_row + j]); };
    auto T = [&](int i, int j) { return ws->parms[m.points + i * s.per_row + j]; };
    for (int i = 0; i < s.rows; ++i)
        for (int j = 0; j < s.per_row; ++j) {
            d.node = std::max(d.node, Dist(exact(T(i, j)[0], T(i, j)[1]), ws->points[m.points + i * s.per_row + j]));
            for (int k = 1; k < samples; ++k) {
                const double f = static_cast<double>(k) / samples;
                if (j + 1 < s.per_row) {
                    const double v = T(i, j)[1] + f * (T(i, j + 1)[1] - T(i, j)[1]);
                    d.row = std::max(d.row, SegmentDistance(Of(exact(T(i, j)[0], v)), P(i, j), P(i, j + 1)));
                }
                if (i + 1 < s.rows) {
                    const double u = T(i, j)[0] + f * (T(i + 1, j)[0] - T(i, j)[0]);
                    d.column = std::max(d.column, SegmentDistance(Of(exact(u, T(i, j)[1])), P(i, j), P(i + 1, j)));
                }
            }
            if (i + 1 < s.rows && j + 1 < s.per_row) {
                const double u0 = T(i, j)[0], u1 = T(i + 1, j)[0], v0 = T(i, j)[1], v1 = T(i, j + 1)[1];
                for (int a = 1; a < samples; ++a)
                    for (int b = 1; b < samples; ++b) {
                        const double fa = static_cast<double>(a) / samples, fb = static_cast<double>(b) / samples;
                        const V3 x = Of(exact(u0 + fa * (u1 - u0), v0 + fb * (v1 - v0)));
                        d.cell = std::max(d.cell, BilinearDistance(x, P(i, j), P(i + 1, j), P(i, j + 1), P(i + 1, j + 1),
                                                                   fa, fb));
                    }
            }
        }
    return d;
}

// A model with a workspace of point type 2 opened on it.
class MeshModel : public gdx_surf_test::SurfModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SurfModel::SetUp());
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    }
    void TearDown() override
    {
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        SurfModel::TearDown();
    }
    static gdx_ApproxWorkspace *Ws() { return gdx_ApproxWorkspaceStack; }
    // The stored parameters of row i (u) and of row 0 (v) of a mesh.
    static std::vector<double> RowParms(const Mark &m, const MeshShape &s)
    {
        std::vector<double> u;
        for (int i = 0; i < s.rows; ++i)
            u.push_back(Ws()->parms[m.points + i * s.per_row][0]);
        return u;
    }
    static std::vector<double> ColumnParms(const Mark &m, const MeshShape &s)
    {
        std::vector<double> v;
        for (int j = 0; j < s.per_row; ++j)
            v.push_back(Ws()->parms[m.points + j][1]);
        return v;
    }
};

} // namespace gdx_mesh_test
