// topology_private.h - the services of edge curves and composite edge curves that the
// creators and the curve-bounded-surface code share.
#pragma once

#include "gdx.h"

// Flags of gdx__EvalEdgeCurve.
constexpr int GDX_EC_NORMALISED = 0x1; // t in [0, 1] over the parameter range
constexpr int GDX_EC_REVERSED = 0x10;  // the edge curve taken reversed: t = 0 gives its end

// The model-space point of an edge curve at t: the average of the surface points at the
// parameter-space points of every surface use that has a parameter curve (each point's
// (u, v) kept inside its surface's range). When the model-space curve is the preferred
// geometry its point would be projected onto the surfaces, which this build cannot do
// yet: GDX_ENTITYNOTSUPPORTED (ERROR). GDX_EC_MISSING_PARM (ERROR) when no surface use
// has a parameter curve, GDX_INVALIDENTITYTYPE (ERROR) for a handle that is no edge curve;
// lock and evaluation codes are returned.
int gdx__EvalEdgeCurve(int flags, db_ptr edge_curve, double t, double point[3]);

// The axis box {xmin, ymin, zmin, xmax, ymax, zmax} of points sampled along the members
// of the n composite edge curves: model-space points (gdx__EvalEdgeCurve), or with
// parm_space the (u, v, 0) points of each member's first parameter curve. extend 0
// starts the box afresh. Codes of the locks and evaluations.
int gdx__LoopsSampleBox(int n, const db_ptr *loops, int parm_space, double box[6]);

// ---- model curves of parameter curves ----

// Sets MODEL_SPACE_PNT_TOL for the guard's lifetime (Lower only when the value is smaller
// than the current one) and puts the value found at construction back, bit for bit, when
// the guard goes out of scope; nested guards restore in reverse order.
class gdx__ModelTolGuard {
public:
    gdx__ModelTolGuard() : saved_(gdx_Tolerances ? gdx_Tolerances->MODEL_SPACE_PNT_TOL : 0.0) {}
    gdx__ModelTolGuard(const gdx__ModelTolGuard &) = delete;
    gdx__ModelTolGuard &operator=(const gdx__ModelTolGuard &) = delete;
    ~gdx__ModelTolGuard()
    {
        if (gdx_Tolerances)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }
    void Set(double value)
    {
        if (gdx_Tolerances)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = value;
    }
    void Lower(double value)
    {
        if (gdx_Tolerances && value < gdx_Tolerances->MODEL_SPACE_PNT_TOL)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = value;
    }
    double Saved() const { return saved_; }

private:
    double saved_;
};

// The surface image of a parameter curve sampled over [t0, t1] at n >= 2 points evenly
// spaced in model-space chord length: each sample is the surface point (flags 0) at the
// curve's (u, v) clamped into the surface range. A pass measures the chords against their
// mean; when every one is within tol of it (relative) the parameters are accepted,
// otherwise they are moved by the cumulative length and the next of at most passes
// passes runs. points receives the n samples and, when *parameters is not null, the
// curve parameters (both of the caller). 0; GDX_NOCONVERGE (not issued) when the last
// pass was still uneven (the samples of that pass are written); GDX_BADDATA (ERROR) for
// passes < 1, n < 2 or missing arrays; GDX_NOMEMORY (FATAL); the codes of the range and
// evaluations. An image that is a single point gives the uniform parameters and 0. flags
// is not read.
int gdx__SampleParmCurveOnSurf(int flags, db_ptr parm_curve, double t0, double t1, db_ptr surface, int n, double tol,
                               int passes, double (*points)[3], double **parameters);

// A stored parameter-space NURB curve that follows the parameter curve over [t0, t1]:
// the piece (the curve itself when [t0, t1] is its range, else a stored sub-curve, deleted
// afterwards) approximated within PARM_SPACE_PNT_TOL / 10 in a workspace of its own (a
// polyline gives its vertices), the points clamped into the surface range and cleared of
// neighbours within PARM_SPACE_PNT_TOL, then a straight line (two points) or an
// interpolating quadratic whose interior control points are pulled back towards the
// range where its spans would leave it, its knots mapped onto [t0, t1]. The caller
// deletes *out. flags is not read. The codes of the steps; GDX_NOMEMORY (FATAL).
int gdx__ParmCurveToNurb(int flags, int model, db_ptr parm_curve, db_ptr surface, double t0, double t1, db_ptr *out);

// Moves the interior control points of a degree-2 curve in (u, v) towards the range
// {u0, u1, v0, v1} where they lie outside it, so that the spans stay inside wherever the
// quadratic's extremum is in reach (the margin 1.01). Coordinates are read as x / w.
void gdx__ContainQuadraticInRange(gdx_nurb_curve *curve, const double range[4]);

// The model-space piece of the interval [a, b] of a parameter curve (class as
// gdx__ClassifyCurveIntervals gives it) by sampling the surface along it and fitting a
// non-rational NURB curve of the fit degree within tol in at most limit passes, with the
// interpolate-and-thin fallback. *piece is an unstored record of the model; *deviation
// the largest measured distance from the samples. MODEL_SPACE_PNT_TOL is lowered to
// tol / 100 for the piece (and further inside each fit) and restored on every path.
// GDX_COINPNTS (ERROR) for coincident samples after the first pass, GDX_NOCONVERGE
// (ERROR) when the fallback fails, GDX_NOMEMORY (FATAL), and the codes of the sampling,
// refinement, checks and conversions.
int gdx__FitParmCurvePiece(db_ptr surface, db_ptr parm_curve, double a, double b, int piece_class, double tol,
                           int limit, int degree, int model, gdx_nurb_curve **piece, double *deviation);

// The exact road for bounded planes and rectangular trimmed planes (and, for a NURB
// parameter curve on a NURB surface, gdx__ParmCurveToModelOnBilinear): the control points
// mapped by the surface's affine map S(u, v). Flags GDX_STORE: *out is a db_ptr *, else a
// gdx_nurb_curve **. GDX_NOPLANE (not issued) when the surface does not qualify; the codes
// of the conversion, locks and store.
int gdx__ParmCurveToModelOnPlane(int flags, db_ptr parm_curve, int model, db_ptr surface, void *out);
// The exact road for a non-rational degree-1 NURB surface on a 2 x 2 net whose corners
// form a planar parallelogram; GDX_NOPLANE (not issued) for any other net.
int gdx__ParmCurveToModelOnBilinear(int flags, int model, const gdx_nurb_curve *parm, const gdx_nurb_surf *surf,
                                    void *out);

// Flags of gdx__ECGenerateModelCurve.
constexpr int GDX_EC_REGENERATE = 0x8; // replace an existing model curve

// Gives one edge curve its model-space curve from the parameter curve of its use on
// surface (0: its first entry), reversed for a use of sense 0, unless it has one already
// (GDX_EC_REGENERATE replaces it). *known and end carry the (u, v) end of the previous
// parameter curve of the walk, which decides between the two parameter curves of a seam
// edge curve. GDX_EC_SURF_NOT_FOUND_GEN_PARM, GDX_EC_NEED_PARM_TO_GEN_MODEL (ERROR), the
// codes of the construction; the old model curve stays when the new one fails. With
// replaced given, a model curve that the new one replaces is not deleted but handed back
// (its reference from the edge curve dropped), for the caller to delete or put back.
int gdx__ECGenerateModelCurve(int flags, db_ptr surface, char sense, double tol, int limit, int degree, int *known,
                              double end[3], db_ptr edge_curve, db_ptr *replaced = nullptr);
