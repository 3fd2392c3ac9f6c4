// gcr_private.h - what the entity creators share: their flag bits, the model and argument
// checks with their GCR messages, and the ownership of the blocks and the record that a
// creator holds until it stores them.
#pragma once

#include <cstdint>

#include "gcr.h"
#include "gdx.h"
#include "gdx_private.h"
#include "mda.h"
#include "mpm.h"

// ---- flag bits of the creators ----

// Skip the GDX model test and the argument checks (the caller vouches for its data).
constexpr int GCR_SKIP_CHECKS = 0x10000;
// gcr_NurbCurve: the curve lies in a surface's parameter space (closed within
// PARM_SPACE_PNT_TOL instead of MODEL_SPACE_PNT_TOL).
constexpr int GCR_PARM_SPACE = 0x20000;
// gcr_CompCurve: also record the per-joint continuity orders.
constexpr int GCR_JOINT_CODES = 0x1;
// gdx__CreatePolylineFromPoints: store the record and hand back its handle.
constexpr int GCR_STORE = 0x1;

// 2 pi as the creators compare angles with it.
constexpr double GCR_TWO_PI = 6.283185307179586;

// ---- checks: each issues its message with severity ERROR and returns the code ----

// Issues code with severity ERROR; returns code.
inline int gcr__Refuse(mpm_MsgCode code)
{
    mpm_IssueMessage(0, code, MPM_ERROR);
    return code;
}

// 0 for an open GDX model, else GCR_INVALID_MODEL.
int gcr__CheckModel(int model);

// 0 for 1 <= degree <= GDX_MAX_DEG, else code (NURB_DEGREE, NURB_U_DEGREE, ...).
inline int gcr__CheckDegree(int degree, mpm_MsgCode code)
{
    return degree >= 1 && degree <= GDX_MAX_DEG ? 0 : gcr__Refuse(code);
}

// The most control points in one direction: the knot and point blocks stay below 2^31
// bytes.
constexpr int GCR_MAX_CTRL_PTS = (INT32_MAX / 32) - GDX_MAX_DEG - 2;

// 0 when n > 1, n >= degree + 1 and n is not absurdly large, else code (NURB_CTRL_PNTS,
// NURB_U_CTRL_PNTS, ...). The degree has been checked.
inline int gcr__CheckCtrlCount(int n, int degree, mpm_MsgCode code)
{
    return n > 1 && n >= degree + 1 && n <= GCR_MAX_CTRL_PTS ? 0 : gcr__Refuse(code);
}

// 0 when block is an independent plain memory block with at least bytes bytes of user
// data; GCR_NULL_MEMPTR for a null block, GCR_INVALID_ARG for anything else (a block that
// is too small for the counts given, chained, or not a memory block).
int gcr__CheckBlock(const void *block, int64_t bytes);

// 0 when all n values are finite, else GCR_INVALID_ARG.
int gcr__CheckFinite(int64_t n, const double *values);
// 0 when the x, y, z of count points (stride doubles apart) are finite, else
// GCR_INVALID_ARG; the weights of homogeneous points are left to gcr__CheckWeights.
int gcr__CheckFinitePoints(int64_t count, const double *points, int stride);

// The knot vector of one direction, num_of_knots = n + degree + 1 values: finite and
// non-decreasing with a domain knots[degree] < knots[n] of positive length; else
// GCR_INVALID_ARG.
int gcr__CheckKnots(int degree, int n, const double *knots);

// The active range of one direction over checked knots: finite, forward (range[0] <
// range[1]) and inside the domain [knots[degree], knots[n]] within KNOT_TOL (the repair
// snaps such ends), or exactly the first and last knots (the whole domain, as hosts pass
// it for unclamped knots); else GCR_INVALID_ARG.
int gcr__CheckRange(int degree, int n, const double *knots, const double range[2]);

// The weights of count homogeneous points (x, y, z, w each, stride doubles apart): each
// must be positive and finite, else GCR_NURB_WEIGHT_ZERO. *uniform (when not null) = 1
// when every weight lies within ZERO_TOL of the first.
int gcr__CheckWeights(int64_t count, const double *points, int stride, int *uniform);

// ---- ownership while creating ----

// What a creator owns before it stores: the record (with everything chained to it) and
// the blocks not yet chained. On failure Fail frees them; a free that itself fails turns
// the status into ZOX_CLEANUP_ERR (issued with the creator's name and the line).
struct gcr__Owned {
    static constexpr int MAX_BLOCKS = 4;
    const char *name;
    void *record = nullptr;
    void *blocks[MAX_BLOCKS] = {};

    explicit gcr__Owned(const char *creator) : name(creator) {}
    gcr__Owned(const gcr__Owned &) = delete;
    gcr__Owned &operator=(const gcr__Owned &) = delete;

    // Chains blocks[i] (when not null) behind the record as the variable var; the block
    // then belongs to the record. mda_AddMemory's code.
    int Chain(int i, void **var, int flags = 0);
    template <class T>
    int Chain(int i, T **var, int flags = 0)
    {
        return Chain(i, reinterpret_cast<void **>(var), flags);
    }
    // Frees what is still owned and returns status, or ZOX_CLEANUP_ERR (with line) when a
    // free fails. Afterwards nothing is owned.
    int Fail(int status, int line);
    // Stores the record: the source (when non-zero) as its origin, then mda_AddEntity with
    // add_flags; *out receives the handle. On success nothing is owned any more; on
    // failure the record is still owned (the caller then calls Fail).
    int Store(int add_flags, db_ptr source, db_ptr *out);
};

// Allocates the record of a type (code << 16, form 0) in model into owned.record.
inline int gcr__AllocRecord(gcr__Owned &owned, int model, int type_code)
{
    return mda_AllocEntityMem(0, model, gdx_MakeTF(type_code), &owned.record);
}

// The current tolerances (the defaults while GDX is not started).
inline const gdx_TolRecord &gcr__Tol()
{
    return gdx_Tolerances ? *gdx_Tolerances : gdx__DefaultTolerances;
}
