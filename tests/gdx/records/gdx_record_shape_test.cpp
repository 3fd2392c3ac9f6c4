// Tests of the record check on the shape of members: a record stored from a host's
// arrays whose knot vectors, points, nets or coefficient grids hold less (or another
// shape) than its counts say is refused with BADDATA by evaluation, never read past.
#include <gtest/gtest.h>

#include <functional>

#include "gdx.h"
#include "gdx_surf_support.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::SurfModel;
using gdx_surf_test::Table;

class RecordShape : public SurfModel {
protected:
    // Locks the stored entity, lets spoil change its record, and writes it back.
    void Spoil(db_ptr h, const std::function<void(void *)> &spoil)
    {
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, h, &record), 0);
        spoil(record);
        ASSERT_EQ(mda_Unlock(0, h), 0);
    }
    // Replaces a plain member by a block of n doubles (as many as fit kept).
    template <class T>
    static void Resize(void *record, T **field, int n)
    {
        ASSERT_EQ(mda_ReallocMem(0, record, *field, static_cast<int32_t>(n * sizeof(double)), field), 0);
    }
    template <class T>
    static void ResizeBytes(void *record, T **field, int bytes)
    {
        ASSERT_EQ(mda_ReallocMem(0, record, *field, bytes, field), 0);
    }
    template <class T, class... D>
    static void Reshape(void *record, T **field, int32_t elem, D... dims)
    {
        ASSERT_EQ(mda_ReallocArray(0, record, *field, elem, field, static_cast<int>(sizeof...(D)), dims...), 0);
    }

public:
    // A bilinear 2 x 2 patch over [0, 1] x [0, 1].
    db_ptr Bilinear()
    {
        NurbDesc d;
        d.p = d.q = 1;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        d.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
        return NurbSurf(d);
    }
    // Two bilinear spline patches along u over [0, 2] x [0, 1].
    db_ptr TwoPatches()
    {
        return SplineSurf(1, 1, {0, 1, 2}, {0, 1}, [](int s, int, int i, int j) {
            return Vec3{i == 1 && j == 0 ? 1.0 : 0.0, i == 0 && j == 1 ? 1.0 : 0.0, s + (i == 1 && j == 1 ? 1.0 : 0.0)};
        });
    }
    db_ptr CubicCurve()
    {
        return Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                    {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}}, false);
    }
    // Two unit lines joined, with their lengths given.
    db_ptr TwoLines()
    {
        return Composite({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0})}, {1, 1}, {1.0, 1.0});
    }
    db_ptr TwoSegmentSpline()
    {
        return Spline(1, {0, 1, 2}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}});
    }
};

TEST_F(RecordShape, MembersThatDoNotHoldTheCountsAreRefused)
{
    struct Case {
        const char *name;
        bool surface;
        db_ptr (RecordShape::*make)();
        std::function<void(void *)> spoil;
    };
    const Case cases[] = {
        // The host's mistake: u_coords and the net's rows for 1 u point, counts for 2.
        {"net rows and u_coords below 4 x the u count", true, &RecordShape::Bilinear,
         [](void *r) {
             auto *s = static_cast<gdx_nurb_surf *>(r);
             s->u_coords = 4;
             Reshape(r, &s->ctrl_pts, sizeof(double), 2, 4);
         }},
        {"u_coords below 4 x the u count", true, &RecordShape::Bilinear,
         [](void *r) { static_cast<gdx_nurb_surf *>(r)->u_coords = 4; }},
        {"net rows shorter than u_coords", true, &RecordShape::Bilinear,
         [](void *r) {
             auto *s = static_cast<gdx_nurb_surf *>(r);
             Reshape(r, &s->ctrl_pts, sizeof(double), 2, 4);
         }},
        {"fewer net rows than the v count", true, &RecordShape::Bilinear,
         [](void *r) {
             auto *s = static_cast<gdx_nurb_surf *>(r);
             Reshape(r, &s->ctrl_pts, sizeof(double), 1, 8);
         }},
        {"u knots shorter than their count", true, &RecordShape::Bilinear,
         [](void *r) {
             auto *s = static_cast<gdx_nurb_surf *>(r);
             Resize(r, &s->u_knots, 2); // the check itself reads the knot at the degree
         }},
        {"patch grid of a lower degree", true, &RecordShape::TwoPatches,
         [](void *r) {
             auto *s = static_cast<gdx_spline_surf *>(r);
             Reshape(r, &s->poly_surf[0][0].patches, sizeof(double), 2, 1, 3);
         }},
        {"fewer patches than segments", true, &RecordShape::TwoPatches,
         [](void *r) {
             auto *s = static_cast<gdx_spline_surf *>(r);
             s->nusegs = 3; // breakpoints for three segments, patches for two
             Resize(r, &s->ubrkpt, 4);
             s->ubrkpt[3] = 3.0;
         }},
        {"u breakpoints shorter than the segments", true, &RecordShape::TwoPatches,
         [](void *r) {
             auto *s = static_cast<gdx_spline_surf *>(r);
             Resize(r, &s->ubrkpt, 2);
         }},
        {"NURB control points shorter than their count", false, &RecordShape::CubicCurve,
         [](void *r) {
             auto *c = static_cast<gdx_nurb_curve *>(r);
             Resize(r, &c->ctrl_pts, 4 * 4);
         }},
        {"NURB knots shorter than their count", false, &RecordShape::CubicCurve,
         [](void *r) {
             auto *c = static_cast<gdx_nurb_curve *>(r);
             Resize(r, &c->knots, 8);
         }},
        {"spline coefficient rows shorter than 3 x order", false, &RecordShape::TwoSegmentSpline,
         [](void *r) {
             auto *c = static_cast<gdx_spline_curve *>(r);
             Reshape(r, &c->xyz_coefs, sizeof(double), 2, 3);
         }},
        {"fewer spline coefficient rows than segments", false, &RecordShape::TwoSegmentSpline,
         [](void *r) {
             auto *c = static_cast<gdx_spline_curve *>(r);
             Reshape(r, &c->xyz_coefs, sizeof(double), 1, 6);
         }},
        {"spline breakpoints shorter than the segments", false, &RecordShape::TwoSegmentSpline,
         [](void *r) {
             auto *c = static_cast<gdx_spline_curve *>(r);
             Resize(r, &c->t, 2);
         }},
        {"composite member handles shorter than their count", false, &RecordShape::TwoLines,
         [](void *r) {
             auto *c = static_cast<gdx_comp_curve *>(r);
             ResizeBytes(r, &c->curves, sizeof(db_ptr));
         }},
        {"composite lengths shorter than the member count", false, &RecordShape::TwoLines,
         [](void *r) {
             auto *c = static_cast<gdx_comp_curve *>(r);
             ResizeBytes(r, &c->parm_range, sizeof(double));
         }},
        {"polyline points shorter than their count", false,
         static_cast<db_ptr (RecordShape::*)()>(nullptr),
         [](void *r) {
             auto *c = static_cast<gdx_polyline *>(r);
             Resize(r, &c->points, 3 * 2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr h = c.make ? (this->*c.make)() : Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        ASSERT_NE(h, MDA_NULL_PTR);
        auto evaluate = [&](Table &t) {
            return c.surface ? gdx_EvalSurfDerivs(0, h, 0.75, 0.5, 1, t.Out())
                             : gdx_EvalCurveDerivs(0, h, 0.75, 1, t.Out());
        };
        Table before;
        ASSERT_EQ(evaluate(before), 0);
        Spoil(h, c.spoil);
        // Nothing is read past the members and nothing is reported as evaluated.
        Table t;
        EXPECT_EQ(evaluate(t), GDX_BADDATA);
        EXPECT_TRUE(t.Untouched(0, 0));
    }
}

} // namespace
