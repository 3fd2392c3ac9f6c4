// gdx_iso_net_support.h - the fixture of the iso-line tests: a started library with a
// GDX model and an open approximation workspace, the chains it holds, and the largest
// distance between an exact surface and the chords of the chains, by dense sampling.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "eam.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_surf_support.h"

namespace gdx_iso_test {

using gdx_curve_test::Vec3;

// One chain of a net: its points and, when recorded, normalised (u, v) parameters.
struct NetChain {
    std::vector<Vec3> points;
    std::vector<std::array<double, 2>> parms; // normalised (u, v), when recorded
};

// The distance of x from the segment ab.
inline double SegmentDistance(const Vec3 &x, const Vec3 &a, const Vec3 &b)
{
    const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double w[3] = {x.x - a.x, x.y - a.y, x.z - a.z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double s = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    const Vec3 f{a.x + s * d[0], a.y + s * d[1], a.z + s * d[2]};
    return gdx_curve_test::Dist(x, f);
}

// The exact surface at normalised parameters.
using Exact = std::function<Vec3(double u, double v)>;

class IsoNetModel : public gdx_surf_test::SurfModel {
protected:
    void TearDown() override
    {
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        for (void *r : records_)
            mda_FreeMem(0, r);
        SurfModel::TearDown();
    }
    // Opens a workspace with the method and tolerance, the point count used by the count
    // methods, the net size, and parameters recorded.
    static void OpenWorkspace(int method, double tol, int count = 10, int u_lines = 5, int v_lines = 5)
    {
        eam_Desc desc{};
        ASSERT_EQ(gdx__ApproxListSpec(0, &desc), 0);
        ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
        ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
        ASSERT_EQ(gdx_SetApproxMethod(method), 0);
        ASSERT_EQ(gdx_SetApproxNumPnts(count), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(count), 0);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        gdx_ApproxWorkspaceStack->u_mesh_curves = u_lines;
        gdx_ApproxWorkspaceStack->v_mesh_curves = v_lines;
    }
    static gdx_ApproxWorkspace *Ws() { return gdx_ApproxWorkspaceStack; }
    // The closed chains of the current workspace, then the open rest (if any) as a last
    // chain.
    static std::vector<NetChain> Chains()
    {
        std::vector<NetChain> out;
        const gdx_ApproxWorkspace *ws = Ws();
        int begin = 0;
        for (int c = 0; c <= ws->num_chains; ++c) {
            const int end = c < ws->num_chains ? ws->chain_ends[c] : ws->num_points;
            if (c == ws->num_chains && end == begin)
                break;
            NetChain chain;
            for (int i = begin; i < end; ++i) {
                chain.points.push_back({ws->points[i][0], ws->points[i][1], ws->points[i][2]});
                if (ws->parms)
                    chain.parms.push_back({ws->parms[i][0], ws->parms[i][1]});
            }
            out.push_back(chain);
            begin = end;
        }
        return out;
    }
    // Checks every vertex against the exact surface at its stored parameters, and returns
    // the largest distance of the exact curve between neighbouring vertices (parameters
    // interpolated, `samples` per chord) from their chord.
    static double ChordError(const NetChain &chain, const Exact &exact, int samples = 64)
    {
        double worst = 0.0;
        for (std::size_t i = 0; i < chain.points.size(); ++i) {
            const auto &p = chain.parms[i];
            EXPECT_LE(gdx_curve_test::Dist(exact(p[0], p[1]), chain.points[i]), 1e-9)
                << "vertex " << i << " at (" << p[0] << ", " << p[1] << ")";
            if (i == 0)
                continue;
            const auto &q = chain.parms[i - 1];
            for (int k = 1; k < samples; ++k) {
                const double s = static_cast<double>(k) / samples;
                const Vec3 x = exact(q[0] + s * (p[0] - q[0]), q[1] + s * (p[1] - q[1]));
                worst = std::max(worst, SegmentDistance(x, chain.points[i - 1], chain.points[i]));
            }
        }
        return worst;
    }
    // The NURB record of a description, unstored, in the test's model.
    gdx_nurb_surf *Nurb(const gdx_surf_test::NurbDesc &d, const double *ub = nullptr, const double *vb = nullptr)
    {
        gdx_nurb_surf *rec = NurbRecord(d, ub, vb);
        records_.push_back(rec);
        return rec;
    }
    // A spline surface record, unstored; coef(s, t, i, j) is the coefficient triple of
    // su^i sv^j of the patch of u segment s and v segment t.
    gdx_spline_surf *Spline(int p, int q, const std::vector<double> &ub, const std::vector<double> &vb,
                            const std::function<Vec3(int, int, int, int)> &coef)
    {
        auto *rec = NewRecord<gdx_spline_surf>(GDX_SPLINE_SURF);
        records_.push_back(rec);
        rec->u_degree = p;
        rec->v_degree = q;
        rec->u_order = p + 1;
        rec->v_order = q + 1;
        rec->nusegs = static_cast<int32_t>(ub.size()) - 1;
        rec->nvsegs = static_cast<int32_t>(vb.size()) - 1;
        Copy(rec, &rec->ubrkpt, ub.data(), ub.size());
        Copy(rec, &rec->vbrkpt, vb.data(), vb.size());
        EXPECT_EQ(mda_AllocArray(0, rec, sizeof(gdx_poly_surf), &rec->poly_surf, 2, rec->nusegs, rec->nvsegs), 0);
        for (int s = 0; s < rec->nusegs; ++s)
            for (int t = 0; t < rec->nvsegs; ++t) {
                gdx_poly_surf &patch = rec->poly_surf[s][t];
                EXPECT_EQ(mda_AllocArray(0, rec, sizeof(double), &patch.patches, 3, q + 1, p + 1, 3), 0);
                for (int j = 0; j <= q; ++j)
                    for (int i = 0; i <= p; ++i) {
                        const Vec3 c = coef(s, t, i, j);
                        patch.patches[j][i][0] = c.x;
                        patch.patches[j][i][1] = c.y;
                        patch.patches[j][i][2] = c.z;
                    }
            }
        return rec;
    }

    // An analytic record with axis z and reference direction x, unstored.
    template <class Rec> Rec *Analytic(int type)
    {
        Rec *rec = AnalyticRecord<Rec>(type);
        records_.push_back(rec);
        return rec;
    }

private:
    std::vector<void *> records_;
};

} // namespace gdx_iso_test
