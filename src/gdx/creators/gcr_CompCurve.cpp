// gcr_CompCurve - creates a composite curve from blocks of member handles, senses and
// parameter lengths, and derives its plane, closure and continuity once stored.
#include <cmath>

#include "gcr_private.h"
#include "mda_lock.h"
#include "zox.h"

namespace {
// Turns blocks handed over by the caller into a stored composite curve. The blocks go under a
// gcr__Owned before any test, so each refusal can pass through its Fail; after the checks they are
// chained to a new record, which is then stored. Plane, closure and continuity are worked out only
// after that, because the queries for them take a handle. If one of them fails the entity is
// deleted again, and out receives the handle only when every step has succeeded.
constexpr const char *kName = "gcr_CompCurve";

// Returns the first refusal, or 0. The order matters: the count is bounded before block sizes are
// computed from it, and the blocks are checked before their elements are read.
int check_args(int n, const db_ptr *curves, const char *senses, const double *parm_range, int model)
{
    if (const int rc = gcr__CheckModel(model))
        return rc;
    // Keeps the byte size of n doubles within 32 bits: INT32_MAX / 8 is 268435455, which gives
    // 2147483640 bytes.
    if (n <= 0 || n > INT32_MAX / 8)
        return gcr__Refuse(GCR_COMP_CURVE_NUM_CURVES);
    if (const int rc = gcr__CheckBlock(curves, int64_t(n) * int64_t(sizeof(db_ptr))))
        return rc;
    if (senses != nullptr)
        if (const int rc = gcr__CheckBlock(senses, n))
            return rc;
    if (parm_range != nullptr)
        if (const int rc = gcr__CheckBlock(parm_range, int64_t(n) * int64_t(sizeof(double))))
            return rc;
    for (int i = 0; i < n; ++i) {
        const db_ptr c = curves[i];
        // Members must live in the composite's own model. The validity test stands before the type
        // lookup, so the lookup is not reached for an invalid handle.
        if (mda_PtrModel(c) != model || !mda_IsValidPtr(c) || !gdx_IsCurveType(gdx_TypeCode(mda_GetEntityTF(c))))
            return gcr__Refuse(GCR_INVALID_PTR);
        if (senses != nullptr && senses[i] != 0 && senses[i] != 1)
            return gcr__Refuse(GCR_INVALID_ARG);
        if (parm_range != nullptr && !(parm_range[i] > 0.0 && std::isfinite(parm_range[i])))
            return gcr__Refuse(GCR_INVALID_ARG);
    }
    return 0;
}

// The derived fields of the stored composite: plane, closure, continuity (with the joint
// orders under GCR_JOINT_CODES).
int derive(int flags, db_ptr handle, const gdx_ContTolerances *tolerances)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int rc = lock.Lock(0, handle, &record))
        return rc;
    auto *rec = static_cast<gdx_comp_curve *>(record);
    int planar = 0, xy_planar = 0, closed = 0, order = 0;
    double d = 0.0, normal[3] = {0.0, 0.0, 0.0};
    // Each query runs only while rc is 0, so the first error is the code that reaches Release.
    int rc = gdx__CurvePlaneDb(0, handle, gcr__Tol().COPLANAR_TOL, &planar, &xy_planar, &d, normal);
    if (rc == 0) {
        rec->planar = static_cast<char>(planar);
        rec->xy_planar = static_cast<char>(xy_planar);
        for (int k = 0; k < 3; ++k)
            rec->plane_normal[k] = normal[k];
        rc = gdx_IsCurveClosed(0, handle, &closed);
    }
    if (rc == 0) {
        rec->closed = static_cast<char>(closed);
        const int cont_flags = GDX_CONT_GEOMETRIC | ((flags & GCR_JOINT_CODES) ? GDX_CONT_JOINT_CODES : 0);
        rc = gdx__CompCurveJointContinuityDb(cont_flags, handle, tolerances, &order);
    }
    if (rc == 0)
        rec->continuity = static_cast<char>(order);
    // Only a complete success unlocks the record as modified. After an error some fields may
    // already be written, but the caller then deletes the entity.
    return lock.Release(rc, rc == 0 ? MDA_UNLOCK_MODIFIED : 0);
}
} // namespace

int gcr_CompCurve(int flags, db_ptr source, const gdx_ContTolerances *tolerances, int n, db_ptr *curves,
                  char *senses, double *parm_range, int model, db_ptr *out)
{
    gcr__Owned owned(kName);
    owned.blocks[0] = curves;
    owned.blocks[1] = senses;
    owned.blocks[2] = parm_range;
    if (out == nullptr || curves == nullptr || tolerances == nullptr)
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    *out = MDA_NULL_PTR;
    // One block given twice would be taken over twice: it is freed once and refused.
    bool repeated = false;
    // If curves and senses are the same block, i = 1 and j = 0 match and slot 1 is cleared,
    // leaving slot 0 to free it. A cleared slot is null and cannot match again.
    for (int i = 1; i < 3; ++i)
        for (int j = 0; j < i; ++j)
            if (owned.blocks[i] != nullptr && owned.blocks[i] == owned.blocks[j]) {
                owned.blocks[i] = nullptr;
                repeated = true;
            }
    if (repeated)
        return owned.Fail(gcr__Refuse(GCR_INVALID_ARG), __LINE__);
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (const int rc = check_args(n, curves, senses, parm_range, model))
            return owned.Fail(rc, __LINE__);
    } else if (n <= 0) {
        return owned.Fail(gcr__Refuse(GCR_COMP_CURVE_NUM_CURVES), __LINE__);
    }

    if (const int rc = gcr__AllocRecord(owned, model, GDX_COMP_CURVE))
        return owned.Fail(rc, __LINE__);
    auto *rec = static_cast<gdx_comp_curve *>(owned.record);
    if (const int rc = mda_InitEntityDefaults(0, rec))
        return owned.Fail(rc, __LINE__);
    rec->num_of_curves = n;
    // The number passed to Chain is the slot in owned.blocks: 0 for the curves, 1 for the senses,
    // 2 for the parameter lengths.
    if (const int rc = owned.Chain(0, &rec->curves))
        return owned.Fail(rc, __LINE__);
    if (const int rc = owned.Chain(1, &rec->sense))
        return owned.Fail(rc, __LINE__);
    if (const int rc = owned.Chain(2, &rec->parm_range))
        return owned.Fail(rc, __LINE__);

    db_ptr handle = MDA_NULL_PTR;
    // The handle goes into a local variable, so out stays null until the derived fields are done.
    if (const int rc = owned.Store(MDA_ADD_BACKPTRS, source, &handle))
        return owned.Fail(rc, __LINE__);

    // Once stored the composite belongs to the model: when a derived field cannot be
    // computed it is deleted again, and the caller gets no handle.
    if (const int rc = derive(flags, handle, tolerances)) {
        // A failed delete replaces the code from derive with ZOX_CLEANUP_ERR.
        if (mda_DeleteEntity(0, handle) != 0)
            return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, __LINE__);
        return rc;
    }
    *out = handle;
    return 0;
}
