// gdx_mesh_support.h - helpers for tests of surface meshes: a fixture with a model and a
// workspace, the mesh-layout check (rows as chains, one pair per point joining
// neighbouring rows, one strip per row after the first) and the chord measurements of a
// mesh against an exact surface.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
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

// The largest deviations of a mesh from its surface, measured at the stored parameters:
// node: mesh point against the surface at its parameters; edge: midpoint of each row
// and column segment against the surface at the mid parameters; cell: centre of each
// quadrilateral against the surface at the mean of its corner parameters.
struct Deviation {
    double node = 0, edge = 0, cell = 0;
};
inline Deviation Measure(const gdx_ApproxWorkspace *ws, const Mark &m, const MeshShape &s, const Surface &exact)
{
    Deviation d;
    auto P = [&](int i, int j) { return ws->points[m.points + i * s.per_row + j]; };
    auto T = [&](int i, int j) { return ws->parms[m.points + i * s.per_row + j]; };
    auto mid = [&](const double *a, const double *b, const double *pa, const double *pb) {
        const double c[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        return Dist(exact((pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2), c);
    };
    for (int i = 0; i < s.rows; ++i)
        for (int j = 0; j < s.per_row; ++j) {
            d.node = std::max(d.node, Dist(exact(T(i, j)[0], T(i, j)[1]), P(i, j)));
            if (j + 1 < s.per_row)
                d.edge = std::max(d.edge, mid(P(i, j), P(i, j + 1), T(i, j), T(i, j + 1)));
            if (i + 1 < s.rows)
                d.edge = std::max(d.edge, mid(P(i, j), P(i + 1, j), T(i, j), T(i + 1, j)));
            if (i + 1 < s.rows && j + 1 < s.per_row) {
                double c[3], t[2] = {0, 0};
                for (int k = 0; k < 3; ++k)
                    c[k] = (P(i, j)[k] + P(i + 1, j)[k] + P(i, j + 1)[k] + P(i + 1, j + 1)[k]) / 4;
                for (int k = 0; k < 2; ++k)
                    t[k] = (T(i, j)[k] + T(i + 1, j)[k] + T(i, j + 1)[k] + T(i + 1, j + 1)[k]) / 4;
                d.cell = std::max(d.cell, Dist(exact(t[0], t[1]), c));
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
