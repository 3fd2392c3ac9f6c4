// bsp_private.h - internals shared by the routines of the B-spline toolkit.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bsp.h"
#include "gdx_private.h"

// A work array from gdx__HeapAlloc held by a unique_ptr, freed on every return (the
// toolkit's holder; gdx__Scratch is the one of the rest of the geometry).
struct bsp__FreeDeleter {
    void operator()(void *block) const { std::free(block); }
};
using bsp__HeapDoubles = std::unique_ptr<double[], bsp__FreeDeleter>;


// Checks one knot direction of a record before a routine indexes it: degree 0 ... 30
// (GDX_MAXDEGEXCEEDED with 30 above), order = degree + 1, at least order control points,
// num_of_knots = num_of_ctrl_pts + order, knots and points present, and a domain
// U[p] < U[n + 1]; GDX_BADDATA otherwise. Issued with severity ERROR.
int bsp__CheckKnotVector(int degree, int order, int num_of_knots, int num_of_ctrl_pts, const double *knots,
                         const void *points);

// Where an insertion of t goes: the span, the value inserted (t, or the knot within
// KNOT_TOL that it snaps onto), the existing occurrences of that value and the number of
// insertions (at most p less those occurrences; <= 0 when nothing is inserted). When the
// value lies at the right end of the span (U[span + 1], the domain end or a knot that t
// snapped up to), the span stays the one that ends there: the new knots go in front of
// the existing run, which gives the same knot vector and keeps every index of the
// insertion triangle inside the arrays.
struct bsp__InsertSite {
    int span;
    double t;
    int existing;
    int count;
};
// GDX_BADDATA (ERROR) for a t that is not finite or lies outside the domain by more than
// KNOT_TOL.
int bsp__InsertionSite(const double *knots, int num_of_knots, int order, double t, int times, bsp__InsertSite *site);

// The knots after an insertion: U[0 ... span], value count times, U[span + 1 ... ].
inline void bsp__InsertedKnots(const double *knots, int num_of_knots, const bsp__InsertSite &site, double *out)
{
    std::memcpy(out, knots, sizeof(double) * static_cast<std::size_t>(site.span + 1));
    for (int i = 0; i < site.count; ++i)
        out[site.span + 1 + i] = site.t;
    std::memcpy(out + site.span + 1 + site.count, knots + site.span + 1,
                sizeof(double) * static_cast<std::size_t>(num_of_knots - site.span - 1));
}

// Maps one knot direction (num_of_knots knots, degree p, n + 1 control points) and its
// bounds affinely from the domain [U[p], U[n + 1]] onto [start, end] (see
// gdx__ReparmNurbCurveKnots). The caller has checked the direction and start < end.
void bsp__ReparmKnots(double *knots, int num_of_knots, int degree, int num_of_ctrl_pts, double bounds[2],
                      double start, double end);

// The parameter check and normalised map of the per-span evaluators: a parameter inside
// [lo, hi] without GDX_NORMALISED and GDX_SNAP_TO_ENDS passes after two comparisons;
// every other one goes through gdx__CheckParm and, with GDX_NORMALISED, the normalised
// map onto bounds, as in the record evaluators.
inline int bsp__EvalParm(int flags, double *t, double lo, double hi, const double bounds[2])
{
    if (!(flags & (GDX_NORMALISED | GDX_SNAP_TO_ENDS)) && *t >= lo && *t <= hi)
        return 0;
    if (int status = gdx__CheckParm(flags, t, lo, hi))
        return status;
    if (flags & GDX_NORMALISED)
        *t = gdx__NormalisedParm(*t, bounds[0], bounds[1]);
    return 0;
}

// The parameter check of a surface evaluator, u before v (neither changed when one
// fails): in the domains without GDX_NORMALISED and GDX_SNAP_TO_ENDS after four
// comparisons, else bsp__EvalParm on each.
inline int bsp__EvalUV(int flags, double *u, double *v, const double domain[4], const double u_bounds[2],
                       const double v_bounds[2])
{
    if (!(flags & (GDX_NORMALISED | GDX_SNAP_TO_ENDS)) && *u >= domain[0] && *u <= domain[1] && *v >= domain[2] &&
        *v <= domain[3])
        return 0;
    double cu = *u;
    double cv = *v;
    if (int status = bsp__EvalParm(flags, &cu, domain[0], domain[1], u_bounds))
        return status;
    if (int status = bsp__EvalParm(flags, &cv, domain[2], domain[3], v_bounds))
        return status;
    *u = cu;
    *v = cv;
    return 0;
}

// The order 0 or 1 evaluation of a surface evaluator at checked parameters.
template <bool D1> inline void bsp__SurfEvalLow(gdx_NurbSurfEval *ev, int flags, double u, double v, gdx_SurfDerivs out)
{
    const gdx_nurb_surf *rec = ev->rec;
    const int uspan =
        gdx__UpdateSpanBasis(&ev->u, rec->u_knots, rec->num_of_u_knots, rec->u_degree + 1, u, (flags & GDX_LEFT_U) != 0);
    const int vspan =
        gdx__UpdateSpanBasis(&ev->v, rec->v_knots, rec->num_of_v_knots, rec->v_degree + 1, v, (flags & GDX_LEFT_V) != 0);
    gdx__SurfLowKernel<D1>(rec, gdx_SpanSteps{&ev->u}, uspan, gdx_SpanSteps{&ev->v}, vspan, u, v, out);
}

// ---- degree elevation ----

// The knots of one direction raised by one degree over its domain [U[p], U[n + 1]]:
// p + 2 copies of U[p], every run of equal values strictly inside the domain with one
// more occurrence, p + 2 copies of U[n + 1]. A clamped direction so gains one occurrence
// of every distinct value; an unclamped one comes out clamped at its domain ends. The
// result is the count; out (null to count only) receives the knots.
int bsp__ElevatedKnots(const double *knots, int degree, int num_of_ctrl_pts, double *out);

// For each new control point i the span s of the old knots with U[s] <= U'[i] < U[s + 1],
// searched forward from the previous one; when none is found the previous one stays.
void bsp__ElevationSpans(const double *knots, int num_of_knots, const double *new_knots, int new_ctrl_pts,
                         int *spans);

// One direction being elevated: the old knots, degree and point count, the new knots and
// point count, the spans of bsp__ElevationSpans, and whether each end is clamped (the
// end point is then copied exactly).
struct bsp__ElevateDirection {
    const double *knots;
    int degree;
    int num_ctrl_pts;
    const double *new_knots;
    int new_ctrl_pts;
    const int *spans;
    bool clamped_start;
    bool clamped_end;
};

// The new_ctrl_pts homogeneous points of one line raised by one degree: P and Q step
// in_stride and out_stride doubles from point to point. All four numbers come from the
// recurrence.
void bsp__ElevateLine(const bsp__ElevateDirection &dir, const double *P, std::size_t in_stride, double *Q,
                      std::size_t out_stride);

// ---- work copies of curves ----

// A copy of the curve record whose knots and points lie in blocks chained to it, owned
// by no model; the caller frees it with mda_FreeMem. The toolkit's in-place routines
// work on it as on the record. The code of a failed allocation, *copy null then.
int bsp__ScratchCurve(const gdx_nurb_curve *rec, gdx_nurb_curve **copy);

// Grows the record's knot and point blocks to hold at least the given counts, keeping
// their values and the counts: a failure leaves the record as it was (its blocks maybe
// larger).
int bsp__ReserveCurveArrays(gdx_nurb_curve *rec, int num_of_knots, int num_of_ctrl_pts);

// Writes the work copy's knots, points, degree, order, counts, periodic flag and bounds
// into the record, whose blocks bsp__ReserveCurveArrays made large enough.
void bsp__TakeCurveShape(gdx_nurb_curve *rec, const gdx_nurb_curve *work);

// A work array of n doubles from gdx__HeapAlloc (null when it fails or n is too large).
inline double *bsp__AllocDoubles(std::size_t n)
{
    if (n == 0)
        n = 1;
    if (n > 0x7fffffff / sizeof(double))
        return nullptr;
    return static_cast<double *>(gdx__HeapAlloc(sizeof(double) * n));
}

// The model a record belongs to (the model number of its own handle).
inline int bsp__RecordModel(const void *record)
{
    return mda_PtrModel(static_cast<const mda_EntityHeader *>(record)->self);
}

// The checks of a whole curve record (bsp__CheckKnotVector on its fields).
inline int bsp__CheckCurve(const gdx_nurb_curve *rec)
{
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return bsp__CheckKnotVector(rec->degree, rec->order, rec->num_of_knots, rec->num_of_ctrl_pts, rec->knots,
                                rec->ctrl_pts);
}
// Both directions of a surface record, and u_coords = 4 num_of_u_ctrl_pts.
int bsp__CheckSurf(const gdx_nurb_surf *rec);

// Replaces a curve's knot and point blocks by new blocks holding num_of_knots knots and
// num_of_ctrl_pts homogeneous points copied from knots and pts (which may be the
// record's own arrays), and sets the two counts. The new blocks are allocated and filled
// before the old ones are released, so a failure leaves the record as it was.
int bsp__SetCurveArrays(gdx_nurb_curve *rec, const double *knots, int num_of_knots, const double *pts,
                        int num_of_ctrl_pts);
// The same for a surface: u and v knots, and a net of nv rows of nu points (row j, the v
// index, holding 4 nu doubles) read from the flat array net; the counts and u_coords are
// set.
int bsp__SetSurfArrays(gdx_nurb_surf *rec, const double *u_knots, int num_of_u_knots, const double *v_knots,
                       int num_of_v_knots, const double *net, int nu, int nv);

// A new curve record for the model (mda_AllocEntityMem) with blocks for num_of_knots
// knots and num_of_ctrl_pts points chained to it; degree, order and the counts set, the
// rest zero.
int bsp__NewCurve(int model, int degree, int num_of_knots, int num_of_ctrl_pts, gdx_nurb_curve **out);

// Hands a new record back: with flag 0x1 it is stored (mda_AddEntity, flags 0) and its
// handle written to *(db_ptr *)out; otherwise the record itself is written to
// *(void **)out. A failed store frees the record and returns the code (out is then 0).
int bsp__HandBack(int flags, void *record, void *out);

// Where one knot direction needs cutting to the range [s0, s1] (see
// gdx__RestrictNurbCurveToRange): lo, the last index with U[lo] <= s0 (-1 when none);
// hi, the first index of the trailing run of knots >= s1; e and f, the occurrences of
// s0 and s1 there; and whether the start and the end need work.
struct bsp__RangeCut {
    int lo, hi, e, f;
    bool start, end;
};
// GDX_BADDATA, returned without being issued, when the range reaches more than one
// span beyond either end of the domain (or does not run forward).
int bsp__AnalyseRangeCut(const double *U, int num_of_knots, int degree, double s0, double s1, bsp__RangeCut *cut);
// After the insertions: the first and last knot index H, G of the kept vector; U[H]
// and U[G] are set to s0 and s1 where the end run has only p occurrences.
void bsp__RangeCutIndices(double *U, int num_of_knots, int degree, double s0, int e, double s1, int f, int *H,
                          int *G);

// Whether the knot direction is clamped at both ends.
inline bool bsp__IsClamped(const double *U, int num_of_knots, int degree)
{
    return U[0] == U[degree] && U[num_of_knots - 1] == U[num_of_knots - 1 - degree];
}
// The cut indices of a sub-range: a knot direction (clamped, with s0 and s1 raised to
// multiplicity p by insertion or already there) is cut to [s0, s1]: b, the index whose
// knot starts the kept run, and e, the first index from b + p on whose knot lies within
// KNOT_TOL of s1. GDX_BADDATA (issued) when either is not found.
int bsp__SubRangeIndices(const double *U, int num_of_knots, int degree, double s0, double s1, int *b, int *e);

// One knot direction of the knot removal: the knots, the degree, and lines lines of
// points (4 doubles each; line l, point i at pts[(l * stride + i) * 4]) that share the
// knots, count points per line.
struct bsp__RemovalSet {
    std::vector<double> knots;
    int degree;
    int lines;
    int stride;
    int count;
    std::vector<double> pts;
    int rational;
    double first_weight; // the weight every new point of a non-rational set gets
};
// Removes every removable interior knot of the set, value after value in increasing
// order: a value goes as often as the removal recurrence keeps every line within
// bound_sq (a squared distance over the homogeneous numbers) and, for a rational set,
// every new weight above the floor (strict: > floor, else >= floor). The knots and
// points are compacted after each value. Returns the number of knots removed.
int bsp__RemoveAllKnots(bsp__RemovalSet &set, double bound_sq, double weight_floor, int strict);

// The surplus of a knot vector whose multiplicities are capped at the order (groups of
// knots within KNOT_TOL, gdx__DistinctKnots): drop[i] = 1 for each of the first
// m - order occurrences of a group of m > order knots, and for the control point of the
// same index; *dropped their number; *interior = 1 when an interior group has m >= order.
// drop holds num_of_knots entries. The code of gdx__DistinctKnots.
int bsp__KnotSurplus(const double *U, int num_of_knots, int degree, char *drop, int *dropped, int *interior);

// GDX_BADDATA (ERROR) unless every knot is finite and none is below its predecessor, and
// the range is finite with range[0] < range[1].
int bsp__CheckKnotValues(int num_of_knots, const double *knots, const double range[2]);

// ---- least-squares fitting ----

// GDX_NOMEMORY issued with severity FATAL.
inline int bsp__NoMemory() { return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL); }

// Chord-length parameters of count points stride doubles apart over their first dim
// coordinates: t_0 = 0, t_i = t_(i-1) + |Q_i - Q_(i-1)|, divided by the total, the last
// exactly 1. *total receives the total length; when it is not above zero the parameters
// are left unnormalised. With mintol >= 0, two consecutive points whose squared distance
// is at most mintol^2 give GDX_COINPNTS (returned, not issued).
int bsp__ChordParams(const double *pts, int count, int stride, int dim, double mintol, double *params,
                     double *total);

// The least-squares system of M points against N control points of the given order
// with clamped knots: the first and the last point are interpolated, the N - 2 interior
// control points are the unknowns and the M - 2 interior points the rows. One heap block
// (free it with std::free) holding the header and every array:
// rows   (M - 2) x order compact basis rows (column j = control point j + 1)
// ends   (M - 2) x 2 basis values of the first and the last control point
// first  (M - 2) first columns; range (N - 2) x 2 first and last row of each column
// band   the normal matrix, (N - 2) rows of 2h + 1 doubles, h = min(order - 1, N - 3)
// res    3 (M - 2) residuals; rhs 3 (N - 2) right-hand sides / solutions.
struct bsp__FitSystem {
    int M, N, order, h;
    double *rows, *ends, *band, *res, *rhs;
    int *first, *range;
};
// Null when the block cannot be allocated (nothing issued) or the sizes overflow. N >= 3.
bsp__FitSystem *bsp__NewFitSystem(int M, int N, int order);

// Fills rows, ends, first and range from the M parameters and the N + order knots.
// GDX_SINGULAREQS (returned, not issued) when a column meets no row; the code of the
// basis evaluation for a parameter outside the knots.
int bsp__FitRows(bsp__FitSystem *sys, const double *params, const double *knots);

// Builds the normal matrix into sys->band and factors it: the code of mth_BandDecomp.
int bsp__FitFactor(bsp__FitSystem *sys);

// Solves the factored system for the M points (stride doubles apart, dim 2 or 3
// coordinates used) and writes the N homogeneous control points (w = 1, z = 0 for dim 2)
// to ctrl: P_0 = Q_0, P_(N-1) = Q_(M-1).
void bsp__FitSolve(bsp__FitSystem *sys, const double *pts, int stride, int dim, double *ctrl);

// ---- knot removal ----

// The lines of control points one knot direction runs along: nl lines, point i of line
// l at P + l line_stride + i pt_stride (doubles, homogeneous points).
struct bsp__RemovalLines {
    double *P;
    int nl;
    std::size_t line_stride, pt_stride;
};
// How a removal is tested: bound is the squared distance (on the four homogeneous
// numbers) a removal may move a point; average replaces the two estimates met in the
// middle by their mean; weight_floor >= 0 checks the new weights (above it, or with
// floor_inclusive at or above it); weight_from_first gives every new point the weight of
// the line's first point.
struct bsp__RemovalRule {
    double bound;
    bool average;
    double weight_floor;
    bool floor_inclusive;
    bool weight_from_first;
};
// The most points a line's removal recurrence keeps.
constexpr int BSP_REMOVAL_TEMP = 2 * GDX_MAX_DEG + 2;

// Removes the value u (its run ending at knot index r, multiplicity s) up to num times
// from the knots U (last index m) and every line of n points of degree p, as long as
// every line passes the rule; the knots and the points are compacted in place (the
// counts are the caller's). temp holds nl x BSP_REMOVAL_TEMP points. The number removed.
int bsp__RemoveKnotLines(double *U, int m, int n, int p, double u, int r, int s, int num,
                         const bsp__RemovalRule &rule, const bsp__RemovalLines &lines, double *temp);

// Shrinks a curve's knot and point blocks to its counts (mda_ReallocMem); the code of a
// failure, the record then keeps its larger blocks.
int bsp__ShrinkCurveArrays(gdx_nurb_curve *rec);

// ---- single-value knot removal ----

// Where one value is removed by gdx__RemoveNurbCurveKnot and gdx__RemoveNurbSurfKnot:
// the last index r of its run, its multiplicity s, the number num = min(times, s) to
// try, and the rule (bound tol^2 / times^2, or none above 1.34e153; the mean where the
// two estimates meet; for a rational record new weights above ZERO_TOL x 1e4).
struct bsp__SingleRemovalSite {
    int r, s, num;
    bsp__RemovalRule rule;
};
// False (nothing to remove) for times < 1, a value that is not finite, not an interior
// knot of the direction (U of num_of_knots knots, degree p), or a run of more than p
// equal knots.
bool bsp__SingleRemoval(const double *U, int num_of_knots, int degree, double u, int times, double tol, int rational,
                        bsp__SingleRemovalSite *site);

// ---- the refit loop ----

// Lowers MODEL_SPACE_PNT_TOL to value for the guard's lifetime when it is larger, and
// restores the value it found on every path (nothing while GDX is not started).
class bsp__LoweredPntTol {
public:
    explicit bsp__LoweredPntTol(double value)
    {
        if (gdx_Tolerances != nullptr && gdx_Tolerances->MODEL_SPACE_PNT_TOL > value) {
            saved_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = value;
            active_ = true;
        }
    }
    bsp__LoweredPntTol(const bsp__LoweredPntTol &) = delete;
    bsp__LoweredPntTol &operator=(const bsp__LoweredPntTol &) = delete;
    ~bsp__LoweredPntTol()
    {
        if (active_ && gdx_Tolerances != nullptr)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }

private:
    double saved_ = 0.0;
    bool active_ = false;
};

// One run of the refit loop on the piece [a, b] of curve (the samples' parameters lie
// there, and the fit is checked against it): its fixed settings.
struct bsp__RefitSettings {
    const gdx_nurb_curve *curve;
    double a, b;
    int degree;   // d, of the fit
    int stations; // check stations per knot span of the fit
    double tol;   // the distance every station must keep from the curve
    int limit;    // iterations at most
    int model;
    // false: the conversion's loop (computed knots first, fit tolerance 0.1 tol with
    // MODEL_SPACE_PNT_TOL lowered to 0.001 tol, the 2/3 rule, MTH_SINGULAREQS recovered).
    // true: the family refit's loop (knots always given, fit tolerance
    // MODEL_SPACE_PNT_TOL, refinement only, no points above degree 5 while 4 N > n).
    bool family;
};

// What the loop works on and hands back: the n sample parameters U and the knot vector Z
// (N + d + 1 values, null until computed) are malloc arrays that the state owns (free
// them with bsp__FreeRefitState or take them over); knot_mode 1 when the next fit uses Z;
// fit the accepted fit (the conversion's loop only; an in-memory record for the model).
struct bsp__RefitState {
    double *U = nullptr;
    int n = 0;
    double *Z = nullptr;
    int N = 0;
    int knot_mode = 0;
    gdx_nurb_curve *fit = nullptr;
};
void bsp__FreeRefitState(bsp__RefitState *st);

// Runs the loop from the state: 0 with an accepted fit (the conversion) or a fit that
// passed (the family refit), GDX_NOCONVERGE when the limit is reached (issued, ERROR, by
// the conversion's loop; returned only by the family's), GDX_NOMEMORY (FATAL), or the
// fit's code that the loop does not recover from (returned as it comes). The state holds
// the loop's last arrays on every return.
int bsp__RefitLoop(const bsp__RefitSettings &rs, bsp__RefitState *st);
