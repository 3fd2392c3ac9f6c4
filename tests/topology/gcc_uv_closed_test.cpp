// Closed parameter loops from open chains: chains that end on the parameter box of a
// flat patch, across the seams of a cylinder and a torus and between the poles of a
// sphere close along the box around the right region; the refusals of loops that cannot
// be closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdx.h"
#include "mth.h"
#include "topology_loops_support.h"

namespace {

using topology_test::ExpectClosedLoop;
using topology_test::LoopsModel;
using topology_test::SampledArea;

constexpr double kTol = 1e-6;
constexpr double T = MTH_TWO_PI, H = MTH_HALF_PI;

class UVClosed : public LoopsModel {
protected:
    void TearDown() override
    {
        gcc__CCOListFree(0, &in_);
        gcc__CCOListFree(0, &out_);
        LoopsModel::TearDown();
    }
    // Closes in_ on the surface; every loop of the result closed; their |areas|, sorted.
    std::vector<double> Close(db_ptr surface)
    {
        gcc__CCOListFree(0, &out_);
        EXPECT_EQ(gcc__CCOListToUVClosedCCOList(0, &in_, surface, kTol, &out_), 0);
        std::vector<double> areas;
        for (int i = 0; i < out_.count; ++i) {
            ExpectClosedLoop(out_.ccos[i]);
            areas.push_back(std::fabs(SampledArea(out_.ccos[i])));
        }
        std::sort(areas.begin(), areas.end());
        return areas;
    }
    static void ExpectAreas(const std::vector<double> &got, std::vector<double> want)
    {
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 2e-5 * std::max(1.0, want[i])) << i;
    }
    CCO Square(double u, double v, double side)
    {
        return Polygon({{u, v}, {u + side, v}, {u + side, v + side}, {u, v + side}});
    }
    CCO_LIST in_{}, out_{};
};

// A patch over [2, 5] x [-1, 1] (area 6). A single chain from side to side closes on the
// side that keeps the first closed loop, or by itself on its left for a straight chain
// and on its short side for a curved one; two chains pair their ends.
TEST_F(UVClosed, ChainsEndingOnTheBoxEncloseTheRightRegion)
{
    const db_ptr patch = FlatPatch(2, 5, -1, 1);
    const double bump = 2.0 / 3.0 * 1.0 * 0.4; // arch of base 1 and height 0.4 over its chord
    struct Case {
        const char *what;
        std::vector<std::vector<db_ptr>> open;
        std::vector<std::array<double, 3>> squares; // (u, v, side), closed loops after the chains
        std::vector<double> areas;                  // of the closed chains, then the squares
    };
    const Case cases[] = {
        {"straight across, alone: the left of it", {{ParmLine(2, 0.5, 5, 0.5)}}, {}, {1.5}},
        {"straight across, reversed", {{ParmLine(5, 0.5, 2, 0.5)}}, {}, {4.5}},
        {"straight across, a loop below", {{ParmLine(2, 0.5, 5, 0.5)}}, {{3, -0.8, 0.5}}, {4.5, 0.25}},
        {"straight across, a loop above", {{ParmLine(5, 0.5, 2, 0.5)}}, {{3, 0.6, 0.3}}, {1.5, 0.09}},
        {"straight up, a loop to the right", {{ParmLine(3, -1, 3, 1)}}, {{4, 0, 0.5}}, {4.0, 0.25}},
        {"straight up, a loop to the left", {{ParmLine(3, 1, 3, -1)}}, {{2.2, 0, 0.5}}, {2.0, 0.25}},
        {"an arch on the bottom", {{Arch(3.5, 2.5, -1, 0.4)}}, {}, {bump}},
        {"the arch the other way", {{Arch(2.5, 3.5, -1, 0.4)}}, {}, {bump}},
        {"the arch, a loop outside it", {{Arch(3.5, 2.5, -1, 0.4)}}, {{4, 0, 0.5}}, {6.0 - bump, 0.25}},
        {"the arch, a loop inside it", {{Arch(3.5, 2.5, -1, 0.4)}}, {{2.95, -0.95, 0.1}}, {bump, 0.01}},
        {"the arch the other way, a loop inside it", {{Arch(2.5, 3.5, -1, 0.4)}}, {{2.95, -0.95, 0.1}}, {bump, 0.01}},
        {"the arch the other way, a loop outside it", {{Arch(2.5, 3.5, -1, 0.4)}}, {{4, 0, 0.5}}, {6.0 - bump, 0.25}},
        {"a corner cut off", {{ParmLine(2, 0.5, 2.5, 1)}}, {}, {0.125}},
        {"a band of two chains", {{ParmLine(2, -0.5, 5, -0.5)}, {ParmLine(5, 0.5, 2, 0.5)}}, {}, {3.0}},
        {"a band, both chains one way", {{ParmLine(2, -0.5, 5, -0.5)}, {ParmLine(2, 0.5, 5, 0.5)}}, {}, {3.0}},
        {"a chain of two curves", {{ParmLine(2, 0, 3, 0.5), ParmLine(3, 0.5, 5, 0.5)}}, {}, {1.5 + 0.25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &curves : c.open)
            Add(&in_, ChainOf(curves));
        for (const auto &s : c.squares)
            Add(&in_, Square(s[0], s[1], s[2]));
        const std::vector<double> areas = Close(patch);
        // One loop closed along the box, the squares after it unchanged.
        EXPECT_EQ(out_.count, 1 + static_cast<int>(c.squares.size()));
        ExpectAreas(areas, c.areas);
        if (out_.count > 0) {
            EXPECT_EQ(out_.owner, 0u);
            int lines = 0;
            for (int i = 0; i < out_.ccos[0].count; ++i)
                lines += out_.ccos[0].cells[i].curve == MDA_NULL_PTR;
            EXPECT_GT(lines, 0);
        }
        gcc__CCOListFree(0, &in_);
    }
}

TEST_F(UVClosed, UnitSquare)
{
    const db_ptr patch = FlatPatch(0, 1, 0, 1);
    Add(&in_, ChainOf({Arch(0, 1, 0.5, 0.25)})); // from side u = 0 to side u = 1, bulging up
    ExpectAreas(Close(patch), {0.5 - 2.0 / 3.0 * 0.25});
}

TEST_F(UVClosed, NothingToClose)
{
    const db_ptr patch = FlatPatch(2, 5, -1, 1);
    // Closed loops only, one or several, inside or touching the box.
    Add(&in_, Square(3, 0, 0.5));
    EXPECT_TRUE(Close(patch).empty());
    Add(&in_, Polygon({{2, -1}, {3, -1}, {2, 0}}));
    EXPECT_TRUE(Close(patch).empty());
    // A single chain whose ends meet within tol.
    gcc__CCOListFree(0, &in_);
    Add(&in_, ChainOf({ParmLine(3, 0, 4, 0), ParmLine(4, 0, 4, 0.5), ParmLine(4, 0.5, 3, 0.5e-6)}));
    EXPECT_TRUE(Close(patch).empty());
}

// Nothing that leaves a loop open is ever a result.
TEST_F(UVClosed, LoopsThatCannotBeClosed)
{
    const db_ptr patch = FlatPatch(2, 5, -1, 1);
    struct Case {
        const char *what;
        std::vector<db_ptr> curves;
        int status;
    };
    const Case cases[] = {
        {"one end on the box, one inside", {ParmLine(2, 0, 3, 0.5)}, GCC_CCO_INTERNAL_DISCONT},
        {"a loop with a gap inside the box", {ParmLine(3, 0, 4, 0), ParmLine(4, 0, 4, 0.5)}, GCC_CCO_INTERNAL_DISCONT},
        {"an end 2 tol outside the box", {ParmLine(2 - 2 * kTol, 0, 5, 0)}, GCC_PARM_OUT_OF_BOUNDS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Add(&in_, ChainOf(c.curves));
        Add(&in_, Square(4.2, 0.2, 0.3));
        EXPECT_EQ(gcc__CCOListToUVClosedCCOList(0, &in_, patch, kTol, &out_), c.status);
        EXPECT_EQ(gdx_curve_test::LastCode(), c.status);
        EXPECT_EQ(gdx_curve_test::LastSeverity(), MPM_ERROR);
        EXPECT_EQ(out_.count, 0);
        gcc__CCOListFree(0, &in_);
    }
    EXPECT_EQ(gcc__CCOListToUVClosedCCOList(0, &in_, patch, kTol, &out_), GCC_EMPTY_CCO);
}

TEST_F(UVClosed, AcrossTheSeamOfACylinder)
{
    auto *rec = AnalyticRecord<gdx_cylinder>(GDX_CYLINDER);
    rec->radius = 1.0;
    rec->top_parm = 2.0;
    const db_ptr cylinder = Store(rec); // u in [0, 2 pi] closed, v in [0, 2]
    // A circle round the axis, cut at the seam: the part of the cylinder above it.
    Add(&in_, ChainOf({ParmLine(0, 1.2, T, 1.2)}));
    ExpectAreas(Close(cylinder), {T * 0.8});
    gcc__CCOListFree(0, &in_);

    // A band whose seam cells lie on the wrong seam sides: the one that runs up on u = 0
    // moves to u = 2 pi, after which the band is one closed loop and nothing needs closing.
    const db_ptr up = ParmLine(0, 0.5, 0, 1.5);
    Add(&in_, ChainOf({ParmLine(0, 0.5, T, 0.5), up, ParmLine(T, 1.5, 0, 1.5), ParmLine(0, 1.5, 0, 0.5)}));
    EXPECT_TRUE(Close(cylinder).empty());
    double p[1][3];
    ASSERT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, up, 0.0, 0, p), 0);
    EXPECT_NEAR(p[0][0], T, 1e-12);
    EXPECT_NEAR(p[0][1], 0.5, 1e-12);
}

TEST_F(UVClosed, ShiftedSeamCellsTakeTheirNewEnds)
{
    auto *rec = AnalyticRecord<gdx_cylinder>(GDX_CYLINDER);
    rec->radius = 1.0;
    rec->top_parm = 2.0;
    const db_ptr cylinder = Store(rec);
    // A seam cell of sense 0 (its chain reversed) whose curve runs down the side u = 0
    // moves to u = 2 pi; its ends follow the chain, from the curve's end to its start.
    Add(&in_, ChainOf({ParmLine(0, 1.5, 0, 0.5)}));
    gcc__CCOReverse(0, &in_.ccos[0]);
    int changed = -1;
    ASSERT_EQ(gcc__CCOListShiftSeamCurves(0, &in_, cylinder, kTol, &changed), 0);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(in_.count, 1);
    const CCO_CELL &cell = in_.ccos[0].cells[0];
    EXPECT_EQ(cell.sense, 0);
    EXPECT_NEAR(cell.start[0], T, 1e-12);
    EXPECT_NEAR(cell.start[1], 0.5, 1e-12);
    EXPECT_NEAR(cell.end[0], T, 1e-12);
    EXPECT_NEAR(cell.end[1], 1.5, 1e-12);
    EXPECT_NEAR(in_.ccos[0].start[0], T, 1e-12);
    // A cell in the interior is never moved.
    gcc__CCOListFree(0, &in_);
    Add(&in_, ChainOf({ParmLine(1, 0.5, 1, 1.5)}));
    ASSERT_EQ(gcc__CCOListShiftSeamCurves(0, &in_, cylinder, kTol, &changed), 0);
    EXPECT_EQ(changed, 0);
    CCO_LIST none{};
    EXPECT_EQ(gcc__CCOListShiftSeamCurves(0, &none, cylinder, kTol, &changed), GCC_EMPTY_CCO);
}

TEST_F(UVClosed, AcrossTheVSeamOfATorus)
{
    auto *rec = AnalyticRecord<gdx_torus>(GDX_TORUS);
    rec->maj_radius = 3.0;
    rec->min_radius = 1.0;
    const db_ptr torus = Store(rec); // [0, 2 pi] x [0, 2 pi], closed in both
    // A circle round the tube, cut at the v seam: the part on its left (u below 1).
    Add(&in_, ChainOf({ParmLine(1, 0, 1, T)}));
    ExpectAreas(Close(torus), {1.0 * T});
}

TEST_F(UVClosed, BetweenThePolesOfASphere)
{
    auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
    rec->radius = 2.0;
    const db_ptr sphere = Store(rec);
    // A lune: its parts of the pole sides are dropped and made again as line cells.
    const db_ptr down = ParmLine(1, H, 1, -H), up = ParmLine(2, -H, 2, H);
    Add(&in_, ChainOf({down, ParmLine(1, -H, 2, -H), up, ParmLine(2, H, 1, H)}));
    ExpectAreas(Close(sphere), {1.0 * MTH_PI});
    ASSERT_EQ(out_.count, 1);
    int lines = 0, kept = 0;
    for (int i = 0; i < out_.ccos[0].count; ++i) {
        const CCO_CELL &cell = out_.ccos[0].cells[i];
        lines += cell.curve == MDA_NULL_PTR && std::fabs(cell.start[1]) == H && cell.end[1] == cell.start[1];
        kept += cell.curve == down || cell.curve == up;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(kept, 2);
    gcc__CCOListFree(0, &in_);
    // A cap round the north pole.
    Add(&in_, ChainOf({ParmLine(0, 1, T, 1)}));
    ExpectAreas(Close(sphere), {T * (H - 1)});
}

} // namespace
