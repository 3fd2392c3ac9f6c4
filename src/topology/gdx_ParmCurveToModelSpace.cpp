// gdx_ParmCurveToModelSpace - the model-space curve of a parameter-space curve on a
// surface: exact roads where they exist, else pieces sampled and fitted.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bsp.h"
#include "gcv.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
// Turns a curve in a surface's parameter space into a curve in model space. The public function
// locks the surface, tries the planar conversion first and calls build only when that reports
// GDX_NOPLANE. build splits the curve into classified intervals and makes lines, iso curves or
// fitted curves from them. A lone piece is then returned as it is, while several are joined into
// one NURB curve or wrapped in a composite. Unstored pieces belong to Pieces until they are handed
// on, so an early return frees them, and hand_back takes over the final record.
constexpr const char *kSource = "gdx_ParmCurveToModelSpace";
constexpr int kCleanupLine = 1192;
// Interval lengths and iso offsets at or below this count as zero.
constexpr double kIntervalTol = 1e-9;

// The unstored pieces, freed with everything they reference unless handed on.
struct Pieces {
    void **p = nullptr;
    // Counts the filled slots, not the allocated ones. A slot set back to null has been handed on
    // and is skipped by the destructor.
    int n = 0;
    ~Pieces()
    {
        for (int i = 0; i < n; ++i)
            if (p[i])
                gdx__FreeEntityRecordTree(0, p[i]);
        std::free(p);
    }
};

template <class T>
struct Malloced {
    // Released with std::free, so only memory from the malloc family may be put here. The holder
    // must not be copied, or both copies would free the same block.
    T *p = nullptr;
    ~Malloced() { std::free(p); }
};

// Sets the origin and stores the record (handle through out) or hands it back.
int hand_back(int flags, void *record, db_ptr origin, void *out)
{
    mda_SetOrigPtr(1, record, origin);
    // The flag also decides what out must point at: a db_ptr when storing, a record pointer
    // otherwise.
    if (flags & GDX_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, record, &handle)) {
            // The record is consumed even on failure, so a caller must not free it again.
            gdx__FreeEntityRecordTree(0, record);
            return status;
        }
        *static_cast<db_ptr *>(out) = handle;
    } else {
        *static_cast<void **>(out) = record;
    }
    return 0;
}

// Evaluates the curve at t in its own range, not a normalised one, and keeps the first two
// coordinates as u and v.
int parm_uv(db_ptr parm, double t, double uv[2])
{
    double c[1][3];
    if (int status = gdx_EvalCurveDerivs(0, parm, t, 0, c))
        return status;
    uv[0] = c[0][0];
    uv[1] = c[0][1];
    return 0;
}

// The iso piece of a straight interval: the surface's iso curve between the ends, as an
// unstored record. *record stays null when the piece has to be fitted instead (its degree
// is above the fit degree, which this build cannot lower without a refit).
int iso_piece(int flags, db_ptr surface, bool along_v, double value, double s0, double s1, double tol, int limit,
              int degree, int model, void **record)
{
    *record = nullptr;
    // This iso curve is a stored temporary. Each path below deletes it, and only an unstored copy
    // of its record leaves the function.
    db_ptr iso = MDA_NULL_PTR;
    if (int status = gdx_ExtractSubIsoCurve(along_v ? GDX_CONV_ISO_ALONG_V : 0, surface, model, value, s0, s1, tol,
                                            limit, &iso))
        return status;
    // A single NURB result needs every piece to be a NURB curve, since the join treats all the
    // records as such.
    if ((flags & GDX_MC_SINGLE_NURB) && gdx_TypeCode(mda_GetEntityTF(iso)) != GDX_NURB_CURVE) {
        db_ptr converted = MDA_NULL_PTR;
        const int status = gdx_ConvertCurveToNurbCurve(GDX_CONV_STORE | GDX_CONV_KEEP_RATIONAL, iso, model, tol,
                                                       degree, 100, &converted);
        // The unconverted curve is deleted before the status is looked at, so a failed conversion
        // does not leave it behind.
        gdx_DeleteEntityTree(0, iso);
        if (status != 0)
            return status;
        iso = converted;
    }
    void *stored = nullptr;
    if (int status = mda_Lock(0, iso, &stored)) {
        gdx_DeleteEntityTree(0, iso);
        return status;
    }
    // The copy has to be taken while the lock holds the stored record, because the entity is
    // unlocked and deleted right after.
    void *copy = nullptr;
    int status = mda_CopyEntityMem(0, model, stored, &copy);
    int iso_degree = 0;
    if (status == 0)
        status = gdx__GetCurveRecDegree(0, copy, &iso_degree);
    mda_Unlock(0, iso);
    // A failed delete is reported only if nothing failed earlier, so the first error is the one
    // returned.
    if (int rc = gdx_DeleteEntityTree(0, iso); rc != 0 && status == 0)
        status = rc;
    if (status != 0) {
        if (copy)
            mda_FreeMem(0, copy);
        return status;
    }
    // Success with a null record is the signal to fit: an iso curve of degree 5 against a fit
    // degree of 3 is dropped here and the caller fits that interval.
    if (iso_degree > degree) {
        mda_FreeMem(0, copy);
        return 0;
    }
    *record = copy;
    return 0;
}

int build(int flags, db_ptr surface, db_ptr parm, double tol, int limit, int degree, int model, void *out,
          double *max_deviation)
{
    const double pspt = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    db_ptr origin = MDA_NULL_PTR;
    if (int status = mda_GetOrigPtr(0, surface, &origin))
        return status;
    int closed = 0;
    if (int status = gdx_IsCurveClosed(GDX_CLOSED_PARM_SPACE, parm, &closed))
        return status;
    gdx_SurfRange sr;
    gdx_CurveRange cr;
    if (int status = gdx_GetSurfaceRange(0, surface, sr))
        return status;
    if (int status = gdx_GetCurveRange(0, parm, cr))
        return status;
    int degenerate = 0;
    if (int status = gdx__IsCurveDegenerate(0, parm, pspt, &degenerate))
        return status;
    // A curve that shrinks to a point within the parameter-space tolerance is evaluated once, at
    // the middle of its range, and becomes a point curve. No intervals are classified for it.
    if (degenerate) {
        double uv[2], p[3];
        if (int status = parm_uv(parm, 0.5 * (cr[0] + cr[1]), uv))
            return status;
        if (int status = gdx__CheckUV(0, &uv[0], &uv[1], sr[0], sr[1], sr[2], sr[3]))
            return status;
        if (int status = gdx_EvalSurfPoint(0, surface, uv[0], uv[1], p))
            return status;
        gdx_nurb_curve *point = nullptr;
        if (int status = gdx_MakeNurbPoint(0, model, p, &point))
            return status;
        return hand_back(flags, point, origin, out);
    }
    int u_degree = 0, v_degree = 0;
    if (int status = gdx_GetSurfaceDegree(0, surface, &u_degree, &v_degree))
        return status;
    Malloced<double[2]> iv;
    Malloced<char> cls;
    int count = 0;
    if (int status = gdx__ClassifyCurveIntervals(0, parm, kIntervalTol, &iv.p, &cls.p, &count))
        return status;
    // Short degenerate intervals go into their neighbours.
    for (int i = 0; i < count;) {
        // Only short degenerate intervals are merged. A longer one stays and becomes a line in the
        // loop further down.
        if (cls.p[i] != GDX_PIECE_DEGENERATE || iv.p[i][1] - iv.p[i][0] > kIntervalTol) {
            ++i;
            continue;
        }
        // The interval takes over the end and class of its successor, and the rest move down one
        // place. With [0, 0] degenerate and [0, 1] straight, the result is a single straight [0,
        // 1]. i does not advance, so the merged interval is tested again.
        if (i + 1 < count) {
            iv.p[i][1] = iv.p[i + 1][1];
            cls.p[i] = cls.p[i + 1];
            for (int k = i + 1; k + 1 < count; ++k) {
                iv.p[k][0] = iv.p[k + 1][0];
                iv.p[k][1] = iv.p[k + 1][1];
                cls.p[k] = cls.p[k + 1];
            }
            --count;
        } else if (i > 0) {
            // The last interval has no successor, so its predecessor is stretched to its end and
            // the coverage of the range stays complete.
            iv.p[i - 1][1] = iv.p[i][1];
            --count;
        } else {
            // A sole interval has no neighbour to join, and without the break the loop would never
            // end.
            break;
        }
    }
    Pieces pieces;
    // At least one slot is requested because calloc may return null for a size of zero, which
    // would look like a lack of memory. Each interval adds at most one piece, so count slots are
    // enough.
    pieces.p = static_cast<void **>(std::calloc(static_cast<std::size_t>(std::max(count, 1)), sizeof(void *)));
    if (pieces.p == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (int i = 0; i < count; ++i) {
        const double a = iv.p[i][0], b = iv.p[i][1];
        const int c = cls.p[i];
        void *piece = nullptr;
        bool fit = false;
        if (c == GDX_PIECE_DEGENERATE) {
            double ua[2], ub[2], pa[3], pb[3];
            if (int status = parm_uv(parm, a, ua))
                return status;
            if (int status = parm_uv(parm, b, ub))
                return status;
            // Clamping keeps the evaluation inside the surface range: with a range of 0 to 1, a u
            // of 1.02 is evaluated at 1.
            ua[0] = std::clamp(ua[0], sr[0], sr[1]);
            ua[1] = std::clamp(ua[1], sr[2], sr[3]);
            ub[0] = std::clamp(ub[0], sr[0], sr[1]);
            ub[1] = std::clamp(ub[1], sr[2], sr[3]);
            if (int status = gdx_EvalSurfPoint(0, surface, ua[0], ua[1], pa))
                return status;
            if (int status = gdx_EvalSurfPoint(0, surface, ub[0], ub[1], pb))
                return status;
            if (int status = gdx_MakeNurbLine(0, model, pa, pb, &piece))
                return status;
        } else if (c == GDX_PIECE_STRAIGHT && (count > 1 || !closed)) {
            double ua[2], ub[2];
            if (int status = parm_uv(parm, a, ua))
                return status;
            if (int status = parm_uv(parm, b, ub))
                return status;
            if (int status = gdx__CheckUV(0, &ua[0], &ua[1], sr[0], sr[1], sr[2], sr[3]))
                return status;
            if (int status = gdx__CheckUV(0, &ub[0], &ub[1], sr[0], sr[1], sr[2], sr[3]))
                return status;
            const double du = std::fabs(ua[0] - ub[0]), dv = std::fabs(ua[1] - ub[1]);
            // An interval without extent in u and v yields no piece, so pieces.n can end up
            // smaller than count.
            if (du <= kIntervalTol && dv <= kIntervalTol)
                continue;
            // True when the flag is absent. The surface degree then does not bar the iso attempt,
            // though iso_piece still turns down a curve whose own degree is too high.
            const bool within = !(flags & GDX_MC_ISO_WITHIN_DEGREE);
            // Constant u means the piece runs along v. The two u values are averaged, and the v
            // ends are passed in the curve's direction, so the first may be the larger.
            if (du <= kIntervalTol && (within || degree >= v_degree)) {
                if (int status = iso_piece(flags, surface, true, 0.5 * (ua[0] + ub[0]), ua[1], ub[1], tol, limit,
                                           degree, model, &piece))
                    return status;
            } else if (dv <= kIntervalTol && (within || degree >= u_degree)) {
                if (int status = iso_piece(flags, surface, false, 0.5 * (ua[1] + ub[1]), ua[0], ub[0], tol, limit,
                                           degree, model, &piece))
                    return status;
            }
            // Still null when the line is oblique, when the degree test barred the iso curve or
            // when iso_piece declined it.
            fit = piece == nullptr;
        } else {
            fit = true;
        }
        if (fit) {
            // Only fitted pieces contribute to the reported deviation, and the largest one counts:
            // 0.002 and 0.005 report 0.005.
            gdx_nurb_curve *fitted = nullptr;
            double deviation = 0.0;
            if (int status = gdx__FitParmCurvePiece(surface, parm, a, b, c, tol, limit, degree, model, &fitted,
                                                    &deviation))
                return status;
            *max_deviation = std::max(*max_deviation, deviation);
            piece = fitted;
        }
        // Appending at pieces.n rather than at i keeps the array free of gaps after skipped
        // intervals.
        pieces.p[pieces.n++] = piece;
    }
    if (pieces.n == 0)
        return mpm_IssueMessage(0, GDX_NOCOMPOSITE, MPM_ERROR);
    const double mspt = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    void *result = nullptr;
    if (pieces.n == 1) {
        result = pieces.p[0];
        // Clearing the slot keeps the destructor from freeing the record that is about to be
        // returned.
        pieces.p[0] = nullptr;
    } else if (flags & GDX_MC_SINGLE_NURB) {
        // The joined curve is a new result. The pieces stay with Pieces and are freed on return.
        if (int status = gdx_JoinNurbCurves(0, model, pieces.n, reinterpret_cast<gdx_nurb_curve *const *>(pieces.p),
                                            mspt, &result))
            return status;
    } else {
        Malloced<db_ptr> handles;
        handles.p = static_cast<db_ptr *>(std::calloc(static_cast<std::size_t>(pieces.n), sizeof(db_ptr)));
        if (handles.p == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        // Stored pieces are no longer covered by Pieces, so a failure has to delete them through
        // their handles.
        auto drop_stored = [&](int stored) {
            for (int k = 0; k < stored; ++k)
                gdx_DeleteEntityTree(0, handles.p[k]);
        };
        for (int k = 0; k < pieces.n; ++k) {
            mda_SetOrigPtr(1, pieces.p[k], origin);
            if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, pieces.p[k], &handles.p[k])) {
                // Only handles 0 to k - 1 exist at this point. Piece k and those after it are
                // still in their slots and are freed by Pieces.
                drop_stored(k);
                return status;
            }
            pieces.p[k] = nullptr;
        }
        // The composite refers to its pieces by handle, so they are stored even when GDX_STORE is
        // not set. Passing 0 as flags brings back an unstored record, leaving the choice of
        // storing it to hand_back.
        if (int status = gdx_MakeCompositeCurve(0, origin, pieces.n, handles.p, nullptr, nullptr, nullptr, model,
                                                mspt, &result)) {
            drop_stored(pieces.n);
            return status;
        }
    }
    return hand_back(flags, result, origin, out);
}
} // namespace

int gdx_ParmCurveToModelSpace(int flags, db_ptr surface, db_ptr parm_curve, double tol, int limit, int degree,
                              int model, void *out, double *max_deviation)
{
    // Checked before anything is locked or written, so a bad degree leaves both outputs untouched.
    if (degree < 1 || degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_BAD_FIT_DEGREE, MPM_ERROR, degree, GDX_MAX_DEG + 1);
    // A tolerance that is not positive would make every fit loop and every iteration
    // count meaningless.
    if (out == nullptr || max_deviation == nullptr || !(tol > 0.0) || !std::isfinite(tol))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The record is not read here. The lock is held so that the surface stays locked until the
    // conversion is done.
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    *max_deviation = 0.0;
    gdx__ModelTolGuard mspt;
    // Any status other than GDX_NOPLANE, success or error, is final. On the planar road the
    // deviation stays at the 0 set above.
    int status = gdx__ParmCurveToModelOnPlane(flags, parm_curve, model, surface, out);
    if (status == GDX_NOPLANE)
        status = build(flags, surface, parm_curve, tol, limit, degree, model, out, max_deviation);
    return lock.Release(status, 0, kSource, kCleanupLine);
}
