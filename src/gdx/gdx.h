// gdx.h - the geometry entities: the GDX module's life cycle and tolerances, the entity
// records of the "gdx" data definition, and the geometry functions on them. The
// approximation workspaces have their header in src/approx (gdx_approx.h), the B-spline
// toolkit in src/bspline (bsp.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include "mda.h"
#include "mpm.h"

constexpr int32_t GDX_MODULE_ID = 14;

// ---- entity records of the "gdx" definition ----

#include "gdx_records.h"

// ---- module life cycle, catalog codes, tolerances, model type ----

// GDX catalog (module 14), issued by all geometry code.
constexpr mpm_MsgCode GDX_NOMEMORY = 0xE0001;
constexpr mpm_MsgCode GDX_NOCONVERGE = 0xE0002;
constexpr mpm_MsgCode GDX_PARMOUTOFRANGE = 0xE0003;
constexpr mpm_MsgCode GDX_MAXDEGEXCEEDED = 0xE0004;
constexpr mpm_MsgCode GDX_DEGNURBCURVE = 0xE0005;
constexpr mpm_MsgCode GDX_NOREALLOC = 0xE0006;
constexpr mpm_MsgCode GDX_NORAT = 0xE0007;
constexpr mpm_MsgCode GDX_SINGULAREQS = 0xE0008;
constexpr mpm_MsgCode GDX_BADDATA = 0xE0009;
constexpr mpm_MsgCode GDX_DISCONTINUOUS = 0xE000A;
constexpr mpm_MsgCode GDX_UDISCONTINUOUS = 0xE000B;
constexpr mpm_MsgCode GDX_VDISCONTINUOUS = 0xE000C;
constexpr mpm_MsgCode GDX_DEGEN_PARM = 0xE000D;
constexpr mpm_MsgCode GDX_INVALIDNURBCONIC = 0xE000E;
constexpr mpm_MsgCode GDX_UISODISCONTINUOUS = 0xE000F;
constexpr mpm_MsgCode GDX_VISODISCONTINUOUS = 0xE0010;
constexpr mpm_MsgCode GDX_NOTCORRECTED = 0xE0011;
constexpr mpm_MsgCode GDX_NOPLANE = 0xE0012;
constexpr mpm_MsgCode GDX_INVALIDMODEL = 0xE0013;
constexpr mpm_MsgCode GDX_BADEDGEINTER = 0xE0014;
constexpr mpm_MsgCode GDX_APPROXNOTFREED = 0xE0015;
constexpr mpm_MsgCode GDX_COINPNTS = 0xE0016;
constexpr mpm_MsgCode GDX_NOTMAKEG1 = 0xE0017;
constexpr mpm_MsgCode GDX_BADSUBPARMS = 0xE0018;
constexpr mpm_MsgCode GDX_NOAPPROXDATA = 0xE0019;
constexpr mpm_MsgCode GDX_INVALIDPNTTYPE = 0xE001A;
constexpr mpm_MsgCode GDX_INVALIDAPPXMESH = 0xE001B;
constexpr mpm_MsgCode GDX_INVALIDTOLERANCE = 0xE001C;
constexpr mpm_MsgCode GDX_INVALIDAPPROXMETHOD = 0xE001D;
constexpr mpm_MsgCode GDX_INVALIDNUMPTS = 0xE001E;
constexpr mpm_MsgCode GDX_ENTITYNOTCURVE = 0xE001F;
constexpr mpm_MsgCode GDX_NURBNOTARC = 0xE0020;
constexpr mpm_MsgCode GDX_NURBNOTPOLYLINE = 0xE0021;
constexpr mpm_MsgCode GDX_NURBNOTCOMPOSITE = 0xE0022;
constexpr mpm_MsgCode GDX_DISCONTCOMP = 0xE0023;
constexpr mpm_MsgCode GDX_TOOMANYPNTS = 0xE0024;
constexpr mpm_MsgCode GDX_OFFSETISPNT = 0xE0025;
constexpr mpm_MsgCode GDX_NOCURVE = 0xE0026;
constexpr mpm_MsgCode GDX_ENTITYNOTSURFACE = 0xE0027;
constexpr mpm_MsgCode GDX_CURVENOTONSURF = 0xE0028;
constexpr mpm_MsgCode GDX_UNBOUNDEDPLANE = 0xE0029;
constexpr mpm_MsgCode GDX_ZEROAREASURFACE = 0xE002A;
constexpr mpm_MsgCode GDX_MISSINGBNDRY = 0xE002B;
constexpr mpm_MsgCode GDX_BADBNDRY = 0xE002C;
constexpr mpm_MsgCode GDX_INVALIDENTITYTYPE = 0xE002D;
constexpr mpm_MsgCode GDX_ENTITYNOTSUPPORTED = 0xE002E;
constexpr mpm_MsgCode GDX_INVALIDDEGREE = 0xE002F;
constexpr mpm_MsgCode GDX_NURBNOTPLANE = 0xE0030;
constexpr mpm_MsgCode GDX_NURBNOTCYLINDER = 0xE0031;
constexpr mpm_MsgCode GDX_NURBNOTCONE = 0xE0032;
constexpr mpm_MsgCode GDX_NURBNOTSPHERE = 0xE0033;
constexpr mpm_MsgCode GDX_NURBNOTTORUS = 0xE0034;
constexpr mpm_MsgCode GDX_NURBNOTREVOLVE = 0xE0035;
constexpr mpm_MsgCode GDX_NURBNOTRULED = 0xE0036;
constexpr mpm_MsgCode GDX_NURBNOTEXTRUDED = 0xE0037;
constexpr mpm_MsgCode GDX_MISSINGMODELCRV = 0xE0038;
constexpr mpm_MsgCode GDX_NOCOMPOSITE = 0xE0039;
constexpr mpm_MsgCode GDX_TOOMANYPARMCRV = 0xE003A;
constexpr mpm_MsgCode GDX_BAD_MODEL_SENSE = 0xE003B;
constexpr mpm_MsgCode GDX_BAD_PARAM_SENSE = 0xE003C;
constexpr mpm_MsgCode GDX_BAD_MODEL_PARAM_SENSE = 0xE003D;
constexpr mpm_MsgCode GDX_UNBOUNDEDCONE = 0xE003E;
constexpr mpm_MsgCode GDX_UNBOUNDEDCYLINDER = 0xE003F;
constexpr mpm_MsgCode GDX_BAD_FIT_DEGREE = 0xE0040;
constexpr mpm_MsgCode GDX_LIST_ERR = 0xE0041;
constexpr mpm_MsgCode GDX_NOT_ANAL_SURF = 0xE0042;
constexpr mpm_MsgCode GDX_DEGEN_SURFACE = 0xE0043;
constexpr mpm_MsgCode GDX_DEGEN_CURVE = 0xE0044;
constexpr mpm_MsgCode GDX_INVALID_PARM_RANGE = 0xE0045;
constexpr mpm_MsgCode GDX_NON_USEABLE_SURFACE = 0xE0046;
constexpr mpm_MsgCode GDX_APPROX_SELF_INTERSECT = 0xE0047;
constexpr mpm_MsgCode GDX_BADDATA2 = 0xE0048;
constexpr mpm_MsgCode GDX_LINAPPROXNODATA = 0xE0049;
constexpr mpm_MsgCode GDX_NEG_DET_MATRIX = 0xE004A;
constexpr mpm_MsgCode GDX_EC_MISSING_MOD_CURVE = 0xE004B;
constexpr mpm_MsgCode GDX_EC_MISSING_PARM = 0xE004C;
constexpr mpm_MsgCode GDX_CURVE_POINT_ON_REV_AXIS = 0xE004D;
constexpr mpm_MsgCode GDX_MODEL_LOOP_NOT_CONT = 0xE004E;
constexpr mpm_MsgCode GDX_PARM_LOOP_NOT_CONT = 0xE004F;
constexpr mpm_MsgCode GDX_EC_NEED_MODEL_TO_GEN_PARM = 0xE0050;
constexpr mpm_MsgCode GDX_EC_NEED_PARM_TO_GEN_MODEL = 0xE0051;
constexpr mpm_MsgCode GDX_EC_SURF_NOT_FOUND_GEN_PARM = 0xE0052;
constexpr mpm_MsgCode GDX_EC_SURF_NOT_FOUND_DEL_PARM = 0xE0053;
constexpr mpm_MsgCode GDX_EDGE_NOT_IN_LOOP = 0xE0054;
constexpr mpm_MsgCode GDX_UNCLOSED_LOOP = 0xE0055;
constexpr mpm_MsgCode GDX_NUMBER_OUTER_LOOPS = 0xE0056;
constexpr mpm_MsgCode GDX_PROJ_PARM_VALUE = 0xE0057;
constexpr mpm_MsgCode GDX_SELF_INT_GENERTRIX = 0xE0058;
constexpr mpm_MsgCode GDX_INVALID_EDGE = 0xE0059;
constexpr mpm_MsgCode GDX_INVALID_EULER = 0xE005A;
constexpr mpm_MsgCode GDX_INVALID_USE_COUNT = 0xE005B;
constexpr mpm_MsgCode GDX_INVALID_USE_DIRECTION = 0xE005C;
constexpr mpm_MsgCode GDX_FACE_BAD_SURF_RANGE = 0xE005D;
constexpr mpm_MsgCode GDX_FACENOTBOUND = 0xE005E;
constexpr mpm_MsgCode GDX_UNABLETOSYNC_PARM = 0xE005F;
constexpr mpm_MsgCode GDX_INVALID_INDEX = 0xE0060;
constexpr mpm_MsgCode GDX_INVALID_OPTION = 0xE0061;

struct zox_MsgCatalog;
extern const zox_MsgCatalog gdx_Catalog;

// The 17 tolerances in the record's field order, each with its default (exactly these
// decimal values). The list generates the record's fields, the GDX_DEFAULT_ constants,
// the table of names and defaults (gdx__TolDefaults) and the tolerance options of the
// mapping parameters (gmp_Options).
#define GDX_TOLERANCES(X) \
    X(ZERO_TOL, 1e-13) \
    X(MODEL_SPACE_PNT_TOL, 1e-3) \
    X(PARM_SPACE_PNT_TOL, 1e-8) \
    X(ISO_PARM_TOL, 1e-8) \
    X(CONVERGE_TOL, 1e-12) \
    X(KNOT_TOL, 1e-10) \
    X(INTERSECT_TOL, 1e-12) \
    X(PARALLEL_LINES_TOL, 1e-7) \
    X(ANGLE_TOL, 1e-7) \
    X(PNT_PROJ_TOL, 1e-10) \
    X(COLLINEAR_TOL, 1e-7) \
    X(COPLANAR_TOL, 1e-8) \
    X(NORMAL_MAG_TOL, 1e-6) \
    X(SINGULAR_TOL, 1e-10) \
    X(TANGENT_TOL, 1e-4) \
    X(CURVATURE_TOL, 1e-4) \
    X(DERIVATIVE_TOL, 1e-3)

// The tolerance record: one per process, allocated by gdx_Init and freed by the last
// gdx_Terminate; gdx_Tolerances is null while GDX is not started. All geometry code
// reads the fields directly; the record is reset to its defaults at start and at every
// opening of a GDX model, and a change made in between holds for the whole process.
struct gdx_TolRecord {
#define GDX__TOL_FIELD(name, value) double name;
    GDX_TOLERANCES(GDX__TOL_FIELD)
#undef GDX__TOL_FIELD
    int32_t use_count; // gdx_Init calls not yet matched by gdx_Terminate
};
extern gdx_TolRecord *gdx_Tolerances;

// The tolerance defaults: GDX_DEFAULT_ZERO_TOL and the others.
#define GDX__TOL_DEFAULT(name, value) constexpr double GDX_DEFAULT_##name = value;
GDX_TOLERANCES(GDX__TOL_DEFAULT)
#undef GDX__TOL_DEFAULT

// Derivative workspaces: process-wide arrays of 3-vectors laid out as surface
// derivative tables (entry (i, j) at index i + 31 j), allocated by gdx_Init and freed by
// the last gdx_Terminate. A workspace holds the data of one call at a time. A and B
// hold a full table of order 30 in both directions (31 x 31 entries).
constexpr int GDX_MAX_DEG = 30;
constexpr int GDX_DERIV_STRIDE = GDX_MAX_DEG + 1;
constexpr int GDX_DERIV_WORK_ENTRIES = GDX_DERIV_STRIDE * GDX_DERIV_STRIDE; // 961
constexpr int GDX_DERIV_WORK_C_ENTRIES = 90;
constexpr int GDX_OFFSET_DERIV_WORK_ENTRIES = 60;
// The NURB surface unit normal and the spline and NURB surface continuity tests.
extern double (*gdx_DerivWorkA)[3];
// The same, the pole-direction search and the offset-surface sampler.
extern double (*gdx_DerivWorkB)[3];
// The Newton point projection and the NURB surface point inversion.
extern double (*gdx_DerivWorkC)[3];
// The offset-point routines: the base surface's first partials.
extern double (*gdx_OffsetDerivWork)[3];

// The data definition of GDX models, noted by gdx_Init (null before the first start).
extern const DDF *gdx_ModelDDF;
// 1 after the first successful start; never cleared.
extern int gdx_Started;

// Starts GDX, or counts one more user: 0, or GDX_NOMEMORY (FATAL, queued) with nothing
// kept; a "gdx" definition that disagrees with the entity records is refused by its
// check (MDA_INTERNAL_ERR, FATAL). The host calls it after zox_Init.
int gdx_Init(int flags);
// Counts one user less; the last one frees the workspaces and the tolerance record and
// reports (GDX_APPROXNOTFREED, WARNING, printed at once) and pops the approximation
// workspaces still open. Always 0.
int gdx_Terminate(int flags);
// Writes the GDX model type into a model-creation record that mda_InitModelParms has
// filled: the name "GDX", the GDX data definition, back-references kept, the open and
// close callbacks, no set-current callback, the first user word 0. Call it after
// gdx_Init. 0.
int gdx_SetModelTypeDefaults(int flags, mda_ModelParms *parms);

// ---- transforms, copy and delete ----

// Placements are mth_Matrix34 [R | t], mapping a point p to R p + t and a direction v to
// R v; a rigid placement has an orthonormal R. Wherever a placement may be missing (the
// optional matrix of a conic or an arc), a null one is the identity. The double
// underscore functions are the geometry modules' shared internal interface.

// The identity placement, and the half turn about the x axis, diag(1, -1, -1) (y to -y,
// z to -z) without translation: a rotation (determinant +1), which keeps orientation. The
// reversal of arcs and conics composes their placement with it to run the same curve
// the other way.
extern const mth_Matrix34 gdx_IdentityTransform;
extern const mth_Matrix34 gdx_HalfTurnXTransform;

// Flags of the point transforms and of gdx__MatrixEqual.
constexpr int GDX_XFORM_INVERSE = 0x10;   // apply the inverse R^T (p - t) of a rigid placement
constexpr int GDX_XFORM_DIRECTION = 0x20; // directions (no translation); gdx__MatrixEqual: R only

// out[k] = m in[k] for k < n (flags above); in and out may be the same array; n <= 0 does
// nothing. 0, or GDX_BADDATA (ERROR) for a missing array with n > 0.
int gdx__TransformPoints(int flags, int n, const mth_Matrix34 *m, const double (*in)[3], double (*out)[3]);
// The same for homogeneous points (w x, w y, w z, w). For a rational curve whose
// placement translates, a point's coordinates are divided by its weight, transformed and
// multiplied by it again (a weight of 0 maps as a direction); otherwise they are
// transformed directly. Weights are copied unchanged.
int gdx__TransformHomogPoints(int flags, int n, const mth_Matrix34 *m, int rational, const double (*in)[4],
                              double (*out)[4]);
// out = a after b: R = Ra Rb, t = Ra tb + ta; out may be a or b. 0.
int gdx__ComposePlacement(int flags, const mth_Matrix34 *a, const mth_Matrix34 *b, mth_Matrix34 *out);
// out = [R^T | -R^T t], the inverse of a rigid placement; out may be a. 0.
int gdx__InvertRigidTransform(int flags, const mth_Matrix34 *a, mth_Matrix34 *out);
// 1 when both are null, or all 12 entries (GDX_XFORM_DIRECTION: the 9 of R) agree within
// ZERO_TOL; 0 otherwise, also for a null against a non-null placement.
int gdx__MatrixEqual(int flags, const mth_Matrix34 *a, const mth_Matrix34 *b);
// The determinant of R (1 for a null placement).
double gdx__TransformDeterminant(const mth_Matrix34 *m);
// R = Rx(ax) Ry(ay) Rz(az), right-handed rotations about the axes, t = (tx, ty, tz). 0.
int gdx__TransformFromAngles(int flags, double ax, double ay, double az, double tx, double ty, double tz,
                             mth_Matrix34 *out);
// The right-handed rotation by angle about the axis through point along direction (any
// length). |angle| <= ZERO_TOL gives the identity and 0; a zero direction leaves the
// identity in out and gives GDX_BADDATA (ERROR).
int gdx__RotationMatrixAboutAxis(int flags, const double point[3], const double direction[3], double angle,
                                 mth_Matrix34 *out);

// Copies an entity with every entity it references (each once, shared ones shared in
// the copy) into a GDX model and stores the copy: *out its handle (null on failure).
// Flags are not read. GDX_INVALIDMODEL (ERROR) when the model or the entity's model is
// not a GDX model; the lock's and the copy's failures are passed on.
int gdx_CopyEntity(int flags, int model, db_ptr entity, db_ptr *out);

// Flag of the tree deletion: delete the entity alone, without walking its references.
constexpr int GDX_DELETE_NO_WALK = 0x100;
// Deletes a stored entity of a GDX model with every sub-entity that nothing else
// references; shared sub-entities stay. A null handle, and an entity that something
// still references, give 0 and nothing is deleted. GDX_INVALIDMODEL (ERROR) outside a
// GDX model; the failure of a sub-entity's deletion is returned with its message
// pending, the references handled so far being gone.
int gdx_DeleteEntityTree(int flags, db_ptr entity);
// The same for a record of a GDX model that was never stored: the entities it
// references are deleted when nothing else references them, then the record's memory
// chain is freed (also when a deletion failed). Null gives 0.
int gdx__FreeEntityRecordTree(int flags, void *record);

// ---- curve evaluation ----

// Flags of the evaluation, range and parameter routines; other bits are passed on and
// have no effect there.
constexpr int GDX_NORMALISED = 0x1; // parameters are normalised: 0..1 stands for the range
// Left-hand limit in u: at a knot, breakpoint, polyline vertex or composite joint the
// piece that ends there is taken. The knot-span and breakpoint searches also take
// GDX_LEFT_V; polylines and composites read GDX_LEFT_U only.
constexpr int GDX_LEFT_U = 0x4;
constexpr int GDX_LEFT_V = 0x8; // the same in v
// A parameter inside its range but closer than PARM_SPACE_PNT_TOL to an end is set onto
// that end.
constexpr int GDX_SNAP_TO_ENDS = 0x800000;
// Flag of gdx_IsCurveClosed: the curve lies in a parameter space, so its ends are
// compared with PARM_SPACE_PNT_TOL instead of MODEL_SPACE_PNT_TOL.
constexpr int GDX_CLOSED_PARM_SPACE = 0x4;

// The normalised map: s <= 2^-52 gives exactly the start of a range, s >= 1 - 2^-52
// exactly its end.
constexpr double GDX_NORM_LOW = 2.220446049250313e-16;
constexpr double GDX_NORM_HIGH = 0.9999999999999998;

// The most derivatives that a rational NURB curve is evaluated with.
constexpr int GDX_MAX_RATIONAL_DERIVS = GDX_MAX_DEG;

// The output of curve evaluation: n + 1 consecutive 3-vectors supplied by the caller;
// entry 0 is the point C(t), entry k the k-th derivative with respect to the curve's own
// parameter (never scaled to a normalised parameter). Entries above the highest
// derivative that a type produces are zero.
using gdx_CurveDerivs = double (*)[3];
// A curve's parameter interval {start, end}.
using gdx_CurveRange = double[2];

// Parameters and ranges, per type:
//   conic      t in [t0, t1] (the check takes the smaller as the start)
//   NURB       the knot parameter; range = bounds; the knot domain is accepted
//   arc        the angle in radians, [start_angle, end_angle]
//   spline     [t[0], t[nsegs]]
//   polyline   the vertex index, [0, num_of_pnts - 1]
//   composite  [0, sum of the member parameter lengths]
//   offset     the base's parameter restricted to [t0, t1]
//   trim       the distance along the base from t0, [0, trim length]

// The point at t and its first n derivatives (n >= 0; n = 0 writes the point only). The
// curve is locked for the call. GDX_PARMOUTOFRANGE for a parameter more than
// PARM_SPACE_PNT_TOL outside the range (nothing written), GDX_ENTITYNOTCURVE for an
// entity that is not a curve, GDX_BADDATA for a negative n or an inconsistent record,
// GDX_MAXDEGEXCEEDED above degree 30; a lock failure is returned unchanged, a failed
// unlock is reported as ZOX_CLEANUP_ERR. All issued with severity ERROR.
int gdx_EvalCurveDerivs(int flags, db_ptr curve, double t, int n, gdx_CurveDerivs out);
// The parameter range of a curve (table above). GDX_ENTITYNOTCURVE, or the code of a
// member's or a base's lookup; a failed unlock of the curve is reported as
// ZOX_CLEANUP_ERR.
int gdx_GetCurveRange(int flags, db_ptr curve, gdx_CurveRange out);
// *closed = 1 when the curve's ends coincide within MODEL_SPACE_PNT_TOL (with
// GDX_CLOSED_PARM_SPACE within PARM_SPACE_PNT_TOL), else 0. Parabolas and hyperbolas, and
// offsets of them, are open without evaluation. Evaluation errors are returned.
int gdx_IsCurveClosed(int flags, db_ptr curve, int *closed);

// ---- surface evaluation ----

// The surface derivative table: caller-supplied 3-vectors in rows of 31 entries; entry
// (i, j), the derivative d^(i+j) S / du^i dv^j, lies at index i + 31 j (S at 0, Su at 1,
// Sv at 31, Suu at 2, Suv at 32, Svv at 62). A request of order d reads and writes
// entries with i, j <= d only, so the caller provides at least 31 d + d + 1 entries; d is
// 0 ... 30. Entries (i, j) with i + j <= d that a type does not produce are zero.
// Derivatives are always taken with respect to the surface's own parameters, also when
// the parameters are passed normalised.
using gdx_SurfDerivs = double (*)[3];
// The parameter ranges of a surface {u0, u1, v0, v1}; an unbounded direction is
// reported as [-DBL_MAX, DBL_MAX].
using gdx_SurfRange = double[4];

// The row stride of a derivative table and the index of entry (i, j).
constexpr int GDX_SURF_STRIDE = GDX_DERIV_STRIDE; // 31
constexpr int gdx_SurfIndex(int i, int j) { return i + GDX_SURF_STRIDE * j; }
// The highest order a derivative table holds.
constexpr int GDX_MAX_SURF_ORDER = GDX_MAX_DEG; // 30

// Parameters, ranges and the entries produced for order d, per type:
//   NURB         knot parameters; the knot domains are accepted, the range and the
//                normalised map are u_bounds, v_bounds; (i, j) with i + j <= d (a
//                non-rational surface's are zero above the degree in either direction)
//   spline       [ubrkpt[0], ubrkpt[nusegs]] x [vbrkpt[0], vbrkpt[nvsegs]]; the whole
//                square i, j <= d, zero above the degrees
//   rect. trim   trim parameters measured from u0, v0 along the base (sense 0:
//                backwards), [0, Lu] x [0, Lv]; as the base, with the signs of the
//                reversed directions applied
//   swept, analytic and offset surfaces: their own sections.
// Flags: GDX_NORMALISED, GDX_LEFT_U, GDX_LEFT_V, GDX_SNAP_TO_ENDS (curve evaluation).
// Normalised evaluation of a surface that is unbounded in a direction (a plane with
// u_parm < 0, a cylinder or cone with top_parm < 0, an offset of one) is refused with
// GDX_UNBOUNDEDPLANE, GDX_UNBOUNDEDCYLINDER or GDX_UNBOUNDEDCONE (ERROR).

// The point at (u, v). The surface is locked for the call. GDX_PARMOUTOFRANGE (a
// parameter more than PARM_SPACE_PNT_TOL outside its range), GDX_ENTITYNOTSURFACE (not
// one of the 12 surface types; a curve-bounded surface is not one), GDX_BADDATA (an
// inconsistent record), GDX_MAXDEGEXCEEDED (a degree above 30), all ERROR, with point not
// written; lock failures and the codes of nested evaluations are returned unchanged, a
// failed unlock is reported as ZOX_CLEANUP_ERR.
int gdx_EvalSurfPoint(int flags, db_ptr surface, double u, double v, double point[3]);
// The point and the partial derivatives up to order (0 ... 30; any other order is refused
// with GDX_BADDATA before anything is written), as gdx_EvalSurfPoint.
int gdx_EvalSurfDerivs(int flags, db_ptr surface, double u, double v, int order, gdx_SurfDerivs out);
// The parameter ranges of a surface; GDX_ENTITYNOTSURFACE, or the code of a base's
// closed test or range. The surface is locked for the call (a failed unlock: as above).
int gdx_GetSurfaceRange(int flags, db_ptr surface, gdx_SurfRange out);
// Whether the surface is closed in u and in v (1 or 0 each). NURB: the stored flags;
// spline and offset surfaces and revolved surfaces in v: sampled, points within
// MODEL_SPACE_PNT_TOL; the sampled test of an offset over an unbounded base is refused
// with its UNBOUNDED code. Evaluation errors are returned; a failed unlock of the surface
// is reported as ZOX_CLEANUP_ERR.
int gdx_IsSurfaceClosed(int flags, db_ptr surface, int *u_closed, int *v_closed);

// The same on a record that the caller has locked, dispatched on its type code.
int gdx__EvalSurfPointByType(int flags, const void *record, double u, double v, double point[3]);
int gdx__EvalSurfDerivsByType(int flags, const void *record, double u, double v, int order, gdx_SurfDerivs out);
int gdx__SurfaceRangeByType(int flags, const void *record, gdx_SurfRange out);
int gdx__SurfaceClosedByType(int flags, const void *record, int *u_closed, int *v_closed);

// gdx__CheckParm on *u over [u0, u1], then on *v over [v0, v1]; the first failure is
// returned (and neither is changed by a failing check of its own).
int gdx__CheckUV(int flags, double *u, double *v, double u0, double u1, double v0, double v1);

// The NURB surface: parameter check over the knot domains, the normalised map onto the
// bounds, then the derivatives up to max(u_order, v_order) (the requested orders,
// 0 ... 30). GDX_PARMOUTOFRANGE, GDX_BADDATA, GDX_MAXDEGEXCEEDED (ERROR; out not
// written).
int gdx__EvalNurbSurf(int flags, const gdx_nurb_surf *rec, int u_order, int v_order, double u, double v,
                      gdx_SurfDerivs out);
// The derivatives of total order <= order at raw knot parameters (u, v) inside the knot
// domains, without a check: entries (k, l), k + l <= order, are written (zero above the
// degrees), no others. GDX_LEFT_U / GDX_LEFT_V choose the span at a knot. The record
// must be consistent (gdx__EvalNurbSurf checks it). 0.
int gdx__EvalNurbSurfDerivs(int flags, const gdx_nurb_surf *rec, int order, double u, double v, gdx_SurfDerivs out);
// The spline surface: check, normalised map onto the breakpoints, then the square
// k, l <= max(u_order, v_order): computed up to the degrees, zero beyond.
// GDX_PARMOUTOFRANGE, GDX_BADDATA, GDX_MAXDEGEXCEEDED (ERROR; out not written).
int gdx__EvalSplineSurf(int flags, const gdx_spline_surf *rec, int u_order, int v_order, double u, double v,
                        gdx_SurfDerivs out);
// One polynomial patch of a spline surface at the local parameters (su, sv): patch[j][i]
// is the coefficient triple of su^i sv^j (j = 0 ... v_degree, i = 0 ... u_degree). Entries
// (i, j), i <= du, j <= dv, are written, no others; du <= u_degree, dv <= v_degree,
// degrees at most 30.
void gdx__EvalSplinePatch(double ***patch, int u_degree, int v_degree, int du, int dv, double su, double sv,
                          gdx_SurfDerivs out);
// The points of the two types (the evaluators with orders 0, 0).
int gdx__NurbSurfPoint(int flags, const gdx_nurb_surf *rec, double u, double v, double point[3]);
int gdx__SplineSurfPoint(int flags, const gdx_spline_surf *rec, double u, double v, double point[3]);
// The rectangular trimmed surface (both evaluate the base through the public entry
// points; a direction with sense 0 runs backwards along the base, so its odd
// derivatives change sign and a left-hand limit becomes a right-hand one on the base).
int gdx__EvalRectTrimSurf(int flags, const gdx_rect_trim_surf *rec, int order, double u, double v,
                          gdx_SurfDerivs out);
int gdx__EvalRectTrimSurfPoint(int flags, const gdx_rect_trim_surf *rec, double u, double v, double point[3]);

// Sampled closed test of a record in one direction (1 = u, else v): the points at
// normalised (0, 0.5) and (1, 0.5) (in v (0.5, 0) and (0.5, 1)) within
// MODEL_SPACE_PNT_TOL.
int gdx__IsSurfRecClosedDir(int flags, const void *record, int direction, int *closed);

// *code = the UNBOUNDED code (GDX_UNBOUNDEDPLANE, GDX_UNBOUNDEDCYLINDER,
// GDX_UNBOUNDEDCONE) that a normalised evaluation or a sampled test of the record is
// refused with, 0 when the record is bounded in both directions; an offset surface
// answers for its base (locked for the lookup), an extruded surface of unlimited length
// gives GDX_UNBOUNDEDCYLINDER. Not issued. 0, or the code of the base's lock.
int gdx__UnboundedSurfCode(const void *record, int *code);

// The point of a parameter-space curve on a surface: (u, v) = the curve's x and y at t
// (the caller's flags reach the curve), clamped into range, then the surface point at
// (u, v) with flags 0. uv receives (u, v), with GDX_NORMALISED normalised over range (a
// range of zero length gives 0; an unbounded range is refused with the surface's
// UNBOUNDED code, or GDX_BADDATA).
int gdx__ParmCurvePointOnSurf(int flags, db_ptr surface, const gdx_SurfRange *range, db_ptr parm_curve, double t,
                              double uv[2], double point[3]);

// The derivatives S(a, b) (a + b <= order) of a rational surface from those of its
// homogeneous form A (3-vectors) and its weight w (doubles), all in the derivative-table
// layout, by the quotient rule. out may be the same array as A. 0.
int gdx__RatSurfDerivs(const double *A, const double *w, int order, double *out);

// ---- swept and analytic surfaces ----

// Each surface in its fixed parameterisation. For the analytic surfaces a = axis_vec,
// x = ref_vec (both used as stored) and y = unit(a x x); e(u) = cos u x + sin u y.
//   plane     center + u x + v y                        [0, u_parm] x [0, v_parm];
//             u_parm < 0: unbounded in u and v ([-DBL_MAX, DBL_MAX] each)
//   cylinder  center + radius e(u) + v a                [0, 2 pi] x [0, top_parm]
//   cone      center + (radius + v tan(angle)) e(u) + v a, angle the half-angle,
//                                                       [0, 2 pi] x [0, top_parm]
//             cylinder and cone with top_parm < 0: unbounded in v
//   sphere    center + radius (cos v e(u) + sin v a)    [0, 2 pi] x [-pi/2, pi/2]
//   torus     center + (R + r cos u) w(v) + r sin u a, w(v) = cos v x - sin v y,
//             R = maj_radius, r = min_radius             [0, 2 pi] x [0, 2 pi]
//   ruled     (1 - v) A(u) + v B(u), A = first_curve at normalised u (1 - u when
//             end_flag != 0), B = second_curve at normalised u    [0, 1] x [0, 1]
//   revolved  gen_curve C(u) turned by v about the axis through revolve_pnt along
//             revolve_vec (right-handed; the direction is used as a unit vector)
//                                        gen_curve's range x [start_angle, end_angle]
//   extruded  C(u) + v extrude_vec; v_parm > 0: u in [0, 1] is normalised over the
//             gen_curve's range, v in [0, v_parm]; v_parm <= 0: u is the gen_curve's
//             own parameter and v is unbounded
// With GDX_NORMALISED 0..1 stands for each range (revolved: u normalised by the
// generatrix, theta = start_angle + |end_angle - start_angle| v; ruled and extruded
// surfaces ignore the flag); a normalised evaluation of an unbounded plane, cylinder or
// cone is refused with GDX_UNBOUNDEDPLANE, GDX_UNBOUNDEDCYLINDER or GDX_UNBOUNDEDCONE.
// GDX_LEFT_U reaches the rail and generatrix curves (a first rail that runs backwards
// takes the mirrored side, so that the flag keeps meaning the piece of the surface that
// ends at u), GDX_SNAP_TO_ENDS the checks of the analytic and revolved surfaces.
//
// Derivative evaluators of a record the caller has locked: the entries (i, j) with
// i + j <= min(order, 3) (the plane: min(order, 1)); every other entry with
// i + j <= order is zero, entries of a larger total order are not written. Derivatives
// in u of a revolved surface and of an unbounded extruded surface are with respect to
// the generatrix's own parameter, in v of a revolved surface with respect to the angle.
// GDX_PARMOUTOFRANGE, GDX_BADDATA (no record or table, an order outside 0 ... 30, a
// revolved surface without an axis direction), the UNBOUNDED codes (all ERROR; nothing
// written); the codes of the curve evaluations and range lookups of the swept surfaces
// are returned unchanged (the table is then incomplete).
int gdx__EvalRuledSurf(int flags, const gdx_ruled_surf *rec, int order, double u, double v, gdx_SurfDerivs out);
int gdx__EvalRevSurf(int flags, const gdx_rev_surf *rec, int order, double u, double v, gdx_SurfDerivs out);
int gdx__EvalExtSurfDerivs(int flags, const gdx_ext_surf *rec, int order, double u, double v, gdx_SurfDerivs out);
int gdx__EvalPlane(int flags, const gdx_plane *rec, int order, double u, double v, gdx_SurfDerivs out);
int gdx__EvalCylinder(int flags, const gdx_cylinder *rec, int order, double u, double v, gdx_SurfDerivs out);
int gdx__EvalCone(int flags, const gdx_cone *rec, int order, double u, double v, gdx_SurfDerivs out);
int gdx__EvalSphere(int flags, const gdx_sphere *rec, int order, double u, double v, gdx_SurfDerivs out);
int gdx__EvalTorus(int flags, const gdx_torus *rec, int order, double u, double v, gdx_SurfDerivs out);

// The points of the same types, with the same parameter rules and codes; point is
// written only on success.
int gdx__RuledSurfPoint(int flags, const gdx_ruled_surf *rec, double u, double v, double point[3]);
int gdx__RevSurfPoint(int flags, const gdx_rev_surf *rec, double u, double v, double point[3]);
int gdx__ExtSurfPoint(int flags, const gdx_ext_surf *rec, double u, double v, double point[3]);
int gdx__PlaneSurfPoint(int flags, const gdx_plane *rec, double u, double v, double point[3]);
int gdx__CylinderSurfPoint(int flags, const gdx_cylinder *rec, double u, double v, double point[3]);
int gdx__ConeSurfPoint(int flags, const gdx_cone *rec, double u, double v, double point[3]);
int gdx__SphereSurfPoint(int flags, const gdx_sphere *rec, double u, double v, double point[3]);
int gdx__TorusSurfPoint(int flags, const gdx_torus *rec, double u, double v, double point[3]);

// ---- offset surfaces and unit normals ----

// An offset surface is its base moved by off_distance d along the base's unit normal:
// O(u, v) = S(u, v) + d n(u, v), n = unit(Su x Sv), with the base's parameters, ranges and
// normalised maps. Bases: the NURB, spline, ruled, revolved and extruded surfaces, the five
// analytic surfaces and offset surfaces; any other base (a rectangular trimmed surface
// included) gives GDX_ENTITYNOTSURFACE (ERROR).
//
// Workspaces: the offset-point routines keep the base's first partials in
// gdx_OffsetDerivWork, and gdx__NurbSurfUnitNormal its partials in gdx_DerivWorkA and
// gdx_DerivWorkB, for the length of one call; what a call leaves there is valid only until
// the next call of any user of the same workspace. gdx__EvalOffsetSurfDerivs keeps the base
// table on its own stack and touches no workspace, so an offset of an offset is sound.

// The point of an offset surface record (the base is reached through its handle): the
// parameters are checked against the base's range (gdx__CheckUV with the caller's flags;
// with GDX_NORMALISED they lie in [0, 1]), then the base is locked and the offset point of
// its type computed with the caller's flags. Where the base normal is shorter than
// NORMAL_MAG_TOL, NURB, spline, ruled, revolved and offset bases give the base point, the
// analytic bases offset along the short normal as it is (a pole stays a pole up to
// rounding); an extruded base whose Su x Sv is shorter than 1e-13 gives GDX_DEGEN_PARM.
// GDX_PARMOUTOFRANGE, GDX_ENTITYNOTSURFACE, GDX_BADDATA (ERROR); the codes of the range
// lookup, the lock and the base evaluation unchanged; a failed unlock ZOX_CLEANUP_ERR.
int gdx__OffsetSurfPoint(int flags, const gdx_offset_surf *rec, double u, double v, double point[3]);

// The point and partial derivatives of an offset surface record up to order (0 ... 30,
// else GDX_BADDATA): the base through gdx_EvalSurfDerivs with the caller's flags to
// min(order + 1, 3), then O, Ou, Ov, Ouu, Ouv, Ovv from the derivatives of the unit
// normal; the entries of total order 3 ... order are zero, no others are written. Where
// the base's Su x Sv is shorter than 1e-13 there is no normal to differentiate:
// GDX_DEGEN_PARM (ERROR), out not written. An offset base has no third derivatives, so
// from order 2 on an offset of an offset is evaluated as the single offset of the inner
// base by the inner distance plus (or, where the inner offset reverses the orientation,
// minus) the outer one. Codes of the base evaluations unchanged.
int gdx__EvalOffsetSurfDerivs(int flags, const gdx_offset_surf *rec, int order, double u, double v,
                              gdx_SurfDerivs out);

// Result kinds of gdx__NurbSurfUnitNormal. A left-hand side is the knot span that ends at
// the parameter, a right-hand side the span that starts there.
constexpr int GDX_NORMAL_REGULAR = 1;    // |Su x Sv| > NORMAL_MAG_TOL, no crease whose sides differ
constexpr int GDX_NORMAL_U_CREASE = 2;   // on a crease of constant u; aux[0]: the right-hand u normal
constexpr int GDX_NORMAL_V_CREASE = 3;   // on a crease of constant v; aux[0]: the right-hand v normal
constexpr int GDX_NORMAL_UV_CREASE = 4;  // on both: aux[0] as kind 2, aux[1] as kind 3, aux[2] the
                                         // normal of left-hand u and right-hand v
constexpr int GDX_NORMAL_DEGENERATE = 5; // |Su x Sv| <= NORMAL_MAG_TOL: a limit direction; aux unused

// The point and unit normal of a NURB surface record at raw knot parameters (no range
// check; flags is not read). normal is taken on the left-hand sides. A u (v) crease is an
// interior knot of multiplicity at least max(1, u_degree) (v_degree) where the first u
// (v) partials of the two sides differ by more than MODEL_SPACE_PNT_TOL; records of the
// cylinder, cone and sphere forms have none. At a degenerate point the normal is
// Suv x Sv where Su vanishes (Sv negated on the last v knot), Su x Suv where Sv vanishes
// (Su negated on the last u knot), else +-(Suu x Sv + Su x Suv) (+ on the first u knot).
// Every normal is unit length; an aux normal without a direction is the zero vector. 0;
// when not even the limit direction exists, kind 5 with a zero normal and GDX_DEGEN_PARM
// (ERROR); GDX_BADDATA or GDX_MAXDEGEXCEEDED for an inconsistent record, and the code of a
// one-sided evaluation that fails (ERROR), with the outputs partly written.
int gdx__NurbSurfUnitNormal(int flags, const gdx_nurb_surf *rec, double u, double v, double point[3],
                            double normal[3], double aux[3][3], int *kind);

// ---- curve and surface properties, break parameters, straight intervals ----

// Degrees and segment counts. A curve's degree: conics and arcs 2, NURB and spline curves
// their degree, polylines 1, composites (and composite edge curves) the largest member
// degree (0 without members), offset and trim curves their base's, edge curves their
// model curve's or else the larger degree of the surface of their first face entry.
// GDX_INVALIDENTITYTYPE (ERROR) for other types (a null handle has no type); the first
// failing member's or base's code is returned. flags is not read.
int gdx__GetCurveRecDegree(int flags, const void *record, int *degree);
int gdx_GetCurveDegree(int flags, db_ptr curve, int *degree);
// A surface's u and v degrees (see the source's table); GDX_ENTITYNOTSURFACE (ERROR)
// for other types; codes of the bases' and generatrices' lookups.
int gdx__GetSurfRecDegree(int flags, const void *record, int *u_degree, int *v_degree);
int gdx_GetSurfaceDegree(int flags, db_ptr surface, int *u_degree, int *v_degree);
// The number of polynomial or angular segments of a curve record (at least 1): ellipses
// by quarter turns of t1 - t0 and arcs of their angle span, other conics 1; NURB curves
// the distinct knot spans (KNOT_TOL) that their bounds meet; splines nsegs; polylines
// their edges; composites the sum over the members; offset and trim curves their base's.
// *count is 0 first. GDX_INVALIDENTITYTYPE (ERROR) for other types, GDX_BADDATA for a
// spline without segments or a NURB without knots; a failed unlock of a member or base
// ZOX_CLEANUP_ERR.
int gdx_GetCurveNumSegs(int flags, const void *record, int *count);
// The same for a surface record in u and v; GDX_ENTITYNOTSURFACE for other types.
int gdx_GetSurfaceNumSegs(int flags, const void *record, int *u_count, int *v_count);
// *rational = 1 when the curve has weights: conics other than parabolas, arcs, NURB
// curves with their rational byte set, composites with a rational member, offset and
// trim curves of a rational base. GDX_ENTITYNOTCURVE (ERROR) for other types.
int gdx__IsCurveRationalRec(int flags, const void *record, int *rational);
int gdx__IsCurveRational(int flags, db_ptr curve, int *rational);
// *linear = 1 when the curve runs straight on (mth_IsCollinear with the angle tolerance
// tol on its control points, vertices, or the member joints and members of a composite;
// NURB control points are taken divided by their weights; a NURB curve of degree above 1
// is tested on its control polygon, a spline on its exact NURB form). Conics and arcs
// are never linear. Trim curves are refused with GDX_ENTITYNOTSUPPORTED (ERROR).
int gdx_IsCurveLinear(int flags, db_ptr curve, double tol, int *linear);
// The plane of a curve: *planar, *xy_planar (the plane is parallel to z = 0) and normal
// are 0 first; *d is written where a plane is known (normal . x = d). tol is the plane
// tolerance (COPLANAR_TOL or MODEL_SPACE_PNT_TOL). The record is only read.
// GDX_ENTITYNOTCURVE (ERROR) for trim curves and non-curves, GDX_BADDATA for a spline
// record that was never stored; codes of the conversions and evaluations unchanged.
int gdx__GetCurvePlane(int flags, const void *record, double tol, int *planar, int *xy_planar, double *d,
                       double normal[3]);
int gdx__CurvePlaneDb(int flags, db_ptr curve, double tol, int *planar, int *xy_planar, double *d,
                      double normal[3]);

// Pole bits of a surface: the sides of its parameter rectangle that collapse to a point.
constexpr int GDX_POLE_V0 = 1;
constexpr int GDX_POLE_U1 = 2;
constexpr int GDX_POLE_V1 = 4;
constexpr int GDX_POLE_U0 = 8;
// The pole bits of a surface record: a side whose middle and end points lie within
// MODEL_SPACE_PNT_TOL of its start. An evaluation failure is returned with the bits set
// so far.
int gdx__FindSurfacePoles(int flags, const void *record, int *poles);
int gdx_GetSurfacePoles(int flags, db_ptr surface, int *poles);
// The plane of a gdx_plane: its axis_vec as stored and d = axis_vec . center. 0.
int gdx__PlaneEquation(int flags, const gdx_plane *rec, mth_Plane *out);
// Four corners, in order around it, of a rectangle in the plane that covers the
// projection of the axis box {xmin, ymin, zmin, xmax, ymax, zmax} with a margin. 0.
int gdx__PlaneBoundingRect(int flags, const mth_Plane *plane, const double box[6], double rect[4][3]);

// Break parameters: the ascending interior parameters where a curve is cut into pieces
// that are each smooth and either straight or curved. *parms is a malloc array that the
// caller frees (null with a count of 0). With GDX_NORMALISED the values are normalised
// over the curve's range. GDX_INVALIDENTITYTYPE (ERROR) for a handle that is no curve,
// GDX_NOMEMORY (FATAL); codes of the services unchanged; on failure nothing is handed
// back.
int gdx_GetCurveBreakParms(int flags, db_ptr curve, double tol, double **parms, int *count);
int gdx__NurbCurveBreakParms(int flags, const gdx_nurb_curve *rec, double tol, double **parms, int *count);
int gdx__SplineCurveBreaks(int flags, const gdx_spline_curve *rec, double tol, double **parms, int *count);
int gdx__PolylineBreaks(int flags, const gdx_polyline *rec, double tol, double **parms, int *count);
int gdx__CompCurveBreaks(int flags, const gdx_comp_curve *rec, double tol, double **parms, int *count);
// The straight spans {start, end} of a NURB curve's knot domain in ascending order:
// runs of knot spans whose control points pass mth_IsPolylineLinear with ANGLE_TOL,
// neighbours merged while the joined control points still do. malloc array, null with 0.
int gdx__NurbCurveLinearSpans(int flags, const gdx_nurb_curve *rec, double (**spans)[2], int *count);

// Piece classes of gdx__ClassifyCurveIntervals.
constexpr char GDX_PIECE_CURVED = 0;
constexpr char GDX_PIECE_STRAIGHT_DATA = 1; // straight in the curve's data, samples not collinear
constexpr char GDX_PIECE_STRAIGHT = 2;      // its 9 samples are collinear
constexpr char GDX_PIECE_DEGENERATE = 3;    // its 9 samples span no more than tol
// Cuts the curve's range into pieces with their classes (malloc arrays; null and 0 on
// failure): the straight intervals of the curve's data and the pieces between them, each
// cut at its break (straight: turn) parameters and classified by 9 samples.
int gdx__ClassifyCurveIntervals(int flags, db_ptr curve, double tol, double (**pieces)[2], char **classes,
                                int *count);
// The straight intervals of a curve in its own parameter (malloc array, null with 0).
int gdx__CurveLinearIntervals(int flags, db_ptr curve, double (**intervals)[2], int *count);
// The parameters where the curve's chord polygon through its segment ends turns (a joint
// whose cosine is below cos_limit, and the ends of straight stretches), in the curve's
// range, with GDX_NORMALISED left normalised. malloc array, null with 0.
int gdx__CurveTurnBreakParms(int flags, db_ptr curve, double cos_limit, double **parms, int *count);
// *degenerate = 1 when the box of 19 sampled points (the ends and 17 pseudo-random
// parameters) has a diagonal of at most tol.
int gdx__IsCurveDegenerate(int flags, db_ptr curve, double tol, int *degenerate);
// Flag of gdx__CurveApproxBox's method: box the parameter-space curves of a composite
// edge curve instead of its model-space curves.
constexpr int GDX_APPROX_BOX_PARM_CURVES = 0x80;
// The axis box of an approximation of the curve (method 0 ... 3 with count points);
// extend 0 starts the box afresh, otherwise the box passed in is widened.
int gdx__CurveApproxBox(int method, db_ptr curve, double tol, int count, int extend, double box[6]);

// ---- reversal and transformation of curves and surfaces ----

// Reverses the parameter direction of a stored curve in place: afterwards the point at
// normalised s is the old point at 1 - s, and odd derivatives change sign. Per type:
//   NURB       knots mirrored (knot i becomes first + last - knot[last - i]), points and
//              bounds reversed in the same way
//   arc        [a0, a1] becomes [2 pi - a1, 2 pi - a0] (4 pi for a range past 2 pi), the
//              circle's y and z negated and the placement turned by gdx_HalfTurnXTransform
//   conic      the same for parabolas, ellipses and hyperbolas; a power-basis conic is
//              refused with GDX_ENTITYNOTSUPPORTED (ERROR)
//   spline     through its NURB form: breakpoints mirrored, coefficients re-expanded
//   polyline   points reversed, plane_normal negated
//   composite  members in reverse order, each reversed (or its sense inverted when the
//              composite has a sense block; a member that other entities share is never
//              reversed in place, the composite takes a sense block instead);
//              parm_range entries reversed with the members, the joint orders of
//              trans_code among themselves with the closing joint's entry kept last;
//              plane_normal negated
//   offset     its base reversed (a private copy when the base is shared) and [t0, t1]
//              mapped onto the reversed base, plane_normal negated
//   trim       t0 and t1 exchanged, sense inverted; the base is unchanged
// Flags are not read. GDX_ENTITYNOTCURVE (ERROR) for any other type; lock failures and
// the codes of member, base and conversion steps are returned; a failure other than in a
// composite's members or an offset's base range unlocks the curve as invalid, which
// discards the changed memory image; a failed unlock or temporary deletion reports
// ZOX_CLEANUP_ERR.
int gdx_ReverseCurve(int flags, db_ptr curve);

// Direction flags of the surface reversal.
constexpr int GDX_REVERSE_U = 0x100000;
constexpr int GDX_REVERSE_V = 0x200000;
// Reverses a stored surface in u (GDX_REVERSE_U), v (GDX_REVERSE_V) or both; neither
// returns 0 at once. NURB: net and knot vector of the direction mirrored; spline: through
// NURB form, the record keeps its handle and arrays; revolved: u the generatrix, v the
// angle range mirrored and revolve_vec negated; ruled: the rails reversed or exchanged;
// extruded: u the generatrix, v the generatrix moved to the far end and extrude_vec
// negated; plane: the origin moved to the far edge and the frame turned; offset: the base
// reversed and the distance negated per direction; rectangular trimmed: sense inverted and
// the ends exchanged. Referenced curves and surfaces that other entities share are copied
// before they change. GDX_ENTITYNOTSUPPORTED for cylinders, cones, spheres and tori and
// GDX_BADDATA for other types, both returned without a message; lock failures and the
// codes of the steps returned.
int gdx_ReverseSurface(int flags, db_ptr surface);

// Moves a stored curve by the placement m (points as points, directions as directions;
// plane normals follow as normals, so that also a scaling or a shear keeps them normal to
// the curve's plane). Conics and arcs compose m into their placement (an identity result
// becomes null); composites, offsets and trim curves move the curves they reference (a
// private copy when another entity shares one); edge curves move their model-space curve
// and approximation polyline, composite edge curves their edge curves. Flags are not
// read. GDX_ENTITYNOTCURVE (ERROR) for other types; lock failures and member codes are
// returned; a failed unlock ZOX_CLEANUP_ERR.
int gdx_TransformCurve(int flags, db_ptr curve, const mth_Matrix34 *m);
// Moves a stored surface by m. NURB and spline surfaces by their points and
// coefficients, swept surfaces by their curves and axes, offset and rectangular trimmed
// surfaces by their base (copied first when shared). Analytic surfaces and revolved
// surfaces take rigid placements only (GDX_ENTITYNOTSUPPORTED, ERROR, otherwise); a
// placement with det R < 0 is refused for the cylinder, cone, sphere and torus
// (GDX_NEG_DET_MATRIX, ERROR) before anything changes, and turns a plane's axis so that
// its parameters keep their sense. GDX_ENTITYNOTSURFACE (ERROR) for other types.
int gdx_TransformSurface(int flags, db_ptr surface, const mth_Matrix34 *m);

// Mirrors one knot direction in place: with s = knots[0] + knots[n_knots - 1], knot i
// becomes s - knot[last - i] and range [r0, r1] becomes [s - r1, s - r0]; the n_points
// points of doubles_per_point doubles each, and the n_extra values of extra (when not
// null), are put in reverse order. A degree <= 0 changes nothing. 0.
int gdx__ReverseNurbArrays(double *knots, int n_knots, int degree, double *points, int n_points, int doubles_per_point,
                           double *extra, int n_extra, double range[2]);
// Reverses a NURB surface record in exactly one direction (GDX_REVERSE_U or
// GDX_REVERSE_V); anything else returns GDX_BADDATA without a message. 0.
int gdx__ReverseNurbSurf(int flags, gdx_nurb_surf *rec);
// Adds v to every control point of the record (times the point's weight for a rational
// record), which moves the curve or surface by v. 0.
int gdx__TranslateNurbCurve(const double v[3], gdx_nurb_curve *rec);
int gdx__TranslateNurbSurf(const double v[3], gdx_nurb_surf *rec);

// ---- continuity and curvature ----

// Tolerances of the joint tests, filled by the caller from the model parameters
// MODEL_SPACE_PNT_TOL (PARM_SPACE_PNT_TOL for parameter-space curves), TANGENT_TOL,
// CURVATURE_TOL and DERIVATIVE_TOL.
struct gdx_ContTolerances {
    double G0; // largest distance of the two sides' points
    double G1; // largest angle of their tangents, radians
    double G2; // largest difference of their curvatures
    double Cn; // relative tolerance of derivative vectors (mth_IsEqualRel)
};

// Curvatures of a surface at a point; DBL_MAX marks a value whose denominator vanished.
struct gdx_SurfCurvature {
    double normal; // not written by the queries here
    double K;      // Gaussian
    double H;      // mean
    double k1;     // principal, H - sqrt(|H^2 - K|)
    double k2;     // principal, H + sqrt(|H^2 - K|)
};

// Flags of the continuity queries (other bits are passed on to the evaluations).
constexpr int GDX_CONT_GEOMETRIC = 0x2;     // levels 1 and 2 compare tangent angles and curvatures
constexpr int GDX_CONT_JOINT_CODES = 0x200; // a composite records each joint's order in trans_code

// The continuity order of a curve at its internal joints (knots, breakpoints, vertices,
// member junctions, the seam of a closed curve): -1 when two pieces do not meet within G0,
// 0 position, 1 tangent, 2 curvature, higher parametric orders up to the degree. At each
// joint the levels 0, 1, ... up to the order found so far are tested and the order drops to
// one below the first level that fails. Conics and arcs 2; NURB curves start from the
// degree, spline curves from the degree, polylines from 1, composites from 2 and the
// smallest order of their members and joints; an offset curve has its base's order less
// one (not below -1). With GDX_CONT_JOINT_CODES a composite's trans_code[i - 1] receives
// the order (up to 2) of the joint between members i - 1 and i, and its last entry that of
// the closing joint, or -1 for an open composite; the block is allocated when missing.
// GDX_ENTITYNOTCURVE (ERROR); trim curves wait for the trim-curve conversion and are
// refused with GDX_ENTITYNOTSUPPORTED (ERROR); the codes of locks and evaluations are
// returned, *order is then not to be used.
int gdx_GetCurveContinuity(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order);
// The orders of a surface across its internal u and v joints (and seams): NURB and spline
// surfaces by scanning their knots and breakpoints (NURB surfaces skip the points of
// collapsed sides); ruled surfaces the smaller order of their rails and 1; revolved
// surfaces their generatrix's order and 2; extruded surfaces their generatrix's and 1;
// planes 1, 1; cylinders and cones 2, 1; spheres and tori 2, 2. GDX_INVALIDENTITYTYPE
// (ERROR) for other types (offset and rectangular trimmed surfaces included); the codes of
// locks and evaluations are returned.
int gdx_GetSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order);

// The composite scan of gdx_GetCurveContinuity on a locked record (the Db form locks and
// unlocks it, marking it modified when GDX_CONT_JOINT_CODES wrote its trans_code).
int gdx__CompCurveJointContinuity(int flags, gdx_comp_curve *rec, const gdx_ContTolerances *tol, int *order);
int gdx__CompCurveJointContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order);

// 1 when the two sides of a curve joint agree at the level, else 0; a is the side after the
// joint, b the side before, each a point with derivatives up to level. Level 0: points
// within |G0|; with GDX_CONT_GEOMETRIC level 1: tangents within |G1| (a tangent shorter
// than 1e-13 fails), level 2: curvatures within |G2| (an infinite curvature, or one above
// 1 / NORMAL_MAG_TOL, fails); otherwise the derivatives of order level agree relative to
// the longer one within |Cn|.
int gdx__TestContinuity(int flags, const gdx_ContTolerances *tol, int level, const double (*a)[3],
                        const double (*b)[3]);
// |C' x C''| / |C'|^3 from a point with two derivatives; DBL_MAX when |C'| <= ZERO_TOL. 0.
int gdx__CurvatureFromDerivs(int flags, const double (*derivs)[3], double *curvature);
// 1 when the two sides of a surface joint agree at the level: level 0 points within G0;
// geometric level 1 the angles of both Su and both Sv below G1 (each at least
// NORMAL_MAG_TOL long); geometric level 2 K and H within G2 (neither infinite); otherwise
// every partial of total order level agrees within Cn. a and b are derivative tables.
int gdx__TestContinuityAtJoint(int flags, const gdx_ContTolerances *tol, int level, gdx_SurfDerivs a,
                               gdx_SurfDerivs b);
// The Gaussian, mean and principal curvatures from a table with the partials up to
// order 2 (normal N = unit(Su x Sv)); a value whose denominator E G - F^2 is within
// ZERO_TOL of 0 is DBL_MAX (K and H), values within ZERO_TOL of 0 are 0, and k1, k2 are
// DBL_MAX unless both K and H are finite. direction is not read. 0.
int gdx__SurfaceCurvatures(int flags, const double direction[2], gdx_SurfDerivs derivs, gdx_SurfCurvature *out);

// ---- surface bounds from loops ----

// Refits the bounds of a surface to the extent of n composite edge curves (the box of
// their members' model curves, approximated with 4 x degree points per segment; a member
// without one by samples of its surface uses): a plane gets the covering rectangle
// (center, ref_vec, u_parm, v_parm), a cylinder or cone the axial extent of the box's
// corners (center moved along the axis, top_parm, ref_vec across the axis; a cone's
// radius follows), an extruded surface the extent along extrude_vec from the generatrix
// (the generatrix moved to its start, v_parm), a rectangular trimmed surface over one of
// these its trim rectangle (gdx__UpdateRTSBounds). NURB, spline, ruled, revolved, sphere,
// torus and offset surfaces GDX_ENTITYNOTSUPPORTED, non-surfaces GDX_ENTITYNOTSURFACE,
// no loops GDX_BADDATA (ERROR). The surface is unlocked as modified on success; nothing
// of it is written on failure.
int gdx_UpdateSurfBoundsToLoops(int flags, db_ptr surface, int n, const db_ptr *loops);

// ---- model curves of parameter curves ----

// Flags of gdx_ParmCurveToModelSpace and gdx_MakeCompositeCurve (GDX_STORE, 0x1, stores
// the result and hands back its handle through out, a db_ptr *; without it out is a
// pointer to the record pointer and receives the unstored record).
constexpr int GDX_MC_ISO_WITHIN_DEGREE = 0x10;  // an iso piece only when the surface degree along it <= fit degree
constexpr int GDX_MC_SINGLE_NURB = 0x1000000;   // one NURB curve: iso pieces converted, pieces joined
constexpr int GDX_MC_XY_PLANAR = 0x80;          // composite: planar and xy-planar, normal (0, 0, 1), not computed

// The model-space curve of a parameter curve on a surface: exact on bounded planes,
// rectangular trimmed planes and flat parallelogram NURB patches; a point curve for a
// curve that stays within PARM_SPACE_PNT_TOL of one point; otherwise one piece per
// interval of the curve (gdx__ClassifyCurveIntervals): a straight line for a degenerate
// interval, the surface's own iso curve for a straight interval along u or v, a fit to
// samples of the surface within tol in at most limit passes for the rest. One piece is
// the result; several make a composite curve (with GDX_MC_SINGLE_NURB one joined NURB
// curve). *max_deviation receives the largest deviation of the fitted pieces (0 when none
// was fitted). MODEL_SPACE_PNT_TOL is the same on return as on entry. GDX_BAD_FIT_DEGREE
// (ERROR) for a degree outside 1 ... 30, GDX_NOCOMPOSITE (ERROR) when no interval gives a
// piece, GDX_NOMEMORY (FATAL); the codes of the steps; a failed unlock of the surface
// ZOX_CLEANUP_ERR. Nothing is left behind on failure.
int gdx_ParmCurveToModelSpace(int flags, db_ptr surface, db_ptr parm_curve, double tol, int limit, int degree,
                              int model, void *out, double *max_deviation);

// A composite curve over n >= 2 curves in the given order, for the model: continuity
// from its joints within {tol, TANGENT_TOL, CURVATURE_TOL, DERIVATIVE_TOL}, its plane
// within tol (or GDX_MC_XY_PLANAR), closed when it has joints that meet and its ends lie
// within tol; origin set when not null. The three unused arguments are not read.
// GDX_NOCOMPOSITE (ERROR) for n < 2; GDX_NOMEMORY, and the codes of the queries and the
// store. Nothing is left on failure.
int gdx_MakeCompositeCurve(int flags, db_ptr origin, int n, const db_ptr *curves, const void *unused1,
                           const void *unused2, const void *unused3, int model, double tol, void *out);

// The parameter curve of an edge curve on the surface and its index in faces: the one
// entry on it, or, for a seam edge curve with two entries on it, the one whose start
// (sense 0: end) meets the model curve's start and whose end meets its end. Null and -1
// when no entry on the surface has a parameter curve. GDX_EC_MISSING_MOD_CURVE (ERROR)
// for a seam edge curve without a model curve; the codes of the evaluations and locks.
int gdx_ECGetParmCurve(int flags, db_ptr surface, int sense, db_ptr edge_curve, db_ptr *parm, int *index);

// Gives every edge curve of every loop of a curve-bounded surface its model-space curve
// (gdx_ParmCurveToModelSpace with tol, limit and degree); flags bit 0x8 replaces the model
// curves that exist. The first failure is returned; what was made before it stays.
int gdx_CBSGenerateModelCurves(int flags, double tol, int limit, int degree, db_ptr cbs);

// ---- parameter-curve deletion, seam rotation and revolve analysis ----

// For every bound in order, the parameter curves its edge curves hold on the CBS's base
// surface are deleted (gdx__CECDeleteParmCurves); stops at the first failure. A CBS
// without bounds gives 0.
int gdx_CBSDeleteParmCurves(int flags, db_ptr cbs);

// Results of gdx_CBSRotateSurfFromSeam.
enum gdx_CBSRotateResult : int {
    GDX_CBS_ROTATED = 0,       // turned and replaced; the old parameter curves deleted
    GDX_CBS_NOT_FULL_TURN = 1, // sweeps less than a full turn: no seam to move
    GDX_CBS_NO_ROTATION = 2,   // implicit outer boundary, or the seam is free already
    GDX_CBS_NO_FREE_ANGLE = 3, // the loops leave no free sector
    GDX_CBS_NOT_REVOLVED = 4,  // the base surface is not a surface of revolution
};

// The results of gdx_SurfaceGetRevolveParms in one record, for callers that keep them
// together (the function itself writes them through separate arguments, in this order).
struct gdx_RevolveParms {
    int is_revolved;    // 1: a surface of revolution
    double span;        // the angle swept about the axis, radians
    double axis_pnt[3]; // a point on the axis
    double axis_dir[3]; // the axis direction
    int flag;           // 1: the angle runs along v, 0: along u
    int in_plane;       // 1: the generatrix lies in one plane through the axis
    double ref_dir[3];  // the direction of angle zero; valid when in_plane is 1
};

// Turns the base surface of a curve-bounded surface about its axis so that its seam lies
// in the middle of the angular sector that the loops leave free. *blocked 1 when the free
// gap is narrower than 1e-5 rad (or the parameter tolerance) or a loop just touches the
// seam; *crossings the number of loops whose projection passes through the axis (-1 when
// not measured). GDX_MODEL_LOOP_NOT_CONT, GDX_PARM_LOOP_NOT_CONT (ERROR).
int gdx_CBSRotateSurfFromSeam(int flags, db_ptr cbs, int *result, int *blocked, int *crossings);
// Whether a surface is a surface of revolution: the swept angle, a point on the axis and
// its direction, the angular direction (flag 1: v, 0: u), whether the generatrix lies in
// one plane through the axis, and then the direction of angle 0. GDX_ENTITYNOTSURFACE.
int gdx_SurfaceGetRevolveParms(int flags, db_ptr surface, int *is_revolved, double *span, double axis_pnt[3],
                               double axis_dir[3], int *flag, int *in_plane, double ref_dir[3]);
// How far a generatrix turns about the axis itself (*span, 0 below 1e-5 rad), and then
// ref_dir, the direction at angle about the axis from the generatrix's middle point.
// GDX_CURVE_POINT_ON_REV_AXIS, GDX_SELF_INT_GENERTRIX (ERROR).
int gdx_RevSurfGeneratrixParms(int flags, db_ptr generatrix, const double axis_pnt[3], const double axis_dir[3],
                               double angle, double *span, double ref_dir[3]);
// The CBS and every edge curve of its bounds refer to new_surface wherever they named
// old_surface (each edge curve once, every entry on old_surface switched).
int gdx_CBSReplaceSurf(int flags, db_ptr cbs, db_ptr old_surface, db_ptr new_surface);

// ---- parameter curves of faces ----

// Every edge of every loop of the face gets its missing parameter curve on the face's
// surface (gdx__ECGenerateParmCurve with tol, limit and degree: the edge curve used the
// way the loop runs along it, the seam side chosen by the loop's sense in the face), then
// the edges whose parameter curves came out composite are split
// (gdx_FaceSplitCCParmCurves). A null face gives 0; GDX_INVALIDMODEL (ERROR) outside a
// GDX model; the first failure ends the walk. flags is not read.
int gdx_FaceGenerateParmCurves(int flags, double tol, int limit, int degree, db_ptr face);
// The parameter curves on the face's surface of every edge of every loop of the face are
// deleted (gdx__ECDeleteParmCurves). As above.
int gdx_FaceDeleteParmCurves(int flags, db_ptr face);
// Every edge of every loop of the face whose edge curve has a composite parameter curve
// is replaced by one edge per piece (new vertices at the joints, put into every loop that
// used it, in the order and with the senses that keep each loop running on), and the new
// edge curves get their missing parameter curves on the other surfaces. A null face
// gives 0; GDX_INVALIDMODEL (ERROR) outside a GDX model; GDX_NOTCORRECTED (ERROR) when
// the surface was turned 12 times without success; the failures of the steps (the
// splits made before stay). flags is not read.
int gdx_FaceSplitCCParmCurves(int flags, db_ptr face, double tol, int limit, int degree);
// ---- preparation of curve-bounded surfaces for facetting ----

// What gdx__CBSPrepareLoops reports through its status argument.
enum gdx_CBSPrepareStatus : int {
    GDX_CBS_READY = 1,       // ready as it is: turned off the seam (closed parameter loops on a doubly closed base)
    GDX_CBS_PIECES = 2,      // closed parameter loops formed, returned as new curve-bounded surfaces
    GDX_CBS_NO_NEW_CBS = 4,  // nothing to repair: its parameter loops are closed as they are
};

// Gives every edge curve of every bound its parameter curve on the CBS's base surface
// (gdx__CECGenerateParmCurves with flags, tol, limit and degree; the first failure ends
// the walk), then splits the composite parameter curves (gdx_CBSSplitCCParmCurves). When
// a split has to turn the base surface about its axis, the parameter curves of the CBS
// are deleted and made again on the turned surface and the split is retried, at most 12
// times (a full turn), after which GDX_UNABLETOSYNC_PARM (ERROR) is returned. Flags bit
// 0x100000 clears each processed edge curve's mod_pref_flag. A CBS without bounds gives 0.
int gdx_CBSGenerateParmCurves(int flags, double tol, int limit, int degree, db_ptr cbs);
// Replaces every edge curve of a bound whose parameter curve on the base surface is a
// composite curve by one new edge curve per member, in the order in which the loop runs
// through the members (for both senses: the parameter curve already runs with the
// loop), each with the entry's sense; a bound is walked again from its start after each
// split. A null CBS gives 0; GDX_INVALIDMODEL (ERROR) outside a GDX model. Status 4, not
// a message code, when a split turned the base surface instead (every face on it got new
// parameter curves, this CBS's are stale). flags is not read.
int gdx_CBSSplitCCParmCurves(int flags, db_ptr cbs);
// Makes an implicit outer boundary explicit: a new first bound of four edge curves
// running counter-clockwise round the base surface's parameter rectangle (u0, v0),
// (u1, v0), (u1, v1), (u0, v1), on any range, each with a two-point parameter polyline
// and the surface's own iso curve as model curve (mod_pref_flag 0). The new CBS
// (implicit_outer 0, first_is_outer 1, then the old bounds in order) takes the old one's
// handle, which stays valid for the caller. Nothing when implicit_outer is 0. What was
// made is deleted on failure. flags is not read.
int gdx_CBSRemoveImplicit(int flags, db_ptr cbs);

// ---- faces into curve-bounded surfaces ----

// Flags of gdx_ConvertFaceToCBS (with GDX_STORE, 0x1: *out is a db_ptr * and receives the
// stored result; without it a gdx_curve_bounded_surf ** receives the unstored record).
constexpr int GDX_FACE_CBS_SINGLE_EC = 0x400;       // one edge curve per loop over composite curves
constexpr int GDX_FACE_CBS_REMOVE_SEAMS = 0x8000;   // drop pairs of opposite uses of one seam
constexpr int GDX_FACE_CBS_REVERSE_V = 0x10000000; // a face used against its surface's sense reverses it in v

// A curve-bounded surface from a face used with sense (1 as the face lies, 0 reversed):
// a stored copy of the face's surface (a closed analytic surface used against its sense
// within a rectangular trimmed surface over its whole range), one composite edge curve
// per loop over new edge curves on it, open_surf and first_is_outer from the face. With
// GDX_FACE_CBS_REMOVE_SEAMS uses of one edge curve in opposite senses are dropped: when
// nothing else is left the result has no bounds and an implicit outer boundary,
// otherwise the rest is chained into new loops (kept only when every one closes). An
// unbounded plane, cylinder, cone or extruded surface is wrapped in a rectangular trimmed
// surface fitted to the loops (the outer loop when the face names one), which the edge
// curves and their parameter curves then lie on; a surface without a reference direction
// or a trimmed surface with infinite bounds has its own bounds fitted. Everything made is
// deleted on failure. GDX_BADDATA (no out), GDX_INVALIDENTITYTYPE (not a face), NOMEMORY,
// the codes of the steps; a failed unlock ZOX_CLEANUP_ERR.
int gdx_ConvertFaceToCBS(int flags, db_ptr face, int sense, int model, void *out);
