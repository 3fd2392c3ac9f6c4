// gcv_private.h - internals shared by the conversion routines: the handing back of a
// result record, and owned work records.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "zox.h"

#include "bsp.h"
#include "gcv.h"
#include "gdx_private.h"
#include "mda_lock.h"

// Frees an unstored record's memory chain.
struct gcv__RecordDeleter {
    void operator()(void *record) const
    {
        if (record != nullptr)
            mda_FreeMem(0, record);
    }
};
template <class R>
using gcv__Record = std::unique_ptr<R, gcv__RecordDeleter>;

// Frees a change-of-basis matrix.
struct gcv__MatrixDeleter {
    void operator()(double **rows) const { gdx__FreeBasisMatrix(0, rows); }
};
using gcv__Matrix = std::unique_ptr<double *, gcv__MatrixDeleter>;

// Hands back a finished result record: gives it the source's origin handle, then with
// GDX_CONV_STORE adds it to the model (its references recorded) and writes its handle
// to out (a db_ptr *), otherwise writes the record to out (a void **). The record is
// taken over on success; on failure it stays with the caller. 0 or the model database's
// code.
int gcv__HandBack(int flags, gcv__Record<void> &record, db_ptr origin, void *out);

// h^k for k = 0 ... p into pw.
inline void gcv__Powers(double h, int p, double *pw)
{
    pw[0] = 1.0;
    for (int k = 1; k <= p; ++k)
        pw[k] = pw[k - 1] * h;
}

// Locks a stored entity of the type, runs convert on its record and unlocks it:
// GDX_ENTITYNOTCURVE (ERROR) for another type, the lock's code, convert's code, or
// ZOX_CLEANUP_ERR with the caller's name when the unlock fails.
template <class R, class F>
int gcv__WithLockedRecord(db_ptr entity, int code, const char *name, F convert)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, entity, &record))
        return status;
    const int status = gdx_RecordType(record) == code ? convert(static_cast<const R *>(record))
                                                      : mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    return lock.Release(status, 0, name, __LINE__);
}

// One knot direction being brought into Bezier form: its degree, its knots and control
// point count (read again after every insertion), and the insertion of a value a number
// of times.
struct gcv__KnotDirection {
    int degree;
    std::function<const double *()> knots;
    std::function<int()> num_ctrl_pts;
    std::function<int(double value, int times)> insert;
};
// Raises every interior knot value of the direction to multiplicity degree (knots within
// KNOT_TOL of a value count as that value; a value within KNOT_TOL of the domain end is
// the end), then collects the breakpoints: the domain start, one per interior value (the
// first knot of its run), the domain end. 0 or the insertion's code; GDX_BADDATA (ERROR)
// when the direction is then not in Bezier form (num_ctrl_pts != segments * degree + 1).
int gcv__BezierBreaks(const gcv__KnotDirection &dir, std::vector<double> &breaks);

// ---- sub-curves and trim-curve conversion ----

// The sub-curve workers of gdx__ExtractSubCurve (arguments and results as there; each
// checks its range and issues GDX_BADSUBPARMS naming the record).
int gdx__ExtractSubConic(int flags, const gdx_conic *rec, int model, double s0, double s1, void *out);
int gdx__ExtractSubArc(int flags, const gdx_arc *rec, int model, double s0, double s1, void *out);
int gdx__ExtractSubOffsetCurve(int flags, const gdx_offset_curve *rec, int model, double s0, double s1, void *out);
int gdx__ExtractSubPolyline(int flags, const gdx_polyline *rec, int model, double s0, double s1, double tol,
                            void *out);
int gdx__ExtractSubSplineCurve(int flags, const gdx_spline_curve *rec, int model, double s0, double s1, double tol,
                               void *out);
int gdx__ExtractSubCompCurve(int flags, const gdx_comp_curve *rec, int model, double s0, double s1, double tol,
                             void *out);

// The trim-conversion workers of gdx__ConvertTrimCurve, one per base type (arguments and
// results as there).
int gdx__ConvertTrimConicToConic(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);
int gdx__ConvertTrimNurbToNurbCurve(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);
int gdx__ConvertTrimArcToArc(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);
int gdx__ConvertTrimSplineToSplineCrv(int flags, db_ptr base, double t0, double t1, int sense, int model,
                                      void *out);
int gdx__ConvertTrimPolyToPolyline(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);
int gdx__ConvertTrimCompToCompCrv(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);
int gdx__ConvertTrimOffToOffsetCrv(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);
int gdx__ConvertTrimTcToTc(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);

// Whether a trim range on a closed base runs through the seam: sense 1 with t1 <= t0,
// sense 0 with t1 >= t0.
inline bool gcv__TrimWraps(int closed, int sense, double t0, double t1)
{
    return closed && (sense != 0 ? t1 <= t0 : t1 >= t0);
}
// Whether a trim piece built forward must be reversed: a wrapping piece (built from
// (t1, t0) for sense 0, (t0, t1) for sense 1 through the seam) when the sense is 0; a
// piece [min, max] when the sense is 0 or t1 < t0.
inline bool gcv__TrimMarked(bool wraps, int sense, double t0, double t1)
{
    return wraps ? sense == 0 : (sense == 0 || t1 < t0);
}

// Hands back a trim piece (an unstored record, taken over): a marked piece, and every
// piece under GDX_CONV_STORE, is stored (with back-references when backptrs) and, when
// marked, reversed; with GDX_CONV_STORE its handle goes to out (a db_ptr *), otherwise the
// entity is removed again with its record kept, and the record goes to out (a void **).
// An unmarked piece without GDX_CONV_STORE is handed back as it is. On failure the piece,
// stored or not, is removed and the step's code returned.
int gcv__OrientAndHandBack(int flags, gcv__Record<void> &piece, bool mark, bool backptrs, void *out);
// Turns a stored entity back into an in-memory record of its model: the entity is
// removed from the model with its memory kept (its references to other entities are no
// longer recorded), the record is written to *record. 0, or the code of the lock or the
// deletion (the entity is then still stored).
int gcv__UnstoreEntity(db_ptr handle, void **record);
// Hands back a stored piece: with GDX_CONV_STORE its handle, otherwise the record that
// gcv__UnstoreEntity makes of it. On failure the piece is deleted.
int gcv__HandBackStored(int flags, db_ptr handle, void *out);
// The derived fields of a new composite record whose members, senses and lengths are
// set: closed (its start and end points within tol), continuity (joint tolerances tol,
// TANGENT_TOL, CURVATURE_TOL, DERIVATIVE_TOL) and the plane (COPLANAR_TOL). The codes of
// the evaluations.
int gcv__FinishCompCurve(gdx_comp_curve *rec, double tol);
// planar, xy_planar and plane_normal of a polyline record from a plane fit of its points
// (mth_FitPlane with ZERO_TOL): a fit in the plane z = 0 (2, or -2 for collinear points
// there) sets xy_planar, any plane (> 0) planar; the normal is the fitted one where the
// fit gives one, else zero.
void gcv__SetPolylinePlane(gdx_polyline *rec);
// s moved onto [lo, hi] when it lies outside by at most PARM_SPACE_PNT_TOL; false when
// it lies further out (or is not a number).
inline bool gcv__SnapIntoRange(double &s, double lo, double hi)
{
    const double tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    if (!(s >= lo - tol && s <= hi + tol))
        return false;
    s = std::clamp(s, lo, hi);
    return true;
}

// ---- curves to NURB curves: the workers of gdx__ConvertCurveToNurbCurve ----

// The rational quadratic of a conic of form 1, 2 or 3 (NURB forms 4, 3, 5) over [0, 1];
// GDX_ENTITYNOTSUPPORTED (ERROR) for the power-basis form.
int gdx__ConvertConicToNurbCurve(int flags, int model, const gdx_conic *rec, void *out);
// The rational quadratic of a circular arc (form 2, one span per quarter turn begun).
// MTH_PARALLELLINES (ERROR) when two span tangents do not intersect.
int gdx__ConvertArcToNurbCurve(int flags, int model, const gdx_arc *rec, void *out);
// A polyline: a point curve (1 point), a line (2), else the degree-1 curve through its
// vertices.
int gdx__ConvertPolyToNurbCurve(int flags, const gdx_polyline *rec, int model, void *out);
// A composite: its members in NURB form (non-NURB members at degree 3), reversed where
// the composite uses them reversed, joined into one curve of form 6.
int gdx__ConvertCompToNurbCurve(int flags, const gdx_comp_curve *rec, int model, double tol, int limit, void *out);
// An offset curve: the planar offset of its base's NURB form (non-NURB bases converted
// at degree 3) over the offset's range, within tol.
int gdx__ConvertOffsetToNurbCurve(int flags, const gdx_offset_curve *rec, int model, double tol, int limit,
                                  void *out);
// Sets the origin of a result handed back by a converter (a handle under GDX_CONV_STORE,
// else a record). 0 or the model database's code.
int gcv__SetResultOrigin(int flags, void *out, db_ptr origin);
// The span count of an arc or ellipse sweep: 1 up to pi / 2, 2 up to pi, 3 up to 3 pi / 2,
// else 4.
int gcv__QuarterSpans(double sweep);
// The knots of n rational quadratic spans over [0, 1]: 0 0 0, each interior value
// i / n twice, 1 1 1 (2 n + 4 values).
inline void gcv__QuadraticKnots(int n, double *knots)
{
    static constexpr double kInterior[5][3] = {{0}, {0}, {0.5}, {1.0 / 3, 2.0 / 3}, {0.25, 0.5, 0.75}};
    int k = 0;
    for (int i = 0; i < 3; ++i)
        knots[k++] = 0.0;
    for (int i = 0; i < n - 1; ++i) {
        knots[k++] = kInterior[n][i];
        knots[k++] = kInterior[n][i];
    }
    for (int i = 0; i < 3; ++i)
        knots[k++] = 1.0;
}
// A new NURB record for the model with num_pts control points and num_pts + order knots
// (both blocks zeroed), degree and order set.
int gcv__NewNurbRecord(int model, int degree, int num_pts, gcv__Record<void> &record);

// ---- iso-parameter curves ----

// The whole iso curve of a surface record, by type (see gdx_ExtractIsoCurve).
int gdx__ExtractIsoCurve(int flags, const void *surface, int model, double value, double tol, int limit,
                         void **result);

// ---- NURB surfaces of revolution and extrusion ----

// The direction across a swept NURB surface: its degree, control point count and knots
// (num_pts + degree + 1 values), whether the curve runs along v (the direction across
// then being u), whether the direction across is closed, the form byte and the rational
// flag of the surface.
struct gcv__SweepAcross {
    int degree;
    int num_pts;
    const double *knots;
    bool curve_along_v;
    bool closed;
    int form;
    bool rational;
};
// A new NURB surface record for the model: the curve direction takes the curve's degree,
// control point count, knots, closed and periodic flags and bounds, the direction across
// the given one (not periodic, bounds [0, 1]); both knot blocks and the net allocated.
// 0 or the allocator's code (the record, when made, is in record).
int gcv__NewSweepSurfRecord(int model, const gdx_nurb_curve *curve, const gcv__SweepAcross &across,
                            gcv__Record<void> &record);
// The homogeneous net point of curve control point i and position k across.
inline double *gcv__SweepPoint(gdx_nurb_surf *rec, bool curve_along_v, int i, int k)
{
    return curve_along_v ? rec->ctrl_pts[i] + 4 * k : rec->ctrl_pts[k] + 4 * i;
}
// The net of the surface of extrusion of the curve by vector (curve along v when
// along_v): 0 or the allocator's code.
int gcv__ExtrudeNurb(int model, const double vector[3], const gdx_nurb_curve *curve, bool along_v,
                     gcv__Record<void> &record);
// Hands back a finished record without touching its origin: with GDX_CONV_STORE stored
// (its references recorded) and its handle written to out (a db_ptr *), otherwise the
// record written to out (a void **). Taken over on success; 0 or mda_AddEntity's code.
inline int gcv__StoreOrHandBack(int flags, gcv__Record<void> &record, void *out)
{
    if (flags & GDX_CONV_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (const int status = mda_AddEntity(MDA_ADD_BACKPTRS, record.get(), &handle))
            return status;
        record.release();
        *static_cast<db_ptr *>(out) = handle;
        return 0;
    }
    *static_cast<void **>(out) = record.release();
    return 0;
}

// ---- fitted iso curves of ruled and offset surfaces ----

// The iso curve along u of a ruled surface at v, built span by span between the merged
// break parameters of the rails (normalised to the surface's u; the first rail's
// mirrored when it runs backwards): sixty samples per span, a cubic interpolation with
// the surface's end tangents, knots removed within 10 MODEL_SPACE_PNT_TOL, the pieces
// joined. Spans that collapse to a point contribute nothing; when all do, the result is
// a point curve. GDX_CONV_STORE: *result is a db_ptr; else the unstored record. The codes
// of the break queries, evaluations, interpolation, reduction and join; nothing is left
// stored on failure.
int gdx__ExtractRuledSurfIsoFit(int flags, const gdx_ruled_surf *rec, int model, double v, void **result);
// Sixty samples of the ruled surface at v for u from t0 to t1 (t_i = t0 + i (t1 - t0) /
// 59, the last exactly t1): a sample within MODEL_SPACE_PNT_TOL of the last kept one is
// dropped, except that the last sample is always kept (replacing the previous kept
// sample when it is that near). *points (count x 3) and *params are malloc arrays the
// caller frees; *length the length of the kept polygon. flags is not read. GDX_NOMEMORY
// (FATAL), the evaluation's code (nothing handed back then).
int gdx__SampleCurve60(int flags, const gdx_ruled_surf *rec, double v, double t0, double t1, double **points,
                       double **params, int *count, double *length);
// The cubic (n + 2 control points, weights 1, knots u_0 x 4, u_1 ... u_{n-2}, u_{n-1} x 4)
// through n >= 2 points with the given end derivatives, stored in the model (kept locked
// with GDX_CONV_KEEP_LOCK). Parameters: *params when params_given, else cumulative chord
// lengths normalised to [0, 1] (not normalised with flags 0x1), handed back in a malloc
// array through *params when params is not null. planar, xy_planar (then solved in x, y
// with z = 0) from a plane fit within tol; closed when the ends lie within tol.
// GDX_BADDATA (ERROR) for fewer than 2 points; GDX_COINPNTS (ERROR) for a chord within
// tol of computed parameters; the model database's codes.
int gdx__InterpolateCubicNurb(int flags, int model, const double (*points)[3], int n, double **params,
                              int params_given, const double start_tangent[3], const double end_tangent[3],
                              double tol, db_ptr *curve);
// A stored copy of the NURB curve (over its bounds) with every knot removed that keeps
// the curve within tol at stations spread over each span; *reduced null when none could
// go (the curve has one span, or no removal passed). Kept locked with
// GDX_CONV_KEEP_LOCK. GDX_ENTITYNOTCURVE (ERROR) for another type; the codes of the lock,
// the copy, the removal and the store.
int gdx__ReduceNurbCurveKnots(int flags, int model, db_ptr curve, double tol, db_ptr *reduced);
// The iso curve of an offset surface at the value (GDX_CONV_ISO_ALONG_V: u held), a cubic
// fitted within tol to the surface over the base's running range, whose parameter is the
// surface's. GDX_CONV_STORE: *result is a db_ptr; else the unstored record.
// GDX_INVALID_PARM_RANGE (ERROR) for an unbounded running range; the codes of the range
// query, the fit and the reparametrisation; nothing is left stored on failure. Not
// re-entrant: the fit context is process-wide for the length of the call.
int gdx__ExtractOffsetSurfIsoFit(int flags, const gdx_offset_surf *rec, int model, double value, double tol,
                                 void **result);
// The callback of that fit: the offset surface point at the running parameter t and,
// when order > 0, its first derivative along the running direction in out[3 ... 5].
int gdx__OffsetSurfIsoFitEval(double t, int order, double out[6]);
// ---- sub-surfaces ----

// The per-type extractors of gdx__ExtractSubSurface (arguments and results as there).
// GDX_CONV_KEEP_LOCK hands the new surface back locked once.
int gdx__ExtractSubNurbSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                            int *reparametrized, db_ptr *result);
int gdx__ExtractSubSplineSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                              int *reparametrized, db_ptr *result);
int gdx__ExtractSubRuledSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                             double tol, int *reparametrized, db_ptr *result);
int gdx__ExtractSubRevSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                           int *reparametrized, db_ptr *result);
int gdx__ExtractSubExtSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                           int *reparametrized, db_ptr *result);
int gdx__ExtractSubPlaneSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                             int *reparametrized, db_ptr *result);
int gdx__ExtractSubConeCylSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                               int *reparametrized, db_ptr *result);
int gdx__ExtractSubSphereSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                              int *reparametrized, db_ptr *result);
int gdx__ExtractSubTorusSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                             int *reparametrized, db_ptr *result);
int gdx__ExtractSubOffsetSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                              double tol, int *reparametrized, db_ptr *result);

// The stored ruled NURB surface between two NURB curve records (each taken over its
// bounds): copies made compatible (one degree, one knot vector), row 0 of the net the
// first curve's control points and row 1 the second's; form 8, degree 1 in v over knots
// 0 0 1 1, u bounds the common knot range, v bounds [0, 1]; closed in u when both
// curves are closed, periodic as the first, rational when either is. The curves are not
// changed. Results follow the conventions at the top of gcv.h (GDX_CONV_STORE: a
// handle). GDX_BADDATA (ERROR) for a missing curve; the codes of the copies, the cuts,
// gdx__MakeNurbCurvesCompatible and the allocations.
int gdx__RuledNurbSurfFromCurves(int flags, int model, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol,
                                 void *out);

// How one direction of a sub-surface rectangle is checked.
constexpr int GCV_SUB_FORWARD = 0;     // start < end
constexpr int GCV_SUB_IN_RANGE = 0x1;  // both within the range (PARM_SPACE_PNT_TOL snaps them)
constexpr int GCV_SUB_WRAP = 0x2;      // end < start allowed when the direction is closed
constexpr int GCV_SUB_ANY_ORDER = 0x4; // end < start always allowed (angles)
// Checks (and snaps) one direction; GDX_BADSUBPARMS (ERROR) naming source when it fails.
// A start equal to its end is always refused.
int gcv__CheckSubParms(db_ptr source, int mode, int closed, double lo, double hi, double *start, double *end);

// One sub-surface call: the source's lock, the intermediate entities and the end of the
// call. Finish deletes the result when the status is not 0, then every intermediate
// entity that nothing references (one that became part of the result stays), then
// unlocks the source; a failed deletion or unlock replaces the status with
// ZOX_CLEANUP_ERR naming name and line (and the result is deleted). On success with
// GDX_CONV_KEEP_LOCK the result is locked once more; *result receives it. On failure
// *result stays null.
class gcv__SubSurfaceCall {
public:
    gcv__SubSurfaceCall(const char *name, int line, db_ptr *result) : name_(name), line_(line), result_(result)
    {
        if (result_ != nullptr)
            *result_ = MDA_NULL_PTR;
    }
    gcv__SubSurfaceCall(const gcv__SubSurfaceCall &) = delete;
    gcv__SubSurfaceCall &operator=(const gcv__SubSurfaceCall &) = delete;
    ~gcv__SubSurfaceCall() { Finish(GDX_BADDATA, 0, MDA_NULL_PTR); }

    int Lock(db_ptr source, void **record)
    {
        if (result_ == nullptr)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        return lock_.Lock(0, source, record);
    }
    // An intermediate entity, deleted at the end unless it is referenced then.
    void Temporary(db_ptr handle)
    {
        if (handle == MDA_NULL_PTR)
            return;
        if (num_temps_ < kMaxTemps)
            temps_[num_temps_++] = handle;
        else
            overflow_ = true; // more than any extractor makes: the call fails in Finish
    }
    int Finish(int status, int flags, db_ptr result);

private:
    const char *name_;
    int line_;
    db_ptr *result_;
    bool done_ = false;
    mda_LockGuard lock_;
    static constexpr int kMaxTemps = 16;
    db_ptr temps_[kMaxTemps] = {};
    int num_temps_ = 0;
    bool overflow_ = false;
};

// ---- iso-parameter curves: per-type workers and their helpers ----
//
// Workers of gdx__ExtractIsoCurve, all (flags, surface record, model, value, result):
// GDX_CONV_ISO_ALONG_V holds u at the value, else v; with GDX_CONV_STORE the result is
// stored and *result receives its handle (as a db_ptr), otherwise the unstored record.
// Curves built here carry the surface's origin. The iso curve keeps the surface
// parameter of its running direction as its own parameter, except along u on ruled and
// offset surfaces. Nothing is left stored on failure.
int gdx__ExtractSplineSurfIsoCurve(int flags, const gdx_spline_surf *rec, int model, double value, void **result);
int gdx__ExtractRuledSurfIsoCurve(int flags, const gdx_ruled_surf *rec, int model, double value, void **result);
int gdx__ExtractRevSurfIsoCurve(int flags, const gdx_rev_surf *rec, int model, double value, void **result);
int gdx__ExtractExtSurfIsoCurve(int flags, const gdx_ext_surf *rec, int model, double value, void **result);
int gdx__ExtractPlaneIsoCurve(int flags, const gdx_plane *rec, int model, double value, void **result);
int gdx__ExtractCylinderIsoCurve(int flags, const gdx_cylinder *rec, int model, double value, void **result);
int gdx__ExtractConeIsoCurve(int flags, const gdx_cone *rec, int model, double value, void **result);
int gdx__ExtractSphereIsoCurve(int flags, const gdx_sphere *rec, int model, double value, void **result);
int gdx__ExtractTorusIsoCurve(int flags, const gdx_torus *rec, int model, double value, void **result);
int gdx__ExtractOffsetSurfIsoCurve(int flags, const gdx_offset_surf *rec, int model, double value, double tol,
                                   int limit, void **result);
// The same worker over [t0, t1] of the running direction instead of the base's range.
int gcv__FitOffsetSurfIso(int flags, const gdx_offset_surf *rec, int model, double value, double t0, double t1,
                          double tol, void **result);

// Hands back an iso curve record built in place: its origin set (unless it has one),
// stored with GDX_CONV_STORE (*result a db_ptr), else the record. 0 or the model
// database's code (the record then stays in record).
int gcv__IsoHandBack(int flags, gcv__Record<void> &record, db_ptr origin, void **result);
// The polyline from a to b, or the point a alone when they lie within ZERO_TOL.
int gcv__IsoPolyline(int flags, db_ptr origin, const double a[3], const double b[3], int model, void **result);
// The arc of radius from a0 to a1 in the frame x, y, z about centre (no matrix block for
// the identity placement).
int gcv__IsoArc(int flags, db_ptr origin, const double x[3], const double y[3], const double z[3],
                const double centre[3], double radius, double a0, double a1, int model, void **result);
// A deep copy of a stored curve into the model with origin as its origin, moved by move
// (none when null) and reversed when asked: stored, then handed back per GDX_CONV_STORE.
// A failed release of the curve is reported as ZOX_CLEANUP_ERR naming name and line.
int gcv__IsoCurveCopy(int flags, db_ptr curve, db_ptr origin, const mth_Matrix34 *move, bool reverse, int model,
                      void **result, const char *name, int line);
// The one-point polyline at p (gdx__CreatePolylineFromPoints), its origin set.
int gcv__IsoPoint(int flags, db_ptr origin, const double p[3], int model, void **result);
// The polyline of a cylinder's or cone's ruling from a to b (gdx__CreatePolylineFromPoints:
// one point when they coincide within ZERO_TOL), its origin set.
int gcv__IsoRuling(int flags, db_ptr origin, const double a[3], const double b[3], int model, void **result);
// The NURB surface of a ruled surface record: v = 0 on the first rail, v = 1 on the
// second, u along the rails' common knot range. Rails that are not NURB curves are
// converted at degree 3 (tol, limit); a rail that collapses to a point within
// min(MODEL_SPACE_PNT_TOL, tol) becomes a point curve of the other rail's shape. With
// end_flag set the second rail is taken reversed, so that u runs against the ruled
// surface's own u. The rails are not changed. Results follow gcv.h (GDX_CONV_STORE: a
// handle); origin the ruled surface's. The codes of the degeneracy tests, conversions,
// copies and of gdx__RuledNurbSurfFromCurves.
int gdx__ConvertRuledSurfToNurbSurf(int flags, const gdx_ruled_surf *rec, int model, double tol, int limit,
                                    void *out);

// ---- NURB surface re-forming and offset NURB surfaces ----
//
// Results follow the conventions at the top of gcv.h: with GDX_CONV_STORE the result is
// stored and out is a db_ptr *, otherwise out is a gdx_nurb_surf ** receiving the
// unstored record. Inputs are never changed; MODEL_SPACE_PNT_TOL, where lowered for a
// fit, is back at its value on every exit.

// The NURB surface of the requested degrees (u_degree x v_degree; 0 or below keeps the
// surface's own degree in that direction) over the active range of rec: a copy, an exact
// degree elevation, a bilinear approximation (1 x 1), the rebuilt extrusion or revolution,
// or a least-squares refit (rec's origin, closed flags set) accepted only when every
// sample of its grid lies within tol of it, at most limit fits. Non-rational unless
// GDX_CONV_KEEP_RATIONAL keeps a rational surface rational. GDX_NORAT (ERROR) for a lower
// degree with GDX_CONV_KEEP_RATIONAL on a rational surface; GDX_NOCONVERGE (returned
// unissued) when the limit is below 1 or is used up, issued (ERROR) when the refinement
// of an iso curve fails; GDX_NOMEMORY (FATAL); the codes of the services called.
int gdx__NurbSurfToNurbSurf(int flags, int model, const gdx_nurb_surf *rec, double tol, int limit, int u_degree,
                            int v_degree, void *out);
// Whether the net of rec is the extrusion of a curve: every column (lines along v) or
// every row (lines along u) of the net straight (MODEL_SPACE_PNT_TOL, ANGLE_TOL) with
// equal weights and the same end-to-end vector; the direction with fewer control points
// is tried first. On success *is_extruded = 1, *base is the unstored iso curve at the start
// of the line direction (the caller frees it), *along_v says which way the lines run,
// vector the extrusion vector and *perpendicular whether the base curve is planar with
// its plane normal along the vector (ANGLE_TOL). Not extruded: *is_extruded = 0, *base
// null, status 0. GDX_NOMEMORY (FATAL); the iso curve's codes. flags is not read.
int gdx__NurbSurfExtrudedForm(int flags, int model, const gdx_nurb_surf *rec, int *is_extruded,
                              gdx_nurb_curve **base, int *along_v, double vector[3], int *perpendicular);

// The NURB surface of the offset of rec by the signed distance along its unit normal
// unit(Su x Sv). Plane, cylinder and sphere forms: the net moved or scaled about the axis
// or centre; revolved and extruded forms with a planar generating curve: the curve offset
// in its plane and swept again; each used only where it keeps the offset within tol.
// Otherwise a least-squares fit of degrees u_degree x v_degree (0 or below: the surface's
// own), form GDX_NSURF_AS_GENERAL, refined along offset iso curves until every sample of
// the grid lies within tol of the fit, at most limit fits. Every result carries rec's
// origin. GDX_BADDATA (ERROR) for a missing record or a tolerance that is not positive;
// GDX_NOCONVERGE (returned unissued) when the limit is below 1 or is used up;
// GDX_DEGEN_SURFACE (ERROR) for a cylinder or sphere offset towards its axis or centre by
// its radius or more, and for a fitted offset whose samples fold over (an offset past a
// curvature radius); GDX_NOMEMORY (FATAL); the codes of the services called.
int gdx__OffsetNurbSurf(int flags, int model, const gdx_nurb_surf *rec, double distance, double tol, int limit,
                        int u_degree, int v_degree, void *out);
// The points and unit normals of rec at every (u[i], v[j]): points and normals hold
// nv x nu x 3 doubles, row j (v) outer, i (u) inner. A normal where Su x Sv vanishes comes
// from the second derivatives (parallel partials) or the mixed derivative (one partial
// vanishing); (0, 0, 0) where none gives a direction. 0, GDX_BADDATA (ERROR) for a
// parameter outside the knot domain, or GDX_NOMEMORY (FATAL). flags is not read.
int gdx__OffsetSamplePnts(int flags, const gdx_nurb_surf *rec, const double *u, int nu, const double *v, int nv,
                          double *points, double *normals);
// Refines the fit of one offset iso curve of rec (GDX_CONV_ISO_ALONG_V: along v at u = t,
// otherwise along u at v = t) until the fitted curve lies at |distance| from rec within
// tol at stations in every knot span: failing spans are split at their midpoints, the
// samples densified where a fit is singular. *params (count values over the running
// bounds), *knots (*num_ctrl + degree + 1 values) are malloc arrays that may be replaced
// (the caller frees what it holds, also after a failure); on success the new parameters,
// count, knots and control count are written back. GDX_NOCONVERGE (ERROR) when limit
// passes do not suffice; GDX_NOMEMORY (FATAL); the codes of the fit and the evaluations.
int gdx__RefineOffsetIsoParms(int flags, const gdx_nurb_surf *rec, double t, double distance, double **params,
                              int *count, double **knots, int degree, int *num_ctrl, double tol, int limit);
// The centre and radius of a spherical NURB surface: where the normal lines at the first
// knots and at a fifth of the way across both ranges come closest (the point on the
// second line is the centre, its parameter's magnitude the radius); point is the surface
// point at the first knots. MTH_PARALLELLINES (returned unissued) for parallel normals;
// the evaluation's codes. flags is not read.
int gdx__NurbSurfCurvRadius(int flags, const gdx_nurb_surf *rec, double *radius, double centre[3],
                            double point[3]);
// One incremental step of a grid evaluation at a fixed v: col_sums[4 k ... 4 k + 3] (and
// col_dsums alike, from the v derivatives) hold the homogeneous net column
// old_span - u_order + 1 + k (k = 0 ... u_order - 1) contracted with the v basis of
// v_span (v_basis: v_order values, then v_order first derivatives). The sums move to
// new_span, the columns shared by both spans kept and only the new ones computed;
// old_span < 0 computes all. rows is the net (ctrl_pts). flags is not read. 0.
int gdx__ShiftSampleArrays(int flags, const double *const *rows, int u_order, int v_order, int old_span,
                           int new_span, int v_span, const double *v_basis, double *col_sums, double *col_dsums);
// A malloc array of doubles owned for the length of a call (the fits and sample
// routines hand such arrays back and may replace them).
struct gcv__MallocArray {
    double *p = nullptr;
    gcv__MallocArray() = default;
    gcv__MallocArray(const gcv__MallocArray &) = delete;
    gcv__MallocArray &operator=(const gcv__MallocArray &) = delete;
    ~gcv__MallocArray() { std::free(p); }
};
// Checks a surface fit against the nu x nv points it was fitted to (grid row by row, v
// outer, at the parameters u and v of the fit): every point is inverted onto fit from its
// own parameters (2 Newton steps, then retry more from the best iterate unless the first
// run converged), and it fails when the distance to the point found exceeds tol, whatever
// the inversion reports. *failures counts the failed points; *worst_u and *worst_v are
// the parameters of the first column and the first row with the most failures. 0 or
// GDX_NOMEMORY (FATAL).
int gcv__CheckSurfFit(const gdx_nurb_surf *fit, const double *grid, const double *u, int nu, const double *v, int nv,
                      double tol, int retry, int *failures, double *worst_u, double *worst_v);

// ---- surfaces to NURB surfaces: the workers of gdx__ConvertSurfaceToNurbSurf ----
//
// Results follow the conventions of gcv.h (GDX_CONV_STORE: out is a db_ptr *, else a
// gdx_nurb_surf **); nothing is kept on failure.

// One direction of a new NURB surface: degree, control point count, knots (num_pts +
// degree + 1 values, copied) and closure.
struct gcv__SurfDir {
    int degree;
    int num_pts;
    const double *knots;
    bool closed;
};
// A new NURB surface record for the model of the form with both directions as given (not
// periodic, bounds the knot domains), its knot blocks and its zeroed net allocated. 0 or
// the allocator's code (the record, when made, is in record).
int gcv__NewNurbSurfRecord(int model, int form, bool rational, const gcv__SurfDir &u, const gcv__SurfDir &v,
                           gcv__Record<void> &record);
// The rational NURB surface of the form (cylinder or cone) between the circle of radius r0
// about bottom and that of radius r1 about top, u around the axis from ref.
int gcv__CircularNurbSurf(int flags, int model, int form, const double ref[3], double r0, double r1,
                          const double bottom[3], const double top[3], void *out);
// The result of a nested converter held until it is handed on: Out() is the out argument
// for the flags (a db_ptr * under GDX_CONV_STORE, else a void **); a result not handed on
// by GiveTo is removed again (the entity tree deleted, or the record tree freed).
struct gcv__HeldResult {
    int flags;
    db_ptr handle = MDA_NULL_PTR;
    void *record = nullptr;

    explicit gcv__HeldResult(int f) : flags(f) {}
    gcv__HeldResult(const gcv__HeldResult &) = delete;
    gcv__HeldResult &operator=(const gcv__HeldResult &) = delete;
    ~gcv__HeldResult()
    {
        if (handle != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, handle);
        if (record != nullptr)
            gdx__FreeEntityRecordTree(0, record);
    }
    bool Stored() const { return (flags & GDX_CONV_STORE) != 0; }
    void *Out() { return Stored() ? static_cast<void *>(&handle) : static_cast<void *>(&record); }
    // The origin (force 1: always; 0: unless the result records one already).
    int SetOrigin(int force, db_ptr origin)
    {
        return Stored() ? mda_SetEntityOrigPtr(force, handle, origin) : mda_SetOrigPtr(force, record, origin);
    }
    void GiveTo(void *out)
    {
        if (Stored())
            *static_cast<db_ptr *>(out) = handle;
        else
            *static_cast<void **>(out) = record;
        handle = MDA_NULL_PTR;
        record = nullptr;
    }
};
// A curve in NURB form for the length of a conversion: a stored NURB curve locked as it
// is, any other curve converted into a record of our own (degree 3, tol, limit).
struct gcv__NurbCurveUse {
    mda_LockGuard lock;
    gcv__Record<gdx_nurb_curve> owned;
    const gdx_nurb_curve *rec = nullptr;

    int Get(db_ptr curve, int model, double tol, int limit)
    {
        if (gdx_TypeCode(mda_GetEntityTF(curve)) == GDX_NURB_CURVE) {
            void *raw = nullptr;
            if (const int status = lock.Lock(0, curve, &raw))
                return status;
            rec = static_cast<const gdx_nurb_curve *>(raw);
            return 0;
        }
        gdx_nurb_curve *raw = nullptr;
        if (const int status = gdx_ConvertCurveToNurbCurve(0, curve, model, tol, 3, limit, &raw))
            return status;
        owned.reset(raw);
        rec = raw;
        return 0;
    }
};

// The bilinear NURB surface (form 1) of a plane record over its whole extent, its corners
// the plane's points at the normalised parameters (0, 0), (1, 0), (0, 1), (1, 1).
// The normalised evaluation's GDX_UNBOUNDEDPLANE (ERROR) for a plane without extents.
int gdx__PlaneSurfToNurbSurf(int flags, const gdx_plane *rec, int model, void *out);
// The bilinear NURB surface (form 1) in the plane: with GDX_CONV_REWRITE pts holds four
// corners (12 doubles: row 0 p0 p1, row 1 p2 p3) projected onto the plane, else an axis box
// {min xyz, max xyz} (6 doubles) whose covering rectangle in the plane is taken.
int gdx__PlaneToNurbSurf(int flags, int model, const mth_Plane *plane, const double *pts, void *out);
// The rational cylinder (form 2) of the radius between the bottom and top centres, u
// around the axis from ref (a unit vector perpendicular to the axis), v from bottom to top.
int gdx__CylinderToNurbSurf(int flags, int model, const double ref[3], double radius, const double bottom[3],
                            const double top[3], void *out);
// The rational cone (form 3) between the circle of radius r0 about the bottom centre and
// that of r1 about the top centre.
int gdx__ConeToNurbSurf(int flags, int model, const double ref[3], double r0, double r1, const double bottom[3],
                        const double top[3], void *out);
// The rational sphere (form 4): u around the axis from ref, v from the south pole
// (centre - radius axis) to the north pole, 9 x 5 control points.
int gdx__SphereToNurbSurf(int flags, int model, const double centre[3], const double axis[3], const double ref[3],
                          double radius, void *out);
// The rational torus (form 5): u along the meridian circle (from the outer equator towards
// +axis), v around the axis, 9 x 9 control points.
int gdx__TorusToNurbSurf(int flags, const double centre[3], const double axis[3], const double ref[3],
                         double maj_radius, double min_radius, int model, void *out);
// The NURB surface of an extruded surface (form 7): its generatrix (converted at degree 3
// within tol when it is not a NURB curve) swept by v_parm extrude_vec.
// GDX_UNBOUNDEDEXTSURF-style refusal: GDX_INVALID_PARM_RANGE (ERROR) for an unbounded
// extrusion (v_parm <= 0).
int gdx__ExtSurfToNurbSurf(int flags, const gdx_ext_surf *rec, int model, double tol, int limit, void *out);
// The NURB surface of a revolved surface (form 6): its generatrix revolved from
// start_angle to end_angle about the axis.
int gdx__RevSurfToNurbSurf(int flags, const gdx_rev_surf *rec, int model, double tol, int limit, void *out);
// The NURB surface of an offset surface: the offset (gdx__OffsetNurbSurf) of its base's
// NURB form. GDX_INVALIDMODEL (ERROR) unless model is a GDX model.
int gdx__OffsetSurfToNurbSurf(int flags, const gdx_offset_surf *rec, int model, double tol, int u_degree,
                              int v_degree, int limit, void *out);

// ---- NURB surfaces to native surfaces: the converters of gdx__ConvertNurbSurfByForm ----
//
// Each takes (flags, model, stored NURB surface, out), locks the surface for the call, and
// builds the native record (its origin the NURB surface's) handed back per gcv.h. A
// surface whose data do not fit the form, or whose native surface does not reproduce it
// within MODEL_SPACE_PNT_TOL at dense samples, is refused with the form's GDX_NURBNOT*
// code (ERROR; returned unissued under GDX_CONV_SILENT_NOT_FORM). Generatrices and rails
// are stored NURB iso curves (native curves under GDX_CONV_NATIVE_RAILS).
int gdx__ConvertNurbToPlane(int flags, int model, db_ptr surface, void *out);
int gdx__ConvertNurbToCylinder(int flags, int model, db_ptr surface, void *out);
int gdx__ConvertNurbToCone(int flags, int model, db_ptr surface, void *out);
int gdx__ConvertNurbToSphere(int flags, int model, db_ptr surface, void *out);
int gdx__ConvertNurbToTorus(int flags, int model, db_ptr surface, void *out);
int gdx__ConvertNurbToRevSurf(int flags, int model, db_ptr surface, void *out);
int gdx__ConvertNurbToExtSurf(int flags, int model, db_ptr surface, void *out);
int gdx__ConvertNurbToRuledSurf(int flags, int model, db_ptr surface, void *out);
// The spline surface of the patches of a stored NURB surface (gdx__ConvertNurbToSplineSurf
// within tol, the surface locked for the call).
int gdx__ConvertNurbToSplineSurfDb(int flags, int model, db_ptr surface, double tol, void *out);

// ---- helpers of the NURB-to-native-surface converters ----

// A not-this-form refusal: code, issued (ERROR) unless GDX_CONV_SILENT_NOT_FORM is set.
inline int gcv__NurbNotForm(int flags, int code)
{
    return (flags & GDX_CONV_SILENT_NOT_FORM) ? code : mpm_IssueMessage(0, code, MPM_ERROR);
}
// 1 for the not-this-form codes of the surface converters (GDX_NURBNOTPLANE ...
// GDX_NURBNOTEXTRUDED).
constexpr bool gcv__IsNurbNotSurfForm(int code) { return code >= GDX_NURBNOTPLANE && code <= GDX_NURBNOTEXTRUDED; }
// The point of a NURB surface record at its own parameters (u, v) (clamped into the knot
// domains); 0 or the evaluation's code.
int gcv__NurbSurfAt(const gdx_nurb_surf *rec, double u, double v, double p[3]);
// Whether a native surface record reproduces a NURB surface record: the points of each
// at a 13 x 13 grid of normalised parameters lie within MODEL_SPACE_PNT_TOL of the other
// surface (point projection). *same receives the answer; the codes of the evaluations and
// projections.
int gcv__NativeReproducesNurb(const gdx_nurb_surf *nurb, const void *native, int model, bool *same);
// The circle that a NURB curve record traces, if it traces one: every one of dense
// samples lies within MODEL_SPACE_PNT_TOL of the circle through the points at the start
// and at a third and two thirds of its range, and none is a point. centre, unit axis
// (the curve runs counter-clockwise about it), radius, the start point and the sweep
// (0 ... 2 pi, 2 pi for a closed circle). *is_circle receives the answer; the
// evaluations' codes.
int gcv__NurbCurveCircle(const gdx_nurb_curve *rec, bool *is_circle, double centre[3], double axis[3],
                         double *radius, double start[3], double *sweep);
// The iso curve of a NURB surface record at t (GDX_ISO_FIXED_U: along v at u = t, else
// along u at v = t) as an unstored record. The codes of gdx_NurbSurfIsoCurve.
int gcv__NurbSurfIso(int flags, const gdx_nurb_surf *rec, int model, double t, gcv__Record<gdx_nurb_curve> &iso);
// Hands back a native surface record built from a NURB surface: its origin the NURB
// surface's, then stored with GDX_CONV_STORE (its curves recorded as references) or
// handed back as the record, after gcv__NativeReproducesNurb has accepted it; otherwise
// refused with not_form (gcv__NurbNotForm). The stored curves it refers to (curves,
// count) are deleted when the record is not handed back.
int gcv__HandBackNative(int flags, const gdx_nurb_surf *nurb, int model, gcv__Record<void> &native,
                        const db_ptr *curves, int count, int not_form, void *out);
// Runs convert on the locked record of a stored NURB surface: GDX_ENTITYNOTSURFACE (ERROR)
// for a handle of another type; the lock's code; a failed unlock ZOX_CLEANUP_ERR.
template <class F> int gcv__WithNurbSurf(db_ptr surface, F convert)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, surface, &record))
        return status;
    const int status = gdx_RecordType(record) == GDX_NURB_SURF ? convert(static_cast<const gdx_nurb_surf *>(record))
                                                                : mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    return lock.Release(status);
}
// The surface of revolution of a locked NURB surface record (see gdx__ConvertNurbToRevSurf).
int gcv__NurbRecToRevSurf(int flags, int model, const gdx_nurb_surf *rec, void *out);
// A new unstored analytic record of the type with centre, axis and reference direction.
int gcv__NewAnalyticRecord(int model, int type, const double centre[3], const double axis[3], const double ref[3],
                           gcv__Record<void> &record);
// Stores an unstored curve record (taken over on success); 0 or mda_AddEntity's code.
inline int gcv__StoreCurve(gcv__Record<gdx_nurb_curve> &curve, db_ptr *handle)
{
    if (const int status = mda_AddEntity(0, curve.get(), handle))
        return status;
    curve.release();
    return 0;
}
// A generatrix or rail of a native record made from a NURB surface, a stored NURB iso
// curve: under GDX_CONV_NATIVE_RAILS replaced by its stored native curve
// (gdx__ConvertNurbCurveToNative with MODEL_SPACE_PNT_TOL, GDX_CONV_PREFER_SPLINE passed
// on) and deleted; *curve then names the native curve. The conversion's code (the NURB
// curve then stays).
int gcv__NativeRail(int flags, int model, db_ptr *curve);
// The converter of the form (1 ... 9) on a stored NURB surface; GDX_INVALIDENTITYTYPE
// (ERROR) for another value.
int gcv__ConvertNurbSurfByFormCode(int flags, int form, db_ptr surface, int model, void *out);

// ---- NURB curves to native curves, and the conic analysis of NURB curves ----
//
// The converters below take the source NURB curve by handle and lock it only while they
// read it; the source is never changed. Results follow the conventions at the top of
// gcv.h (GDX_CONV_STORE: a handle through out, else the unstored record) and carry the
// source as their origin. GDX_CONV_PREFER_SPLINE makes a non-rational curve of no simpler
// form a spline curve, and keeps a non-rational circle from becoming an arc. A native
// form is handed back only when it reproduces the NURB curve at dense samples within the
// tolerance (MODEL_SPACE_PNT_TOL where none is given); otherwise the not-this-form code.
// Nothing is left stored on failure.

// The simplest native curve of the NURB curve, by its form byte (gdx_NurbCurveForm):
// general and planar offset by the data, lines and point curves as polylines, arcs,
// conics (falling back by the kind found), joined curves as composites or copies.
// GDX_INVALIDMODEL for a model that is not a GDX model, GDX_INVALIDENTITYTYPE for an
// unknown form byte (both ERROR).
int gdx__ConvertNurbCurveToNative(int flags, db_ptr curve, int model, double tol, void *out);
// The simplest native curve found by analysing the data (degree lowered within tol
// where possible): a conic, a polyline, an arc, a spline curve (GDX_CONV_PREFER_SPLINE),
// a composite of converted pieces, or else a copy of the NURB curve.
int gdx__ConvertNurbCurveByData(int flags, db_ptr curve, double tol, int model, void *out);
// The composite of the pieces between the curve's break parameters (tol), each converted
// by its data. GDX_NURBNOTCOMPOSITE (ERROR) when no break lies inside the bounds.
int gdx__ConvertNurbToCompCurve(int flags, db_ptr curve, double tol, int model, void *out);
// The polyline of a non-rational curve whose control polygon is a straight run (or of a
// degree-1 curve): its control points, collinear runs merged. GDX_NURBNOTPOLYLINE (ERROR).
int gdx__ConvertNurbToPolyline(int flags, int model, db_ptr curve, void *out);
// The arc of a curve that the conic analysis finds to be a circle. GDX_NURBNOTARC (ERROR).
int gdx__ConvertNurbToArc(int flags, int model, db_ptr curve, void *out);
// The conic (parabola, ellipse or hyperbola) of the curve; *kind receives the kind the
// analysis found, also when it returns GDX_INVALIDNURBCONIC (unissued) for the others.
int gdx__ConvertNurbToConic(int flags, int model, db_ptr curve, gdx_ConicKind *kind, void *out);
// 1 when the control polygon of the record is a straight run that moves forward from the
// first to the last point (within ZERO_TOL and ANGLE_TOL; x and y only when xy_planar),
// or has two points; 0 for a closed curve and otherwise.
int gdx__IsNurbPolylineForm(const gdx_nurb_curve *rec);
// A new unstored arc record of the model about centre in the plane of the two unit axes,
// angles measured from the first axis towards the second; an end within ANGLE_TOL of the
// start (or before it) makes a full circle. 0 or the allocator's code.
int gdx__MakeArc(const double centre[3], int model, const double axis1[3], const double axis2[3], double radius,
                 double start, double end, gdx_arc **out);

// The conic of a NURB curve of degree 2 (or 1), span by span as rational quadratic
// segments that must all agree: kind, centre (the vertex of a parabola), unit axes,
// semi-axes a and b (b = 1 for a parabola) and the parameter range (angles for ellipses
// and circles, hyperbolic parameters, parabola parameters of x = a s^2, y = 2 a s). 0 for
// kinds 1 ... 3; GDX_INVALIDNURBCONIC (unissued) for kinds 0 and 4 ... 6 (the circle's
// results are filled); the codes of the copy and the knot insertions. The record is not
// changed; model is the model for the work copy.
int gdx__AnalyzeNurbConic(const gdx_nurb_curve *rec, int model, gdx_ConicKind *kind, double centre[3],
                          double axis1[3], double axis2[3], double *a, double *b, double *start, double *end);
// The conic of one rational quadratic segment P0, P1, P2 with shape factor m (0.25
// parabola, above ellipse, below hyperbola): as gdx__AnalyzeNurbConic's results. 0.
int gdx__RatQuadSegConic(const double pts[3][3], double m, double centre[3], double axis1[3], double axis2[3],
                         double *a, double *b, double *start, double *end);
// A new unstored conic record of the model for kind 1, 2 or 3 from the analysis results.
// GDX_BADDATA (ERROR) for another kind; the allocator's code.
int gdx__MakeConic(gdx_ConicKind kind, const double centre[3], int model, const double axis1[3],
                   const double axis2[3], double a, double b, double start, double end, gdx_conic **record);
