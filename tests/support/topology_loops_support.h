// topology_loops_support.h - parameter chains built from curves, measured independently
// of the library's approximation: signed areas by dense sampling, and checks that a chain
// is a closed loop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "topology_private.h"
#include "topology_support.h"

namespace topology_test {

// The (u, v) samples of a parameter chain in its running direction: a line cell gives
// its start, a curve cell n samples of its curve (from 1 to 0 for sense 0), its end left
// to the next cell.
inline std::vector<std::array<double, 2>> SampleChain(const CCO &chain, int n = 400)
{
    std::vector<std::array<double, 2>> pts;
    for (int i = 0; i < chain.count; ++i) {
        const CCO_CELL &c = chain.cells[i];
        if (c.curve == MDA_NULL_PTR) {
            pts.push_back({c.start[0], c.start[1]});
            continue;
        }
        for (int k = 0; k < n; ++k) {
            const double s = static_cast<double>(k) / n;
            double p[1][3];
            EXPECT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, c.curve, c.sense ? s : 1.0 - s, 0, p), 0);
            pts.push_back({p[0][0], p[0][1]});
        }
    }
    return pts;
}

// The signed area (shoelace) of the sampled chain closed from its last to its first sample.
inline double SampledArea(const CCO &chain)
{
    const auto pts = SampleChain(chain);
    double a = 0.0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto &p = pts[i], &q = pts[(i + 1) % pts.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return 0.5 * a;
}

// Every cell starts where the one before it ends, and the last ends at the first's start.
inline void ExpectClosedLoop(const CCO &chain, double tol = 1e-9)
{
    ASSERT_GT(chain.count, 0);
    for (int i = 0; i < chain.count; ++i) {
        const CCO_CELL &a = chain.cells[i], &b = chain.cells[(i + 1) % chain.count];
        EXPECT_NEAR(a.end[0], b.start[0], tol) << "cell " << i;
        EXPECT_NEAR(a.end[1], b.start[1], tol) << "cell " << i;
    }
    EXPECT_NEAR(chain.start[0], chain.cells[0].start[0], 0.0);
    EXPECT_NEAR(chain.end[1], chain.cells[chain.count - 1].end[1], 0.0);
}

class LoopsModel : public TopologyModel {
protected:
    // A quadratic arch from (a, y) to (b, y) through the apex (mid, y + h) (h < 0 dips).
    db_ptr Arch(double a, double b, double y, double h)
    {
        return Nurb(2, {0, 0, 0, 1, 1, 1}, {{a, y, 0, 1}, {0.5 * (a + b), y + 2 * h, 0, 1}, {b, y, 0, 1}}, false,
                    true);
    }
    // A parameter chain of the curves in order, each run from normalised 0 to 1, each the
    // parameter curve of a new edge curve on chain_surf_ (a wide flat patch unless a test
    // names its surface), as the curves of a curve-bounded surface's loops are: the
    // approximation of a chain deletes the curves that nothing else holds.
    CCO ChainOf(const std::vector<db_ptr> &curves, db_ptr owner = 0)
    {
        if (chain_surf_ == MDA_NULL_PTR)
            chain_surf_ = FlatPatch(-10, 10, -10, 10);
        std::vector<CCO_CELL> cells;
        for (db_ptr c : curves) {
            CCO_CELL cell{};
            double p[1][3];
            EXPECT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, c, 0.0, 0, p), 0);
            std::copy(p[0], p[0] + 2, cell.start);
            EXPECT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, c, 1.0, 0, p), 0);
            std::copy(p[0], p[0] + 2, cell.end);
            cell.curve = c;
            cell.sense = 1;
            cell.cec_sense = 1;
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &chain_surf_, 1, &c, 0, model_, &cell.edge_curve), 0);
            cells.push_back(cell);
        }
        CCO chain{};
        EXPECT_EQ(gcc__CCOFromCells(0, owner, static_cast<int>(cells.size()), cells.data(), &chain), 0);
        return chain;
    }
    // A closed polygon of parameter lines through the corners in order.
    CCO Polygon(const std::vector<std::array<double, 2>> &corners)
    {
        std::vector<db_ptr> lines;
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto &a = corners[i], &b = corners[(i + 1) % corners.size()];
            lines.push_back(ParmLine(a[0], a[1], b[0], b[1]));
        }
        return ChainOf(lines);
    }
    static void Add(CCO_LIST *list, CCO chain)
    {
        EXPECT_EQ(gcc__CCOListAppendCCO(0, list->owner, &chain, list), 0);
        gcc__CCOFree(nullptr, &chain);
    }
    // A degree-1 NURB patch over [u0, u1] x [v0, v1] (the plane z = 0, (x, y) = (u, v)).
    db_ptr FlatPatch(double u0, double u1, double v0, double v1)
    {
        gdx_surf_test::NurbDesc d;
        d.U = {u0, u0, u1, u1};
        d.V = {v0, v0, v1, v1};
        d.nu = d.nv = 2;
        d.pts = {{u0, v0, 0, 1}, {u1, v0, 0, 1}, {u0, v1, 0, 1}, {u1, v1, 0, 1}};
        return NurbSurf(d);
    }
    db_ptr chain_surf_ = MDA_NULL_PTR;
};

} // namespace topology_test
