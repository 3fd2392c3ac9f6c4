// gpj_fit_support.h - fixtures of the parameter-curve fitting tests: unstored NURB curve
// records, a reference evaluator of NURB curves by the Cox-de Boor recursion, and sample
// nodes of projected curves.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bsp.h"
#include "gdx_surf_support.h"
#include "gpj.h"
#include "gpj_private.h"

namespace gpj_fit_test {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_surf_test::RefBasis;

// The Cartesian point of a NURB curve record at t (rational by its flag).
inline Vec3 RefCurvePoint(const gdx_nurb_curve *c, double t)
{
    const std::vector<double> U(c->knots, c->knots + c->num_of_knots);
    double s[4] = {0, 0, 0, 0};
    for (int i = 0; i < c->num_of_ctrl_pts; ++i) {
        const double b = RefBasis(U, i, c->degree, t);
        const double *h = c->ctrl_pts + 4 * i;
        const double w = c->rational ? h[3] : 1.0;
        s[0] += b * h[0];
        s[1] += b * h[1];
        s[2] += b * h[2];
        s[3] += b * w;
    }
    return {s[0] / s[3], s[1] / s[3], s[2] / s[3]};
}

inline double Gap(const Vec3 &a, const Vec3 &b) { return std::sqrt(std::pow(a.x - b.x, 2) + std::pow(a.y - b.y, 2) + std::pow(a.z - b.z, 2)); }

// A node of n samples with all four arrays, filled by fill(i, uv, t, xyz).
inline gdx_UVPolyNode *SampleNode(int n, const std::function<void(int, double *, double *, double *)> &fill)
{
    gdx_UVPolyNode *node = gdx__NewUVPolyNode(n, 1);
    for (int i = 0; i < n; ++i)
        fill(i, node->uv + 2 * i, node->t + i, node->xyz + 3 * i);
    double total = 0.0;
    node->s[0] = 0.0;
    for (int i = 1; i < n; ++i) {
        total += std::hypot(node->uv[2 * i] - node->uv[2 * i - 2], node->uv[2 * i + 1] - node->uv[2 * i - 1]);
        node->s[i] = total;
    }
    for (int i = 1; i < n; ++i)
        node->s[i] /= total;
    return node;
}

inline void FreeNodes(gdx_UVPolyNode *node)
{
    while (node != nullptr) {
        gdx_UVPolyNode *next = node->next;
        std::free(node->uv);
        std::free(node);
        node = next;
    }
}

class FitModel : public gdx_surf_test::SurfModel {
protected:
    // An unstored NURB curve record of the model; bounds default to the knot domain.
    gdx_nurb_curve *CurveRec(int degree, const std::vector<double> &knots, const std::vector<Hom> &points,
                             bool rational = false, bool xy_planar = false)
    {
        auto *rec = NewRecord<gdx_nurb_curve>(GDX_NURB_CURVE);
        rec->degree = degree;
        rec->order = degree + 1;
        rec->num_of_knots = static_cast<int32_t>(knots.size());
        rec->num_of_ctrl_pts = static_cast<int32_t>(points.size());
        rec->rational = rational ? 1 : 0;
        rec->xy_planar = xy_planar ? 1 : 0;
        Copy(rec, &rec->knots, knots.data(), knots.size());
        Copy(rec, &rec->ctrl_pts, &points[0].wx, 4 * points.size());
        rec->bounds[0] = knots[static_cast<std::size_t>(degree)];
        rec->bounds[1] = knots[knots.size() - static_cast<std::size_t>(degree) - 1];
        records_.push_back(rec);
        return rec;
    }
    // The flat patch S(u, v) = (2 u, v, 0) over [0, 1]^2 (degree 1 x 1).
    gdx_nurb_surf *FlatPatch()
    {
        gdx_surf_test::NurbDesc d;
        d.U = {0, 0, 1, 1}, d.V = {0, 0, 1, 1}, d.nu = 2, d.nv = 2;
        d.pts = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 1, 0, 1}, {2, 1, 0, 1}};
        gdx_nurb_surf *rec = NurbRecord(d);
        records_.push_back(rec);
        return rec;
    }
    void TearDown() override
    {
        for (void *r : records_)
            mda_FreeMem(0, r);
        records_.clear();
        gdx_surf_test::SurfModel::TearDown();
    }
    std::vector<void *> records_;
};

} // namespace gpj_fit_test
