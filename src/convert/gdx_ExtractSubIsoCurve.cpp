// gdx_ExtractSubIsoCurve - the stored iso-parameter curve of a surface between two
// parameters of its running direction.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gcr.h"
#include "gcv_private.h"
#include "gpj.h"
#include "mda_lock.h"

namespace {

constexpr const char *kName = "gdx_ExtractSubIsoCurve";
constexpr int kLine = 544;

bool Unbounded(double x) { return std::fabs(x) >= FLT_MAX; }

// A stored entity made on the way: deleted with its tree unless taken.
class Held {
public:
    Held() = default;
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    Held &operator=(Held &&other) noexcept
    {
        Drop();
        h_ = other.Take();
        return *this;
    }
    ~Held() { Drop(); }
    db_ptr *Slot() { return &h_; }
    db_ptr Get() const { return h_; }
    db_ptr Take()
    {
        const db_ptr h = h_;
        h_ = MDA_NULL_PTR;
        return h;
    }
    // Deletes it now; 0 or the deletion's code.
    int Drop()
    {
        const db_ptr h = Take();
        return h != MDA_NULL_PTR ? gdx_DeleteEntityTree(0, h) : 0;
    }

private:
    db_ptr h_ = MDA_NULL_PTR;
};

// Whether a stored curve is a polyline of one point.
bool IsPointPolyline(db_ptr curve)
{
    if (gdx_TypeCode(mda_GetEntityTF(curve)) != GDX_POLYLINE)
        return false;
    void *raw = nullptr;
    if (mda_Lock(0, curve, &raw) != 0)
        return false;
    const bool one = static_cast<const gdx_polyline *>(raw)->num_of_pnts == 1;
    mda_Unlock(0, curve);
    return one;
}

// The parameter of the point on the curve nearest P. A projection that does not converge
// hands back the best point it found, which is taken.
int Project(db_ptr curve, const double P[3], double *t)
{
    double foot[3];
    const int status = gdx_ProjectPointCurve(GDX_PROJ_SEARCH, curve, P, 0.0, 10, foot, t);
    if (status != 0 && status != GDX_NOCONVERGE)
        return status;
    // The search may stop at a point within the point tolerance: Newton from there.
    double t2 = *t, foot2[3];
    const int again = gdx_ProjectPointCurve(0, curve, P, *t, 10, foot2, &t2);
    if ((again == 0 || again == GDX_NOCONVERGE) && mth_Distance(3, P, foot2) < mth_Distance(3, P, foot))
        *t = t2;
    return status == GDX_NOCONVERGE ? 0 : status;
}

// The piece of the stored iso curve from t1 to t2 in the sense, as a curve of its own
// type; the iso curve is deleted with the trim curve that cuts it (taken from held).
int TrimPiece(Held &iso, int sense, double t1, double t2, int model, db_ptr *piece)
{
    db_ptr trim = MDA_NULL_PTR;
    if (const int status = gcr_TrimCurve(0, MDA_NULL_PTR, sense, t1, t2, iso.Get(), model, &trim))
        return status;
    iso.Take();
    const int status = gdx_ConvertTrimCurve(GDX_CONV_STORE, trim, model, piece);
    const int cleanup = gdx_DeleteEntityTree(0, trim);
    if (status != 0)
        return status;
    if (cleanup != 0) {
        gdx_DeleteEntityTree(0, *piece);
        *piece = MDA_NULL_PTR;
        return mda_CleanupError(kName, kLine);
    }
    return 0;
}

// A rectangular trimmed surface: through its base, mapped by the trim's bounds and senses.
int RectTrimSubIso(int flags, db_ptr surface, const gdx_rect_trim_surf *rec, int model, double value, double start,
                   double end, double tol, int limit, db_ptr *curve)
{
    const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
    const double run[2] = {along_v ? rec->v0 : rec->u0, along_v ? rec->v1 : rec->u1};
    const double fix[2] = {along_v ? rec->u0 : rec->v0, along_v ? rec->u1 : rec->v1};
    const int run_sense = along_v ? rec->v_sense : rec->u_sense;
    const int fix_sense = along_v ? rec->u_sense : rec->v_sense;
    if (Unbounded(run[0]) || Unbounded(run[1]))
        return mpm_IssueMessage(0, GDX_INVALID_PARM_RANGE, MPM_ERROR, surface);
    gdx_SurfRange base_range;
    if (const int status = gdx_GetSurfaceRange(0, rec->surface, base_range))
        return status;
    int u_closed = 0, v_closed = 0;
    if (const int status = gdx_IsSurfaceClosed(0, rec->surface, &u_closed, &v_closed))
        return status;
    const double run_base[2] = {base_range[along_v ? 2 : 0], base_range[along_v ? 3 : 1]};
    const double fix_base[2] = {base_range[along_v ? 0 : 2], base_range[along_v ? 1 : 3]};
    const int run_closed = along_v ? v_closed : u_closed, fix_closed = along_v ? u_closed : v_closed;
    double mv = 0.0, ms = 0.0, me = 0.0;
    gdx__TrimToBaseParm(0, value, fix_closed, fix_sense, fix, fix_base, &mv);
    gdx__TrimToBaseParm(0, start, run_closed, run_sense, run, run_base, &ms);
    gdx__TrimToBaseParm(0, end, run_closed, run_sense, run, run_base, &me);
    if (!run_closed)
        return gdx_ExtractSubIsoCurve(flags, rec->surface, model, mv, ms, me, tol, limit, curve);
    Held iso;
    if (const int status = gdx_ExtractIsoCurve(flags | GDX_CONV_STORE, rec->surface, model, mv, tol, limit,
                                               reinterpret_cast<void **>(iso.Slot())))
        return status;
    if (IsPointPolyline(iso.Get())) {
        *curve = iso.Take();
        return 0;
    }
    // The ends of the piece on the trimmed surface, found on the closed iso curve.
    double p[2][3], t[2];
    for (int k = 0; k < 2; ++k) {
        const double s = k == 0 ? std::min(start, end) : std::max(start, end);
        if (const int status = gdx_EvalSurfPoint(0, surface, along_v ? value : s, along_v ? s : value, p[k]))
            return status;
        if (const int status = Project(iso.Get(), p[k], &t[k]))
            return status;
    }
    Held piece;
    if (const int status = TrimPiece(iso, run_sense, t[0], t[1], mda_PtrModel(iso.Get()), piece.Slot()))
        return status;
    if (end < start)
        if (const int status = gdx_ReverseCurve(0, piece.Get()))
            return status;
    *curve = piece.Take();
    return 0;
}

} // namespace

int gdx_ExtractSubIsoCurve(int flags, db_ptr surface, int model, double value, double start, double end, double tol,
                           int limit, db_ptr *curve)
{
    if (curve == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *curve = MDA_NULL_PTR;
    const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return lock.Release(status);
    const int type = gdx_TypeCode(static_cast<const mda_EntityHeader *>(record)->tf);
    const double lo_bound = along_v ? range[2] : range[0], hi_bound = along_v ? range[3] : range[1];
    const bool whole = (start == lo_bound && end == hi_bound) || (start == hi_bound && end == lo_bound);
    auto point = [&](double s, double p[3]) {
        return along_v ? gdx_EvalSurfPoint(0, surface, value, s, p) : gdx_EvalSurfPoint(0, surface, s, value, p);
    };
    const double point_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // Straight iso lines: two points, or one where they coincide.
    if (type == GDX_PLANE ||
        (along_v && (type == GDX_RULED_SURF || type == GDX_EXT_SURF || type == GDX_CYLINDER || type == GDX_CONE))) {
        double p[2][3];
        if (int status = point(start, p[0]))
            return lock.Release(status);
        if (int status = point(end, p[1]))
            return lock.Release(status);
        const int n = mth_Distance(3, p[0], p[1]) > point_tol ? 2 : 1;
        return lock.Release(gcr_Polyline2(0, surface, n, p, model, curve));
    }
    if (type == GDX_RECT_TRIM_SURF)
        return lock.Release(RectTrimSubIso(flags, surface, static_cast<const gdx_rect_trim_surf *>(record), model,
                                           value, start, end, tol, limit, curve),
                            0, kName, kLine);
    const double lo = std::min(start, end), hi = std::max(start, end);
    Held piece;
    if (Unbounded(lo_bound) || Unbounded(hi_bound)) {
        // Unbounded in the running direction (an offset of an unbounded surface): the fit
        // runs over the piece asked for alone.
        if (type != GDX_OFFSET_SURF)
            return lock.Release(mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR));
        int status = 0;
        if (hi - lo < gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL)) {
            double p[1][3];
            if ((status = point(start, p[0])) == 0)
                status = gcr_Polyline2(0, static_cast<const mda_EntityHeader *>(record)->origin, 1, p, model,
                                       piece.Slot());
        } else {
            status = gcv__FitOffsetSurfIso(GDX_CONV_STORE | (flags & GDX_CONV_ISO_ALONG_V),
                                           static_cast<const gdx_offset_surf *>(record), model, value, lo, hi, tol,
                                           reinterpret_cast<void **>(piece.Slot()));
            if (status == 0 && end < start)
                status = gdx_ReverseCurve(0, piece.Get());
        }
        status = lock.Release(status, 0, kName, kLine);
        if (status == 0)
            *curve = piece.Take();
        return status;
    }
    // The whole iso curve, stored.
    Held iso;
    if (int status = gdx_ExtractIsoCurve(flags | GDX_CONV_STORE, surface, model, value, tol, limit,
                                         reinterpret_cast<void **>(iso.Slot())))
        return lock.Release(status);
    int status = 0;
    if (IsPointPolyline(iso.Get())) {
        // A pole, an apex, a point on an axis.
        piece = std::move(iso);
    } else if (type != GDX_RULED_SURF && type != GDX_OFFSET_SURF) {
        // The iso curve carries the surface parameter.
        double a = lo, b = hi;
        if (type == GDX_EXT_SURF && static_cast<const gdx_ext_surf *>(record)->v_parm > 0.0) {
            gdx_CurveRange c;
            if ((status = gdx_GetCurveRange(0, iso.Get(), c)) != 0)
                return lock.Release(status);
            auto map = [&](double s) {
                return s <= GDX_NORM_LOW ? c[0] : s >= GDX_NORM_HIGH ? c[1] : c[0] + s * (c[1] - c[0]);
            };
            a = map(lo);
            b = map(hi);
        }
        status = gdx_ExtractSubCurve(GDX_CONV_STORE, iso.Get(), model, a, b, point_tol, piece.Slot());
        if (status == 0 && end < start)
            status = gdx_ReverseCurve(0, piece.Get());
    } else {
        // Ruled along u, offset: the iso curve has a parameter of its own.
        if (end < start)
            status = gdx_ReverseCurve(0, iso.Get());
        int degenerate = 0;
        if (status == 0 && !whole)
            status = gdx__IsCurveDegenerate(0, iso.Get(), point_tol, &degenerate);
        if (status == 0 && (whole || degenerate)) {
            piece = std::move(iso);
        } else if (status == 0) {
            double p[2][3], t[2];
            for (int k = 0; k < 2 && status == 0; ++k)
                if ((status = point(k == 0 ? start : end, p[k])) == 0)
                    status = Project(iso.Get(), p[k], &t[k]);
            const double parm_tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
            if (status == 0 && std::fabs(t[0] - t[1]) >= parm_tol) {
                if (t[1] < t[0]) {
                    // The piece runs through the closing point of the iso curve.
                    gdx_CurveRange c;
                    if ((status = gdx_GetCurveRange(0, iso.Get(), c)) == 0) {
                        if (std::fabs(c[1] - t[0]) >= parm_tol)
                            t[1] = c[1];
                        else
                            t[0] = c[0];
                    }
                }
                if (status == 0)
                    status = TrimPiece(iso, 1, t[0], t[1], model, piece.Slot());
            } else if (status == 0) {
                db_ptr origin = MDA_NULL_PTR;
                if ((status = mda_GetOrigPtr(0, surface, &origin)) == 0) {
                    double mid[1][3];
                    for (int c = 0; c < 3; ++c)
                        mid[0][c] = 0.5 * (p[0][c] + p[1][c]);
                    status = gcr_Polyline2(0, origin, 1, mid, model, piece.Slot());
                }
            }
        }
    }
    const bool cleanup_failed = iso.Drop() != 0;
    status = lock.Release(status, 0, kName, kLine);
    if (status == 0 && cleanup_failed)
        return mda_CleanupError(kName, kLine);
    if (status == 0)
        *curve = piece.Take();
    return status;
}
