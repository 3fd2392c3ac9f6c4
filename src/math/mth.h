// mth.h - math utilities: vectors, angles, lines, planes, frames and matrices, band and
// small linear systems, 2D polygons and crossings, sorting helpers, angular ranges.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zox.h"

constexpr int32_t MTH_MODULE_ID = 11;

// Catalog codes (module 11).
constexpr int32_t MTH_COLINEARPLANEPNTS = 0xB0001;
constexpr int32_t MTH_NOMEMORY = 0xB0002;
constexpr int32_t MTH_SAMEPOINT = 0xB0003;
constexpr int32_t MTH_PARALLELLINES = 0xB0004;
constexpr int32_t MTH_SINGULAREQS = 0xB0005;
constexpr int32_t MTH_INVALID_RANGE = 0xB0006;
constexpr int32_t MTH_INVALID_OPT = 0xB0007;
constexpr int32_t MTH_MINMAX = 0xB0008;
constexpr int32_t MTH_SINGULAR_MATRIX = 0xB0009;
constexpr int32_t MTH_ORIGIN_POINT = 0xB000A;
constexpr int32_t MTH_SELFINTERSECT_LOOP = 0xB000B;
constexpr int32_t MTH_ORIGIN_CROSSING = 0xB000C;

// Status values outside the catalog: returned, never issued.
constexpr int32_t MTH_ZERO_DIVISOR = 0xBFFFF; // divisor below the zero tolerance
constexpr int32_t MTH_ZERO_VECTOR = 0xBFFFE;  // vector length at most the zero tolerance

// The module's absolute zero tolerance.
constexpr double MTH_ZERO_TOL = 1e-13;

constexpr double MTH_PI = 3.141592653589793;
constexpr double MTH_TWO_PI = 6.283185307179586;
constexpr double MTH_HALF_PI = 1.5707963267948966;
constexpr double MTH_THREE_HALF_PI = 4.71238898038469;

extern const zox_MsgCatalog mth_Catalog;
// Registers the MTH catalog; returns 0.
int mth_Register(int flags);

// ---- vectors and angles ----
// Vectors are n doubles; the elementwise functions do nothing for n <= 0 and the sums
// are 0. Except for mth_Cross's documented rule, an output may be the same array as an
// input.

double mth_Distance(int n, const double *a, const double *b);
double mth_DistanceSq(int n, const double *a, const double *b);
double mth_Length(int n, const double *v);
double mth_Dot(int n, const double *a, const double *b);
// out = a x b (computed through temporaries, so out may be a or b).
void mth_Cross(const double a[3], const double b[3], double out[3]);
void mth_Add(int n, const double *a, const double *b, double *out);    // out = a + b
void mth_Sub(int n, const double *a, const double *b, double *out);    // out = a - b
void mth_SubRev(int n, const double *a, const double *b, double *out); // out = b - a
void mth_Scale(int n, const double *a, double s, double *out);         // out = s a
// out = a / s and 0; |s| < 1e-13 or s not a number: out unchanged, MTH_ZERO_DIVISOR.
int mth_Div(int n, const double *a, double s, double *out);
// out = v / |v|, snapped to an axis when exactly one component is at least 1e-13;
// |v| <= 1e-13: out = v and MTH_ZERO_VECTOR.
int mth_Normalize(int n, const double *v, double *out);
// Index of the first component with |a[i] - b[i]| > 1e-13; -1 when there is none.
int mth_FirstDiff(int n, const double *a, const double *b);
// 1 when the distance of a and b is at most tol, else 0.
int mth_IsCoincident(int flags, double tol, int n, const double *a, const double *b);
// 1 when a and b agree relative to the longer one's length (see the source), else 0.
int mth_IsEqualRel(int n, const double *a, const double *b, double rel);
// Cosine of the angle between a and b, clamped to [-1, 1]; 0 for a zero vector.
double mth_CosAngle(const double *a, const double *b, int n);
// Sine and cosine, exact at multiples of pi/2.
void mth_SinCos(double angle, double *s, double *c);
// out = v rotated by angle about the origin; out may be v.
void mth_Rotate2D(double angle, const double v[2], double out[2]);
// Angle of (x, y) in [0, 2 pi]; 0 at the origin.
double mth_PolarAngle(double y, double x);
// Angle of v in [0, 2 pi]; a point within 1e-13 of the origin: MTH_ORIGIN_POINT issued.
int mth_VecPolarAngle(int flags, const double v[2], double *angle);
void mth_SwapArrays(int n, double *a, double *b);
void mth_SwapPtrs(int n, void **a, void **b);

// ---- lines, planes and fitting ----

// The points x with normal . x = d.
struct mth_Plane {
    double normal[3];
    double d;
};

// Least-squares plane of n points (x, y, z). Returns 2 (the plane z = 0, points not
// collinear), 1 (planar within tol), 0 (not planar), -1 (too few points or a degenerate
// fit), -2 (the plane z = 0 with fewer than 3 or collinear points). normal and d are
// written for 2, 1, -2, and for 0 only with flags 0x1.
int mth_FitPlane(int flags, const double *pts, int n, double tol, double normal[3], double *d);
// Least-squares line through n 2D points stride doubles apart; a and b are the fitted
// line's extreme points (b - a with flags 0x2). 0 fitted, 1 no line.
int mth_FitLine2D(int flags, const double *pts, int n, int stride, double tol, double a[2], double b[2]);
// Foot of x on the line p + t (q - p) (direction q itself with flags 0x2); t snapped to
// 0 and (flags 0) to 1. Returns 1 for a zero direction (foot = p, t = 0), else 0.
int mth_ProjectPntLine(int flags, const double p[3], const double q[3], const double x[3], double foot[3],
                       double *t);
int mth_ProjectPntLine2D(int flags, const double p[2], const double q[2], const double x[2], double foot[2],
                         double *t);
// Foot of x on the line through p and v (mode 2: v is a direction) in n dimensions;
// t = 1 at v for a segment. Returns the distance from x to the foot.
double mth_ClosestOnLine(int mode, int n, const double *x, const double *p, const double *v, double *foot,
                         double *t);
// Foot of x on the line p + s u, u a unit direction, and its distance.
void mth_FootOnLine(const double p[3], const double u[3], const double x[3], double *dist, double foot[3]);
// Projection of x onto the plane. A zero normal gives out = x and MTH_ZERO_VECTOR.
int mth_ProjectPntPlane(int flags, const double x[3], const mth_Plane *plane, double out[3]);
// p0 + t0 d0 = p1 + t1 d1; flags 0x2 writes pt (and t0, t1 only with 0x1).
// Returns 0 or MTH_PARALLELLINES (outputs unwritten).
int mth_Intersect2DLines(int flags, double tol, const double p0[2], const double d0[2], const double p1[2],
                         const double d1[2], double *t0, double *t1, double pt[2]);
// Closest points of two 3D lines; flags 0x1 writes t0, t1, 0x2 writes pt (the midpoint,
// or with 0x4 the point on the second line). Returns 0 or MTH_PARALLELLINES.
int mth_LineLineClosest(int flags, double tol, const double p0[3], const double d0[3], const double p1[3],
                        const double d1[3], double *t0, double *t1, double pt[3]);
// 1 when the path p0, p1, p2 goes straight on through p1 (1 - cos of the turn <= tol).
int mth_IsCollinear(int n, double tol, const double *p0, const double *p1, const double *p2);
// 1 when every three consecutive points pass mth_IsCollinear (pointTol is not read).
int mth_IsPolylineLinear(const double *pts, int n, int dim, double pointTol, double tol);
// 1 when all points lie within maxDist of the line through the farthest pair *i < *j.
int mth_PointsOnLine(const double *pts, int n, int dim, double tol, double maxDist, int *i, int *j);
// 1 coplanar, 0 not, -1 when p, q, r are collinear.
int mth_IsCoplanar(const double p[3], const double q[3], const double r[3], const double s[3], double tol);
// 1 when the triangle's area is at most tol (dim 2 or 3), else 0.
int mth_IsDegenerateTriangle(int dim, double tol, const double *p0, const double *p1, const double *p2);
// Box (min, max of dim doubles each) of n points; with extend the given box is widened.
void mth_UpdateBox(int extend, int dim, int n, const double *pts, double *min, double *max);

// ---- frames, matrices and transforms ----
// Row-major. mth_Matrix34 maps p to R p + t; a frame matrix holds the frame's unit
// axes as columns 0..2 and its origin as column 3. mth_Matrix44 is a mth_Matrix34
// followed by the row (0, 0, 0, 1). Functions that can write either take flags bit 0:
// set, 16 doubles are written; clear, the first 12.

struct mth_Matrix33 {
    double m[9];
};
struct mth_Matrix34 {
    double m[12];
};
struct mth_Matrix44 {
    double m[16];
};
static_assert(sizeof(mth_Matrix33) == 9 * sizeof(double));
static_assert(sizeof(mth_Matrix34) == 12 * sizeof(double));
static_assert(sizeof(mth_Matrix44) == 16 * sizeof(double));

// Zero rows x cols matrix with 1.0 on the diagonal.
void mth_Identity(int rows, int cols, double *m);
// C = A B (rows x inner times inner x cols); C must not overlap A or B.
int mth_MatMult(int flags, int rows, int inner, int cols, const double *A, const double *B, double *C);
// C = op(A) op(B), op transposing when its flag is 1; lda, ldb, ldc are row strides.
// Flags other than 0 or 1 write nothing. C must not overlap A or B.
int mth_MatMultT(int flags, const double *A, int lda, int arows, int acols, int transA, const double *B,
                 int ldb, int brows, int bcols, int transB, double *C, int ldc);
// Inverse of the n x n matrix A (inv may be A). MTH_INVALID_RANGE, MTH_NOMEMORY or
// MTH_SINGULAR_MATRIX issued with severity ERROR; inv unwritten on failure.
int mth_MatInverse(int flags, int n, const double *A, double *inv);
// out = m v, with flags 0x8 out = m^T v.
int mth_Mat3Vec(int flags, const double m[9], const double v[3], double out[3]);
// out = R p + t; out may be p.
int mth_TransformPnt34(int flags, const double p[3], const mth_Matrix34 *m, double out[3]);
// out = R v; out may be v.
int mth_RotateVec34(int flags, const double v[3], const mth_Matrix34 *m, double out[3]);
// Frame matrix of the normalised axes and the origin; MTH_ZERO_VECTOR writes nothing.
int mth_AxesMatrix(int flags, const double x[3], const double y[3], const double z[3], const double origin[3],
                   double *m);
// Inverse of the frame matrix (global to frame coordinates).
int mth_AxesMatrixInverse(int flags, const double x[3], const double y[3], const double z[3],
                          const double origin[3], double *m);
// Completes the normal n to a right-handed frame (x, y, n) with unit x and y.
// A zero normal gives MTH_ZERO_VECTOR and writes nothing.
int mth_FrameFromNormal(int flags, const double n[3], double x[3], double y[3]);
// mth_Matrix33 with the columns x along p1 - p0, z normal to the points' plane, y = z x x.
// Always written; returns MTH_ZERO_VECTOR when the points give no frame (coincident or
// collinear), else 0.
int mth_FrameFrom3Pnts(const double p0[3], const double p1[3], const double p2[3], double m[9]);
// mth_Matrix33 of the right-handed rotation by angle about the axis through the origin.
// A zero axis gives MTH_ZERO_VECTOR and writes nothing.
int mth_AxisRotation3(const double axis[3], double angle, double m[9]);
// Rotation by angle about the axis through origin; flags bit 0 as above.
int mth_AxisRotation4(int flags, const double origin[3], const double axis[3], double angle, double *m);

// ---- band and small linear systems ----
// Band storage (mth_BandMatrix) of an n x n matrix with half bandwidth w (entries with
// |j - i| > w are zero): n rows of 2w + 1 doubles, row-major, row i first. Entry (i, j)
// is row i, position w + j - i: position w the diagonal, 0 .. w - 1 left of it,
// w + 1 .. 2w right of it. Positions outside the matrix (first and last w rows) hold 0.
// After mth_BandDecomp the storage holds A = L U: positions w .. 2w of row i hold
// U(i, i) .. U(i, i + w), positions 0 .. w - 1 hold L(i, i - w) .. L(i, i - 1); L has a
// unit diagonal, which is not stored. Callers may fill the storage directly.
using mth_BandMatrix = double *;

// Pivot threshold of the band decomposition (absolute).
constexpr double MTH_PIVOT_TOL = 1e-9;

// Offset of entry (i, j) in band storage of half bandwidth w.
constexpr std::ptrdiff_t mth_BandIndex(int w, int i, int j)
{
    return static_cast<std::ptrdiff_t>(i) * (2 * static_cast<std::ptrdiff_t>(w) + 1) + w + (j - i);
}

// Band storage (malloc, owned by the caller) of the row-major n x n matrix A whose rows
// are lda doubles apart. *w <= 0: set to A's half bandwidth; otherwise entries farther
// from the diagonal are dropped. MTH_NOMEMORY (FATAL) or MTH_INVALID_RANGE (ERROR, n < 1)
// issued and returned with *band unchanged.
int mth_ToBand(int flags, const double *A, int lda, int n, int *w, double **band);
// In-place LU factorisation without pivoting. 0, or MTH_SINGULAREQS (returned, not
// issued) when a pivot's magnitude is at most MTH_PIVOT_TOL; the storage then holds a
// partial factorisation. A negative n or w: MTH_INVALID_RANGE (ERROR).
int mth_BandDecomp(int flags, double *band, int n, int w);
// Solves L U x = rhs with the factors. rhs receives the forward vector y (L y = rhs);
// x receives the solution. x may be rhs itself (a solve in place).
int mth_BandSolve(int flags, const double *lu, int n, int w, double *rhs, double *x);
// Solves the row-major 2 x 2 system a x = b; 0, or MTH_SINGULAREQS (returned, not
// issued) with x unchanged.
int mth_Solve2x2(const double a[4], const double b[2], double tol, double x[2]);

// ---- 2D polygons and crossings ----
// Point lists hold n points of dim doubles (dim >= 2), x and y first. A closed polygon
// does not repeat its first point, except for the loops of mth_SegPolylineInts.

// Min (x, y, z) then max (x, y, z).
struct mth_Box3 {
    double min[3];
    double max[3];
};
static_assert(sizeof(mth_Box3) == 6 * sizeof(double));

struct mth_Range {
    double lo;
    double hi;
};
static_assert(sizeof(mth_Range) == 2 * sizeof(double));

// Signed area of the closed polygon whose points are stride doubles apart; positive
// when counter-clockwise; 0 for n < 2.
double mth_PolygonArea(int n, int stride, const double *pts);
// Parameters t in [0, 1] of the segment seg = (x0, y0, x1, y1) where it crosses the
// polylines (packed (x, y) pairs, counts[j] points for polyline j; a closed loop
// repeats its first point at the end). A passage of a polyline through the segment's
// line at one of its points, or along a run of its edges lying on that line, gives one
// parameter when the polyline crosses the line there and two when it turns back to the
// side it came from. Unsorted; no hits gives *nhits 0 and *params null. *params is a
// malloc block owned by the caller. MTH_NOMEMORY (FATAL), MTH_INVALID_RANGE (ERROR, a
// negative count) issued and returned with the outputs unset.
int mth_SegPolylineInts(const double seg[4], int npolys, const int *counts, const double *pts, int *nhits,
                        double **params);
// Containment of two closed polylines: *result -1 a lies inside b, 1 b lies inside a,
// 2 neither can be shown (also when neither y range lies strictly inside the other).
// MTH_NOMEMORY (FATAL) issued and returned with *result 0.
int mth_PolygonContainment(int flags, int dim, int na, const double *a, int nb, const double *b,
                           int *result);
// *where 0: pt lies within tol of an edge of the closed polygon; -1 inside; 1 outside.
int mth_PointInPolygon(int flags, int dim, const double pt[2], int n, const double *poly, double tol,
                       int *where);
// Side of the parameter box {umin, umax, vmin, vmax} on which the segment (two points
// of (x, y, z), z ignored) lies: *side 1 u = umin, 2 v = vmax, 3 u = umax, 4 v = vmin,
// 0 none; *dir 1 increasing, 2 decreasing; *partial 0 when it runs from corner to
// corner of the side. A segment that is not axis-parallel within tol gives 0, 0, 1.
int mth_SegOnBoxSide(int flags, const double seg[6], const double box[4], double tol, int *side, int *dir,
                     int *partial);
// Union of the boxes' intervals on one axis (0 x, 1 y, 2 z) as disjoint ranges sorted
// by lo (malloc, owned by the caller); touching intervals stay apart. MTH_INVALID_RANGE
// (FATAL, n < 1), MTH_INVALID_OPT (ERROR, axis), MTH_MINMAX (ERROR, a box with max
// below min), MTH_NOMEMORY (FATAL) issued and returned with the outputs unset.
int mth_MergeBoxRanges(int flags, int n, const mth_Box3 *boxes, int axis, int *nranges, mth_Range **ranges);

// ---- sorting helpers ----
// Both sorts are stable: rows or values with equal keys keep their order.

// Sorts n doubles in place: ascending for order 1, descending for any other order.
void mth_SortDoubles(int order, int n, double *values);
// qsort and bsearch comparator of the doubles at a and b (each may be the first member
// of a larger record): -1, 0 or 1. Numbers come before NaNs, and NaNs compare equal,
// so the ordering is consistent.
int mth_CompareDoubles(const void *a, const void *b);
// Sorts the rows of a row-major table (rows x rowLength doubles) by the key column:
// ascending for order 1, descending for order 2. companion, when not null, holds one
// pointer per row and is permuted like the rows. MTH_INVALID_OPT (ERROR) for any other
// order or a key column outside the row, table unchanged.
int mth_SortTable(int order, int rows, int rowLength, double *table, int keyColumn, void **companion);

// ---- angular ranges about the origin ----
// Angles in radians about the origin of a parameter plane; start lies in
// [-1e-5, 2 pi - 1e-5), end >= start and may exceed 2 pi.
struct mth_AngleRange {
    double start;
    double end;
};
static_assert(sizeof(mth_AngleRange) == 2 * sizeof(double));

// Angular slack of the range functions.
constexpr double MTH_ANGLE_SLACK = 1e-5;

// Union of n angular ranges, joined across the 2 pi wrap (malloc, owned by the
// caller). The input is sorted by start in place. Flags bit 0: ranges that touch
// within 1e-5 are joined; clear: they must overlap by more than 1e-5. MTH_NOMEMORY
// (FATAL). n < 1 gives no ranges.
int mth_MergeAngleRanges(int flags, int n, mth_AngleRange *ranges, int *nout, mth_AngleRange **out);
// The same on {lo, hi} pairs.
int mth_MergeAngleRanges(int flags, int n, mth_Range *ranges, int *nout, mth_Range **out);
// Angular ranges (malloc, owned by the caller) of the runs into which the origin cuts
// the polyline: points within tol of the origin are dropped and end a run; an edge
// passing within tol of the origin starts a new one. MTH_ORIGIN_POINT (ERROR) when
// every point lies at the origin; MTH_NOMEMORY (FATAL).
int mth_PolylineAngleRanges(int flags, int dim, int n, const double *pts, double tol, int *nranges,
                            mth_AngleRange **ranges);
// Angular ranges about the origin covered by the closed polygon of all npts points,
// given as nloops runs of counts[j] points. *onBoundary 1 when the origin lies within
// tol of the polygon. Origin inside: one range per run (MTH_ORIGIN_CROSSING, ERROR, when
// a run is cut); otherwise the ranges of all the points, three or more giving
// MTH_SELFINTERSECT_LOOP (ERROR) and two being merged. MTH_INVALID_RANGE (ERROR) when
// the counts do not fit in npts.
int mth_LoopAngleRanges(int flags, int dim, int nloops, const int *counts, int npts, const double *pts,
                        double tol, int *nranges, mth_AngleRange **ranges, int *onBoundary);
