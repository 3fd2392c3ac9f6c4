// cbs_prepare_support.h - curve-bounded surfaces for the preparation tests: a patch on a
// non-unit range, views of the records, parameter loops sampled in running order with
// their largest gap and signed area, and the live entity count.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "gcr.h"
#include "mda_lock.h"
#include "topology_support.h"

namespace cbs_prepare_test {

using gdx_curve_test::Dist;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;

struct CbsView {
    db_ptr surf = 0;
    int implicit_outer = 0, first_is_outer = 0;
    std::vector<db_ptr> bounds;
};

class CbsPrepare : public topology_test::TopologyModel {
protected:
    // A biquadratic patch over the non-unit range [2, 5] x [-1, 3], curved in z.
    static NurbDesc OffsetPatch()
    {
        NurbDesc d;
        d.p = d.q = 2;
        d.U = {2, 2, 2, 5, 5, 5};
        d.V = {-1, -1, -1, 3, 3, 3};
        d.nu = d.nv = 3;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                d.pts.push_back({1.5 * i + 0.2 * j, 2.0 * j, 0.6 * (i == 1) + 0.4 * (j == 1) + 0.1 * i * j, 1});
        return d;
    }
    static CbsView View(db_ptr cbs)
    {
        CbsView v;
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, cbs, &record), 0);
        if (!record)
            return v;
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        v.surf = rec->surf;
        v.implicit_outer = rec->implicit_outer;
        v.first_is_outer = rec->first_is_outer;
        v.bounds.assign(rec->comp_edge_curve, rec->comp_edge_curve + rec->num_of_bounds);
        return v;
    }
    static std::vector<gdx_surf_curve> Members(db_ptr cec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, cec, &record), 0);
        const auto *rec = static_cast<const gdx_comp_edge_curve *>(record);
        return {rec->surf_curves, rec->surf_curves + rec->num_of_edge_curves};
    }
    static gdx_edge_curve EdgeCurve(db_ptr ec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, ec, &record), 0);
        gdx_edge_curve copy = *static_cast<const gdx_edge_curve *>(record);
        copy.faces = nullptr;
        return copy;
    }
    static db_ptr FirstParm(db_ptr ec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, ec, &record), 0);
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        return rec->num_faces > 0 ? rec->faces[0].parm : 0;
    }
    // The (u, v) corners where the parameter curves of a loop start, each in the loop's
    // direction; *gap the largest distance between a curve's end and the next one's start.
    std::vector<std::array<double, 2>> ParmCorners(db_ptr cec, double *gap)
    {
        std::vector<std::array<double, 2>> corners;
        *gap = 0.0;
        const auto members = Members(cec);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const db_ptr parm = FirstParm(members[i].edge_curve);
            const db_ptr next = FirstParm(members[(i + 1) % members.size()].edge_curve);
            const Vec3 a = Eval(GDX_NORMALISED, parm, 0.0, 0)[0];
            const Vec3 b = Eval(GDX_NORMALISED, parm, 1.0, 0)[0];
            const Vec3 c = Eval(GDX_NORMALISED, next, 0.0, 0)[0];
            corners.push_back({a.x, a.y});
            *gap = std::fmax(*gap, std::hypot(b.x - c.x, b.y - c.y));
        }
        return corners;
    }
    static double SignedArea(const std::vector<std::array<double, 2>> &p)
    {
        double a = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto &q = p[i];
            const auto &r = p[(i + 1) % p.size()];
            a += q[0] * r[1] - r[0] * q[1];
        }
        return a / 2.0;
    }
    // Every parameter loop of the CBS closes (each curve's end at the next one's start,
    // evaluated); the signed areas of its loops, in order.
    std::vector<double> ClosedLoopAreas(db_ptr cbs)
    {
        std::vector<double> areas;
        for (db_ptr bound : View(cbs).bounds) {
            double gap = 1.0;
            const auto corners = DenseParmLoop(bound, &gap);
            EXPECT_LT(gap, 1e-7) << "bound " << bound;
            areas.push_back(SignedArea(corners));
        }
        return areas;
    }
    // The parameter loop sampled densely (16 points per curve) in its running direction.
    std::vector<std::array<double, 2>> DenseParmLoop(db_ptr cec, double *gap)
    {
        std::vector<std::array<double, 2>> pts;
        *gap = 0.0;
        const auto members = Members(cec);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const db_ptr parm = FirstParm(members[i].edge_curve);
            const db_ptr next = FirstParm(members[(i + 1) % members.size()].edge_curve);
            for (int k = 0; k < 16; ++k) {
                const Vec3 a = Eval(GDX_NORMALISED, parm, k / 16.0, 0)[0];
                pts.push_back({a.x, a.y});
            }
            const Vec3 b = Eval(GDX_NORMALISED, parm, 1.0, 0)[0];
            const Vec3 c = Eval(GDX_NORMALISED, next, 0.0, 0)[0];
            *gap = std::fmax(*gap, std::hypot(b.x - c.x, b.y - c.y));
        }
        return pts;
    }
    int LiveCount()
    {
        mda_ModelInfo info{};
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    db_ptr Cbs(db_ptr surface, int implicit_outer, std::vector<db_ptr> loops)
    {
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, implicit_outer, implicit_outer ? 0 : 1,
                                        static_cast<int>(loops.size()), loops.data(), model_, &cbs),
                  0);
        return cbs;
    }
};

} // namespace cbs_prepare_test
