// gdx_model_curve_support.h - fixtures of the model-curve tests: a curved bicubic patch
// with its reference evaluator, parameter curves on it, and the distance between a
// model-space curve and the exact surface image of a parameter curve.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "gdx_surf_support.h"

namespace gdx_model_curve_test {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;

inline Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Len(Vec3 a) { return std::sqrt(Dot(a, a)); }

// The distance from p to the polyline through pts.
inline double DistToPolyline(Vec3 p, const std::vector<Vec3> &pts)
{
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec3 d = Sub(pts[i + 1], pts[i]);
        const double l2 = Dot(d, d);
        double s = l2 > 0 ? Dot(Sub(p, pts[i]), d) / l2 : 0.0;
        s = std::clamp(s, 0.0, 1.0);
        const Vec3 q = {pts[i].x + s * d.x, pts[i].y + s * d.y, pts[i].z + s * d.z};
        best = std::min(best, Len(Sub(p, q)));
    }
    return best;
}

class ModelCurveTest : public gdx_surf_test::SurfModel {
protected:
    // A bicubic patch over [0, 1]^2, about 2 x 2 units wide, bent in both directions.
    static NurbDesc Dome()
    {
        NurbDesc d;
        d.p = d.q = 3;
        d.U = d.V = {0, 0, 0, 0, 1, 1, 1, 1};
        d.nu = d.nv = 4;
        const double z[4][4] = {{0, 0.3, 0.2, 0}, {0.4, 1.1, 0.9, 0.2}, {0.1, 0.8, 1.3, 0.5}, {0, 0.2, 0.6, 0.1}};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                d.pts.push_back({2.0 * i / 3 + 0.1 * j * j / 9, 2.0 * j / 3, z[j][i], 1.0});
        return d;
    }
    // A cubic parameter-space curve through the four (u, v) control points.
    db_ptr UvCubic(std::initializer_list<std::pair<double, double>> uv)
    {
        std::vector<Hom> pts;
        for (auto [u, v] : uv)
            pts.push_back({u, v, 0.0, 1.0});
        return Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, pts, false, true);
    }
    db_ptr UvLine(double u0, double v0, double u1, double v1)
    {
        return Nurb(1, {0, 0, 1, 1}, {{u0, v0, 0, 1}, {u1, v1, 0, 1}}, false, true);
    }
    // The parameter curve's (u, v) at normalised s.
    static std::pair<double, double> Uv(db_ptr parm, double s)
    {
        const auto c = Eval(GDX_NORMALISED, parm, s, 0);
        return {c[0].x, c[0].y};
    }
    // Dense points of the exact image of parm under the surface map.
    static std::vector<Vec3> Image(db_ptr parm, const std::function<Vec3(double, double)> &S, int n = 4000)
    {
        std::vector<Vec3> pts;
        for (int i = 0; i <= n; ++i) {
            auto [u, v] = Uv(parm, static_cast<double>(i) / n);
            pts.push_back(S(u, v));
        }
        return pts;
    }
    // The largest distance from samples of the model curve to the exact image.
    static double Deviation(db_ptr model_curve, const std::vector<Vec3> &image, int n = 300)
    {
        double worst = 0.0;
        for (int i = 0; i <= n; ++i)
            worst = std::max(worst, DistToPolyline(Eval(GDX_NORMALISED, model_curve, double(i) / n, 0)[0], image));
        return worst;
    }
    double Mspt() const { return gdx_Tolerances->MODEL_SPACE_PNT_TOL; }
    TF TypeOf(db_ptr h) const { return gdx_TypeCode(mda_GetEntityTF(h)); }
};

} // namespace gdx_model_curve_test
