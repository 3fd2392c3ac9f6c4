// gcv_surf_support.h - fixtures of the surface conversion tests: a tilted frame away
// from the origin with local coordinates, analytic surfaces placed in it, conversion to
// NURB form, and an independent (Cox-de Boor) evaluation of a NURB record's net.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gcv.h"
#include "gcv_private.h"
#include "gdx_model_curve_support.h"

namespace gcv_surf_test {

using namespace gdx_model_curve_test;
using gdx_curve_test::LastCode;

constexpr double kPi = 3.141592653589793;

inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 Scale(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A tilted frame away from the origin: centre, unit axis, unit reference direction.
constexpr Vec3 kC{1.0, -2.0, 0.5};
constexpr Vec3 kAxis{1.0 / 3, 2.0 / 3, 2.0 / 3};
constexpr Vec3 kRef{2.0 / 3, 1.0 / 3, -2.0 / 3};

// Coordinates of p in the frame: along ref, along axis x ref, along the axis.
struct Local {
    double x, y, h;
    double rho() const { return std::hypot(x, y); }
};
inline Local ToLocal(Vec3 p)
{
    const Vec3 d = Sub(p, kC);
    return {Dot(d, kRef), Dot(d, Cross(kAxis, kRef)), Dot(d, kAxis)};
}

// The independent NURB evaluation (Cox-de Boor) of a record's net.
inline NurbDesc Desc(const gdx_nurb_surf *rec)
{
    NurbDesc d;
    d.p = rec->u_degree;
    d.q = rec->v_degree;
    d.U.assign(rec->u_knots, rec->u_knots + rec->num_of_u_knots);
    d.V.assign(rec->v_knots, rec->v_knots + rec->num_of_v_knots);
    d.nu = rec->num_of_u_ctrl_pts;
    d.nv = rec->num_of_v_ctrl_pts;
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i) {
            const double *c = rec->ctrl_pts[j] + 4 * i;
            d.pts.push_back({c[0], c[1], c[2], c[3]});
        }
    return d;
}

class SurfConvertTest : public ModelCurveTest {
public:
    // An analytic surface in the frame: plane (u_parm a, v_parm b), cylinder (radius a,
    // top b), cone (radius a, top b, angle c), sphere (radius a), torus (a, b).
    db_ptr MakeAnalytic(int type, double a, double b = 0.0, double c = 0.0)
    {
        switch (type) {
        case GDX_PLANE: {
            auto *r = Analytic<gdx_plane>(type);
            r->u_parm = a;
            r->v_parm = b;
            return Store(r);
        }
        case GDX_CYLINDER: {
            auto *r = Analytic<gdx_cylinder>(type);
            r->radius = a;
            r->top_parm = b;
            return Store(r);
        }
        case GDX_CONE: {
            auto *r = Analytic<gdx_cone>(type);
            r->radius = a;
            r->top_parm = b;
            r->angle = c;
            return Store(r);
        }
        case GDX_SPHERE: {
            auto *r = Analytic<gdx_sphere>(type);
            r->radius = a;
            return Store(r);
        }
        default: {
            auto *r = Analytic<gdx_torus>(type);
            r->maj_radius = a;
            r->min_radius = b;
            return Store(r);
        }
        }
    }

protected:
    void TearDown() override
    {
        for (db_ptr h : locked_)
            mda_Unlock(0, h);
        ModelCurveTest::TearDown();
    }
    template <class R> R *Analytic(int type)
    {
        auto *rec = NewRecord<R>(type);
        const double c[3] = {kC.x, kC.y, kC.z}, a[3] = {kAxis.x, kAxis.y, kAxis.z}, x[3] = {kRef.x, kRef.y, kRef.z};
        std::memcpy(rec->center, c, sizeof c);
        std::memcpy(rec->axis_vec, a, sizeof a);
        std::memcpy(rec->ref_vec, x, sizeof x);
        return rec;
    }
    const gdx_nurb_surf *Surf(db_ptr h)
    {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &r), 0);
        locked_.push_back(h);
        return static_cast<const gdx_nurb_surf *>(r);
    }
    db_ptr Convert(db_ptr surface, int *status = nullptr, double tol = 1e-6)
    {
        db_ptr out = MDA_NULL_PTR;
        const int s = gdx__ConvertSurfaceDbToNurbSurf(GDX_CONV_STORE, surface, model_, tol, 3, 3, 10, &out);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, 0);
        return out;
    }
    static Vec3 S(db_ptr surf, double u, double v, int flags = GDX_NORMALISED)
    {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(flags, surf, u, v, p), 0);
        return {p[0], p[1], p[2]};
    }
    int Live()
    {
        mda_ModelInfo info;
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    std::vector<db_ptr> locked_;
};

} // namespace gcv_surf_test
