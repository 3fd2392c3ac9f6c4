// gcv.h - conversion and extraction: curves and surfaces between their native forms and
// NURB form, the spline and NURB interchange with its change-of-basis matrices.
//
// Results: every converter takes a gdx_ConvertFlags word first. With GDX_CONV_STORE the
// result is added to the model and its handle is written to out, which is then a db_ptr *;
// without it the in-memory record (allocated for the model, not in its table) is written
// to out, which is then a pointer to the record pointer (gdx_nurb_curve ** and so on), and
// the caller stores it or frees it with mda_FreeMem. Nothing is written to out on failure.
// Results carry the source's origin handle and share no memory with the source; the
// sources are never changed.
#pragma once

#include "gdx.h"

// ---- conversion flags ----

constexpr int GDX_CONV_STORE = 0x1; // store the result and hand back its handle

// ---- spline and NURB interchange ----

// The type byte of every spline record made here.
constexpr int GDX_SPLINE_TYPE_CONVERTED = 6;

// Kinds of the change-of-basis matrix for degree p = n - 1 over the unit interval.
constexpr int GDX_BEZIER_TO_POWER = 0; // M[j][k] = (-1)^(j-k) C(p, j) C(j, k); a_j = sum M[j][k] b_k
constexpr int GDX_POWER_TO_BEZIER = 1; // N = M^-1, N[j][k] = C(j, k) / C(p, k); b_j = sum N[j][k] a_k

// The lower-triangular matrix of the kind for n = degree + 1 (1 ... 31) rows: *rows is a
// table of n row pointers, row j holding its j + 1 entries, all in one block of
// n (n + 1) / 2 doubles. The caller frees it with gdx__FreeBasisMatrix. GDX_BADDATA
// (ERROR) for a kind or n out of range, GDX_NOMEMORY (FATAL); *rows is null then.
int gdx__BasisConvMatrix(int kind, int n, double ***rows);
// Frees a matrix of gdx__BasisConvMatrix (the block through the first row pointer, then
// the table); null does nothing. 0.
int gdx__FreeBasisMatrix(int flags, double **rows);

// The NURB curve of the same shape as a spline curve record: form 0, degree p, the Bezier
// pieces of the s segments joined with knots of multiplicity p at the interior breakpoints
// and p + 1 at the ends (p s + 1 control points, weights 1), bounds [t[0], t[s]]. Where two
// segments do not meet exactly, the shared control point is the mid-point of their ends.
// Knots that can be removed within 10 ZERO_TOL (joints smoother than the knots say) are
// removed. planar, xy_planar, plane_normal and closed are derived from the points. tol is
// not used.
// GDX_BADDATA (ERROR) for an inconsistent record (no segment, degree outside 1 ... 30,
// order not degree + 1, breakpoints not increasing), GDX_NOMEMORY (FATAL), or the model
// database's code; nothing is kept then.
int gdx__ParmSplToNurbCurve(int flags, int model, const gdx_spline_curve *rec, double tol, void *out);
// The same for a stored spline curve (locked for the call). GDX_ENTITYNOTCURVE (ERROR) for
// another type; the lock's code; a failed unlock ZOX_CLEANUP_ERR.
int gdx_ConvertSplineToNurbCurve(int flags, int model, db_ptr spline, double tol, void *out);

// The spline curve of the polynomial segments of a NURB curve record (type 6, degree p,
// one segment per distinct interior knot plus one): when the bounds lie inside the knot
// range the active piece is cut out (within tol) and mapped onto [0, 1]; otherwise the
// breakpoints are the knot values. Interior knots within KNOT_TOL of each other count as
// one. A curve in the plane z = c (xy_planar, or planar with normal along z) gets the
// constant z polynomials of c. Weights are not part of a spline: a curve with a weight
// other than 1 is refused with GDX_NORAT (ERROR). GDX_BADDATA (ERROR) for an inconsistent record,
// GDX_NOMEMORY (FATAL), the codes of the cutting and the knot insertion.
int gdx__NurbToSplineCurve(int flags, int model, const gdx_nurb_curve *rec, double tol, void *out);
// The same for a stored NURB curve (locked for the call). GDX_ENTITYNOTCURVE (ERROR) for
// another type; the lock's code; a failed unlock ZOX_CLEANUP_ERR.
int gdx_ConvertNurbToSplineCurve(int flags, int model, db_ptr nurb, double tol, void *out);

// The NURB surface of the patches of a spline surface record: knots of multiplicity
// degree at the interior breakpoints and order at the ends, nusegs u_degree + 1 by
// nvsegs v_degree + 1 control points (weights 1; points on a shared patch edge are the
// mean of the patches' values), bounds from the end breakpoints, form 0, knots that can
// be removed within 10 ZERO_TOL removed, closed flags derived from the net. tol is not
// used. GDX_BADDATA (ERROR), GDX_NOMEMORY (FATAL), or the
// model database's code.
int gdx__ConvertSplineToNurbSurf(int flags, int model, const gdx_spline_surf *rec, double tol, void *out);
// The spline surface of the patches of a NURB surface record (type 6): the active range
// is cut out (within tol) and mapped onto [0, 1] x [0, 1] when a bound differs from the
// end knots; interior knots within KNOT_TOL of each other count as one. A surface with a
// weight other than 1 is refused with GDX_NORAT (ERROR). GDX_BADDATA (ERROR), GDX_NOMEMORY (FATAL),
// the codes of the cutting and the knot insertion.
int gdx__ConvertNurbToSplineSurf(int flags, int model, const gdx_nurb_surf *rec, double tol, void *out);
