// gdx_curve_support.h - helpers for tests of curve evaluation: a started library with
// one open GDX model, builders that store curve entities of every type directly from
// their fields, a small deterministic generator, and comparison helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "gdx.h"
#include "gdx_model_support.h"
#include "mda.h"
#include "mda_private.h"
#include "mpm.h"
#include "mpm_state.h"
#include "zox.h"

namespace gdx_curve_test {

struct Vec3 {
    double x, y, z;
};
struct Hom {
    double wx, wy, wz, w;
};

// The classic linear congruential generator: the same numbers on every platform.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    int Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Next() / 32767.0; }

private:
    uint32_t state_;
};

// The number of locks held on a stored entity.
inline uint32_t LockCount(db_ptr handle)
{
    const mda_EntityEntry *entry = mda__HandleEntry(handle);
    return entry ? mda_LockCount(entry->status) : 0xffffffffu;
}

// The last issued code and severity of the message system.
inline mpm_MsgCode LastCode() { return mpm_state ? mpm_state->last_code : -1; }
inline int32_t LastSeverity() { return mpm_state ? mpm_state->last_severity : -1; }

// A started library (core and GDX) with one open GDX model, stopped and cleaned up
// after the test.
class CurveModel : public gdx_model_test::GdxLibrary<> {
protected:
    CurveModel() : GdxLibrary("gdx_curve_test") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GdxLibrary::SetUp());
        model_ = gdx_model_test::OpenGdxModel();
        ASSERT_NE(model_, 0);
    }

    template <class R>
    R *NewRecord(int code)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(code), &record), 0);
        return static_cast<R *>(record);
    }
    db_ptr Store(void *record)
    {
        db_ptr handle = MDA_NULL_PTR;
        EXPECT_EQ(mda_AddEntity(MDA_ADD_BACKPTRS, record, &handle), 0);
        return handle;
    }
    template <class T>
    static void Copy(void *record, T **field, const T *values, std::size_t count)
    {
        ASSERT_EQ(mda_AllocMem(0, record, static_cast<int32_t>(sizeof(T) * count), field), 0);
        std::memcpy(*field, values, sizeof(T) * count);
    }
    static void SetMatrix(void *record, mth_Matrix34 **field, const mth_Matrix34 *matrix)
    {
        if (matrix != nullptr)
            Copy(record, field, matrix, 1);
    }

    // A NURB curve from homogeneous control points (w x, w y, w z, w); bounds default to
    // the knot domain.
    db_ptr Nurb(int degree, const std::vector<double> &knots, const std::vector<Hom> &points, bool rational,
                bool xy_planar = false, const double *bounds = nullptr)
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
        rec->bounds[0] = bounds ? bounds[0] : knots[degree];
        rec->bounds[1] = bounds ? bounds[1] : knots[knots.size() - degree - 1];
        return Store(rec);
    }
    db_ptr Arc(double cx, double cy, double z, double radius, double a0, double a1,
               const mth_Matrix34 *matrix = nullptr)
    {
        auto *rec = NewRecord<gdx_arc>(GDX_ARC);
        rec->center[0] = cx;
        rec->center[1] = cy;
        rec->z_depth = z;
        rec->radius = radius;
        rec->start_angle = a0;
        rec->end_angle = a1;
        SetMatrix(rec, &rec->matrix, matrix);
        return Store(rec);
    }
    db_ptr Conic(int form, const double (&coeffs)[5], double t0, double t1, double angle = 0.0,
                 const mth_Matrix34 *matrix = nullptr)
    {
        auto *rec = NewRecord<gdx_conic>(GDX_CONIC);
        rec->crvtyp = static_cast<char>(form);
        std::memcpy(rec->coeffs, coeffs, sizeof coeffs);
        rec->t0 = t0;
        rec->t1 = t1;
        rec->angle = angle;
        SetMatrix(rec, &rec->matrix, matrix);
        return Store(rec);
    }
    // A spline curve; coefs[s] holds the 3 (degree + 1) doubles of segment s: x
    // coefficients, then y, then z, constant term first.
    db_ptr Spline(int degree, const std::vector<double> &breaks, const std::vector<std::vector<double>> &coefs)
    {
        auto *rec = NewRecord<gdx_spline_curve>(GDX_SPLINE_CURVE);
        rec->degree = degree;
        rec->order = degree + 1;
        rec->nsegs = static_cast<int32_t>(breaks.size()) - 1;
        Copy(rec, &rec->t, breaks.data(), breaks.size());
        EXPECT_EQ(mda_AllocArray(0, rec, sizeof(double), &rec->xyz_coefs, 2, rec->nsegs, 3 * rec->order), 0);
        for (int s = 0; s < rec->nsegs; ++s)
            for (int k = 0; k < 3 * rec->order; ++k)
                rec->xyz_coefs[s][k] = coefs[s][k];
        return Store(rec);
    }
    db_ptr Polyline(const std::vector<Vec3> &points)
    {
        auto *rec = NewRecord<gdx_polyline>(GDX_POLYLINE);
        rec->num_of_pnts = static_cast<int32_t>(points.size());
        EXPECT_EQ(mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double[3]) * points.size()), &rec->points), 0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            rec->points[i][0] = points[i].x;
            rec->points[i][1] = points[i].y;
            rec->points[i][2] = points[i].z;
        }
        return Store(rec);
    }
    // A composite; senses (1 along, 0 reversed) and lengths are optional.
    db_ptr Composite(const std::vector<db_ptr> &members, const std::vector<char> &senses = {},
                     const std::vector<double> &lengths = {})
    {
        auto *rec = NewRecord<gdx_comp_curve>(GDX_COMP_CURVE);
        rec->num_of_curves = static_cast<int32_t>(members.size());
        Copy(rec, &rec->curves, members.data(), members.size());
        if (!senses.empty())
            Copy(rec, &rec->sense, senses.data(), senses.size());
        if (!lengths.empty())
            Copy(rec, &rec->parm_range, lengths.data(), lengths.size());
        return Store(rec);
    }
    db_ptr Offset(Vec3 normal, double distance, double t0, double t1, db_ptr base)
    {
        auto *rec = NewRecord<gdx_offset_curve>(GDX_OFFSET_CURVE);
        rec->plane_normal[0] = normal.x;
        rec->plane_normal[1] = normal.y;
        rec->plane_normal[2] = normal.z;
        rec->off_distance = distance;
        rec->t0 = t0;
        rec->t1 = t1;
        rec->curve = base;
        return Store(rec);
    }
    db_ptr Trim(int sense, double t0, double t1, db_ptr base)
    {
        auto *rec = NewRecord<gdx_trim_curve>(GDX_TRIM_CURVE);
        rec->sense = static_cast<char>(sense);
        rec->t0 = t0;
        rec->t1 = t1;
        rec->curve = base;
        return Store(rec);
    }
    // A straight NURB line of degree 1 from a to b over [t0, t1].
    db_ptr Line(Vec3 a, Vec3 b, double t0 = 0.0, double t1 = 1.0)
    {
        return Nurb(1, {t0, t0, t1, t1}, {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}}, false);
    }

public:
    // Evaluates and returns the n + 1 entries; the status goes to *status (expected 0
    // when status is null).
    static std::vector<Vec3> Eval(int flags, db_ptr curve, double t, int n, int *status = nullptr)
    {
        std::vector<double> raw(3 * static_cast<std::size_t>(n + 1), 1e300);
        const int s = gdx_EvalCurveDerivs(flags, curve, t, n, reinterpret_cast<double(*)[3]>(raw.data()));
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, 0) << "at t = " << t;
        std::vector<Vec3> out(static_cast<std::size_t>(n + 1));
        for (int k = 0; k <= n; ++k)
            out[k] = {raw[3 * k], raw[3 * k + 1], raw[3 * k + 2]};
        return out;
    }

protected:
    int model_ = 0;
};

inline double Dist(const Vec3 &a, const Vec3 &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
inline double Norm(const Vec3 &a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

inline std::ostream &operator<<(std::ostream &os, const Vec3 &v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline testing::AssertionResult VecNear(const char *ea, const char *eb, const char *, const Vec3 &a, const Vec3 &b,
                                        double tol)
{
    if (Dist(a, b) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ea << " = " << a << " and " << eb << " = " << b << " differ by "
                                       << Dist(a, b) << " > " << tol;
}
inline testing::AssertionResult VecEq(const char *ea, const char *eb, const Vec3 &a, const Vec3 &b)
{
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ea << " = " << a << " is not exactly " << eb << " = " << b;
}

} // namespace gdx_curve_test

// Vector comparisons that take streamed context like the other assertions.
#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::gdx_curve_test::VecNear, a, b, tol)
#define EXPECT_VEC_EQ(a, b) EXPECT_PRED_FORMAT2(::gdx_curve_test::VecEq, a, b)
