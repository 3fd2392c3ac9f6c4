// gcr_creator_support.h - a started library with one open GDX model for tests of the
// creators: memory blocks from arrays, the model's entity count, the number of times a
// message was issued, a heap that counts its live blocks and can refuse the k-th
// allocation, and an independent evaluation of NURB curves from raw data.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "gdx_model_support.h"
#include "mda.h"
#include "mda_mem_private.h"
#include "mpm.h"
#include "mpm_test_support.h"

namespace gcr_test {

// A heap that counts live blocks and refuses allocation number fail_at (0-based, -1:
// never) once armed.
struct CountingHeap {
    static inline long live = 0;
    static inline long allocs = 0;
    static inline long fail_at = -1;
    static void *Alloc(std::size_t bytes)
    {
        if (fail_at >= 0 && allocs++ == fail_at)
            return nullptr;
        void *p = std::malloc(bytes);
        if (p)
            ++live;
        return p;
    }
    static void Free(void *p)
    {
        if (p)
            --live;
        std::free(p);
    }
    static void Install()
    {
        mda__HeapAlloc = Alloc;
        mda__HeapFree = Free;
        live = allocs = 0;
        fail_at = -1;
    }
    static void Arm(long k)
    {
        allocs = 0;
        fail_at = k;
    }
    static void Disarm() { fail_at = -1; }
};

class CreatorModel : public gdx_model_test::GdxLibrary<> {
protected:
    CreatorModel() : GdxLibrary("gcr_test") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GdxLibrary::SetUp());
        model_ = gdx_model_test::OpenGdxModel();
        ASSERT_NE(model_, 0);
    }

    // An independent block holding the values.
    template <class T>
    static T *Block(const std::vector<T> &values)
    {
        T *block = nullptr;
        EXPECT_EQ(mda_AllocMem(0, nullptr, static_cast<int32_t>(values.size() * sizeof(T)), &block), 0);
        if (block && !values.empty())
            std::memcpy(block, values.data(), values.size() * sizeof(T));
        return block;
    }
    int Entities() const
    {
        mda_ModelInfo info{};
        return mda_GetModelInfo(model_, &info) == 0 ? info.live_count : -1;
    }
    static int Issued(mpm_MsgCode code)
    {
        const mpm_MsgCount *count = mpm_test::CountRecord(code);
        return count ? count->issued : 0;
    }
    // The point of a stored curve at t.
    static std::vector<double> Point(db_ptr curve, double t, int flags = 0)
    {
        double out[1][3] = {};
        EXPECT_EQ(gdx_EvalCurveDerivs(flags, curve, t, 0, out), 0) << "t = " << t;
        return {out[0][0], out[0][1], out[0][2]};
    }

    int model_ = 0;
};

// The point at t of the NURB curve of degree p with knots U and homogeneous points P
// (4 doubles each), by de Boor's algorithm in homogeneous space; t in [U[p], U[n]].
inline std::vector<double> DeBoor(int p, const std::vector<double> &U, const std::vector<double> &P, double t)
{
    const int n = static_cast<int>(P.size() / 4);
    int k = p;
    while (k < n - 1 && !(t < U[k + 1]))
        ++k;
    while (k > p && !(U[k] < U[k + 1]))
        --k; // t at the domain end: the last non-empty span
    std::vector<double> d(4 * (p + 1));
    for (int j = 0; j <= p; ++j)
        for (int c = 0; c < 4; ++c)
            d[4 * j + c] = P[4 * (j + k - p) + c];
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = j + k - p;
            const double den = U[i + p - r + 1] - U[i];
            const double a = den > 0 ? (t - U[i]) / den : 0.0;
            for (int c = 0; c < 4; ++c)
                d[4 * j + c] = (1 - a) * d[4 * (j - 1) + c] + a * d[4 * j + c];
        }
    const double w = d[4 * p + 3];
    return {d[4 * p] / w, d[4 * p + 1] / w, d[4 * p + 2] / w};
}

// A stored record, locked while the object lives.
template <class R>
struct Locked {
    db_ptr handle;
    R *rec = nullptr;
    explicit Locked(db_ptr h) : handle(h)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &record), 0);
        rec = static_cast<R *>(record);
    }
    ~Locked()
    {
        if (rec)
            mda_Unlock(0, handle);
    }
    R *operator->() const { return rec; }
};

inline double Dist(const std::vector<double> &a, const std::vector<double> &b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace gcr_test
