// gcv_native_support.h - fixture of the tests of NURB curves turned into native curves:
// a model with curve builders, one-span quadratics, locked records, stored-entity counts
// and the conversions of the library called with their results stored.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gcv.h"
#include "gcv_private.h"
#include "gdx_curve_support.h"

namespace gcv_native_test {

using namespace gdx_curve_test;

constexpr double kPi = 3.141592653589793;

class NativeModel : public CurveModel {
protected:
    void TearDown() override
    {
        for (db_ptr h : locked_)
            mda_Unlock(0, h);
        CurveModel::TearDown();
    }
    // The record of a stored entity, locked until the end of the test.
    template <class R>
    const R *Rec(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        locked_.push_back(h);
        return static_cast<const R *>(rec);
    }
    int Live()
    {
        mda_ModelInfo info;
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    // The one-span quadratic P0, P1, P2 with weights 1, w1, 1 (rational unless told).
    db_ptr Quad(Vec3 p0, Vec3 p1, Vec3 p2, double w1, bool rational = true)
    {
        return Nurb(2, {0, 0, 0, 1, 1, 1}, {{p0.x, p0.y, p0.z, 1}, {w1 * p1.x, w1 * p1.y, w1 * p1.z, w1}, {p2.x, p2.y, p2.z, 1}},
                    rational);
    }
    // The stored NURB form of a native curve.
    db_ptr ToNurb(db_ptr native)
    {
        db_ptr h = MDA_NULL_PTR;
        EXPECT_EQ(gdx_ConvertCurveToNurbCurve(GDX_CONV_STORE, native, model_, 1e-9, 3, 100, &h), 0);
        return h;
    }
    // The stored native form of a NURB curve by its form byte.
    db_ptr ToNative(db_ptr nurb, int flags = 0, double tol = 1e-6, int expected = 0)
    {
        db_ptr h = MDA_NULL_PTR;
        EXPECT_EQ(gdx__ConvertNurbCurveToNative(flags | GDX_CONV_STORE, nurb, model_, tol, &h), expected);
        return h;
    }
    static int Type(db_ptr h) { return mda_TFType(mda_GetEntityTF(h)); }
    static Vec3 At(db_ptr h, double t, int flags = 0) { return Eval(flags, h, t, 0)[0]; }

    std::vector<db_ptr> locked_;
};

} // namespace gcv_native_test
