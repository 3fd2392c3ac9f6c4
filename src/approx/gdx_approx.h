// gdx_approx.h - the approximation workspaces: the stack of open approximations, their
// settings and the setters of the current one.
#pragma once

#include <cstdint>

#include "gdx.h"

struct eam_Desc;
struct olm_List;

// Approximation methods (the METHOD values).
constexpr int GDX_NUM_OF_POINTS = 0;           // a fixed number of points per curve or iso line
constexpr int GDX_NUM_OF_POINTS_OR_LINEAR = 1; // the same, straight pieces by their ends only
constexpr int GDX_TOLERANCE = 2;               // the chord tolerance decides the point count
constexpr int GDX_NUM_OF_POINTS_PER_SEG = 3;   // a fixed number of points per segment
// Point types: points only, or points with their parameters.
constexpr int GDX_POINTS_ONLY = 0;
constexpr int GDX_POINTS_AND_PARMS = 2;
// The smallest chord tolerance that the tolerance method accepts (2^-52).
constexpr double GDX_MIN_APPROX_TOLERANCE = 2.220446e-16;

// The defaults of a new workspace.
constexpr int GDX_APPROX_CAPACITY = 5000;
constexpr int GDX_APPROX_GROWTH = 2500;
constexpr double GDX_APPROX_TOLERANCE = 0.001;
constexpr int GDX_APPROX_NUM_POINTS = 100;
constexpr int GDX_APPROX_MESH_CURVES = 5;
constexpr int GDX_APPROX_PNTS_PER_SEG = 10;

// The caller's choices for one workspace: a heap record made with the workspace and
// freed when it is popped.
struct gdx_ApproxSettings {
    int32_t capacity;        // initial number of points the point arrays hold (5000)
    int32_t growth;          // initial growth increment of the point arrays (2500)
    int32_t method;          // GDX_TOLERANCE
    int32_t num_u_points;    // points per curve or u iso line, methods 0 and 1 (100)
    int32_t num_v_points;    // points per v iso line (100)
    double tolerance;        // chord tolerance in model units (0.001)
    int32_t u_mesh_curves;   // iso lines in u that a surface approximation draws (5)
    int32_t v_mesh_curves;   // and in v (5)
    int32_t mesh_flag;       // 1: surfaces give point meshes instead of iso lines (0)
    olm_List *list;          // a list of 4-byte entries that nothing reads
    int32_t u_pnts_per_seg;  // points per segment for method 3 (10)
    int32_t v_pnts_per_seg;  // (10)
    int32_t edge_curve_flag; // inherited by nested workspaces (1)
    int32_t warnings;        // 1: the approximators issue their warnings (1)
    int32_t point_filter;    // 1: coincident points are merged (1)
};

// One entry of a mesh strip: point indices on two neighbouring chains.
struct gdx_ApproxIndexPair {
    int32_t first;
    int32_t second;
};

// One open approximation: points cut into chains, optional parameters per point, and
// for surface meshes strips of index pairs that join neighbouring chains.
struct gdx_ApproxWorkspace {
    double tolerance;    // chord tolerance
    double tolerance_sq; // its square, kept in step by every writer of tolerance
    int32_t method;      // a METHOD value
    int32_t point_type;  // GDX_POINTS_ONLY or GDX_POINTS_AND_PARMS; 0 when opened
    int32_t capacity;    // points the point arrays hold
    int32_t growth;      // the next growth increment
    int32_t num_points;  // points stored, all chains together
    double (*points)[3]; // capacity model-space points, chain after chain
    double (*parms)[2];  // capacity parameter entries, or null
    int32_t num_chains;
    int32_t chain_capacity; // entries chain_ends holds
    int32_t *chain_ends;    // entry i: num_points after the last point of chain i
    int32_t num_pairs;
    int32_t pair_capacity;
    gdx_ApproxIndexPair *pairs; // pair_capacity entries, or null
    int32_t num_strips;
    int32_t strip_capacity; // entries strip_ends holds
    int32_t *strip_ends;    // entry i: num_pairs after the last pair of strip i
    // Strip groups; no operation adds one, so num_mesh_groups stays 0 (one group of
    // every strip).
    int32_t num_mesh_groups;
    int32_t mesh_group_capacity;
    int32_t *mesh_group_kinds;
    void **mesh_group_blocks; // heap blocks, freed with the workspace
    int32_t *mesh_group_ends; // end indices into strip_ends
    int32_t aux_flag;         // 1 when opened
    int32_t u_mesh_curves;    // iso-line counts the surface approximators use
    int32_t v_mesh_curves;
    gdx_ApproxSettings *settings; // owned
    int32_t chain_start;          // first point of the chain being written
    double max_deviation;
    int32_t u_closed;
    int32_t v_closed;
    gdx_ApproxWorkspace *previous; // the workspace below, null for the bottom one
    // Private to the point filter: the straight run whose middle points its merges have
    // removed. It belongs to the chain while that still holds run_size points, starts at
    // run_chain_start and ends with run_ends (the chord's first and last point).
    int32_t run_size;        // 0: no run recorded
    int32_t run_chain_start;
    double run_ends[2][3];
    double run_bound;        // no removed point lies farther than this from the chord
    int32_t run_count;       // removed points held in run_points
    int32_t run_capacity;
    double (*run_points)[3]; // heap, freed with the workspace
};

// The current (top) workspace; null when none is open.
extern gdx_ApproxWorkspace *gdx_ApproxWorkspaceStack;

// Flag of gdx_NewApproxWorkspace: keep the current workspace beneath the new one;
// without it the current workspace is popped first.
constexpr int GDX_APPROX_NESTED = 0x2;

// Opens a workspace with the default settings and makes it the current one. A capacity
// <= 0 keeps 5000 points, a growth < 0 keeps 2500 (0 also gives 2500). The descriptor
// makes the settings list (gdx__ApproxListSpec fills the library's). GDX_NOMEMORY
// (FATAL) when an allocation fails; nothing is opened then.
int gdx_NewApproxWorkspace(int flags, int capacity, int growth, int unused, const eam_Desc *desc);
// Pops the current workspace and frees everything it owns; nothing when none is open.
void gdx_FreeApproxWorkspace();

// Setters of the current workspace. Each gives GDX_NOAPPROXDATA (ERROR) when no
// workspace is open; a refused value leaves the workspace unchanged (ERROR).
// The method: 0 to 3, else GDX_INVALIDAPPROXMETHOD; GDX_TOLERANCE only while the
// tolerance exceeds GDX_MIN_APPROX_TOLERANCE, else GDX_INVALIDTOLERANCE.
int gdx_SetApproxMethod(int method);
// The chord tolerance (and its square): above GDX_MIN_APPROX_TOLERANCE, or under
// method 3 also 0 up to it; negative and non-finite values are always refused
// (GDX_INVALIDTOLERANCE).
int gdx_SetApproxTolerance(double tol);
// Points per curve or iso line (methods 0 and 1), both directions: n > 1, else
// GDX_INVALIDNUMPTS.
int gdx_SetApproxNumPnts(int n);
// Points per segment (method 3), both directions: n > 1, else GDX_INVALIDNUMPTS.
int gdx_SetApproxPntsPerSeg(int n);
// Iso-line counts of the settings: both > 1, else GDX_INVALIDAPPXMESH.
int gdx_SetApproxMesh(int u, int v);
int gdx_SetApproxMeshFlag(int flag);
int gdx_SetApproxWarnings(int flag);
// GDX_POINTS_ONLY, or GDX_POINTS_AND_PARMS (the parameter array is allocated when
// missing: GDX_NOMEMORY, FATAL, when that fails); else GDX_INVALIDPNTTYPE.
int gdx_SetApproxPointType(int type);
int gdx_SetApproxAuxFlag(int value);

// ---- the approximation driver ----

// The parameters of one gdx_LinearApprox request (copied by the driver).
struct gdx_LinearApproxParms {
    int32_t method;        // a METHOD value (GDX_TOLERANCE)
    double tolerance;      // chord tolerance in model units (0.001)
    int32_t pnts_per_seg;  // points per segment, method 3 (10)
    int32_t num_pnts;      // points per curve or iso line, methods 0 and 1 (100)
    int32_t mesh_flag;     // 1: surfaces become point meshes; 0: iso-line nets (0)
    int32_t u_mesh_curves; // iso lines in u when mesh_flag is 0 (5)
    int32_t v_mesh_curves; // iso lines in v (5)
    int32_t uv_data;       // 1: surface results carry the parameters of their points (0)
    int32_t warnings;      // 1: the approximators issue their warnings (1)
};

// Flags of gdx_LinearApprox; other bits are passed on to the approximators.
constexpr int GDX_LINAPPROX_STORE = 0x1;    // the result is stored and returned as a db_ptr
constexpr int GDX_LINAPPROX_MEMBERS = 0x8;  // stored; a composite curve's mesh gives its polylines
constexpr int GDX_LINAPPROX_POLYGONS = 0x40; // surface meshes become a gdx_poly_shell

// Writes the defaults above. 0.
int gdx_LinearApproxDefaults(int flags, gdx_LinearApproxParms *out);
// Approximates a curve, composite edge curve, surface, curve-bounded surface, face,
// shell or solid of the model by linear geometry. *count and *results are cleared first.
// On success *results is an array of *count pointer-sized slots from std::malloc (the
// caller frees it with std::free): with GDX_LINAPPROX_STORE or GDX_LINAPPROX_MEMBERS each
// slot holds a db_ptr (read it with gdx_LinearApproxHandle), otherwise the address of an
// unstored record, to be freed with gdx__FreeEntityRecordTree (a gdx_curve_mesh holds
// stored polylines, which only that deletes). The parameter record (null: the defaults) is
// checked before anything is opened: a method outside 0..3 (GDX_INVALIDAPPROXMETHOD), a
// tolerance that is negative, not finite, or not above 2.220446e-16 under GDX_TOLERANCE
// (GDX_INVALIDTOLERANCE), point counts below 2 (GDX_INVALIDNUMPTS) and iso-line counts
// below 2 without the mesh flag (GDX_INVALIDAPPXMESH) are refused (ERROR). Every failure
// leaves *count 0, the workspace stack and MODEL_SPACE_PNT_TOL as they were.
int gdx_LinearApprox(int flags, const gdx_LinearApproxParms *parms, db_ptr entity, int model, int *count,
                     void ***results);
// The handle held by a slot of a stored result.
inline db_ptr gdx_LinearApproxHandle(const void *slot)
{
    return static_cast<db_ptr>(reinterpret_cast<uintptr_t>(slot));
}
// Every approximation point of a curve or composite edge curve, chain after chain, as one
// array of *n x 3 doubles from std::malloc (the caller frees it). Other entities give
// GDX_ENTITYNOTCURVE (ERROR). Nothing stays in the model; on failure *n and *points are
// not written.
int gdx_LinearApproxCurvePoints(int flags, const gdx_LinearApproxParms *parms, db_ptr curve, int *n,
                                double **points);

// ---- grid evaluation of spline and NURB surfaces ----

// Flag of the grid evaluators: point (i, j) of the grid goes to index j * nu + i
// (v major) instead of i * nv + j (u major).
constexpr int GDX_GRID_V_MAJOR = 0x8000000;

// The degree + 1 non-zero B-spline basis functions N[span - degree] ... N[span] of the
// knot span at t, in that order (degree 0 ... 30; the span must have non-zero length).
void gdx__BSplineBasisFuns(const double *knots, int span, int degree, double t, double *values);

// The nu x nv points of a spline surface at the parameters U x V (3 doubles each, into
// out, u major unless GDX_GRID_V_MAJOR). With GDX_NORMALISED the list values are 0..1
// over the break points (at most GDX_NORM_LOW the first, at least GDX_NORM_HIGH the last).
// A value on an interior break point belongs to the later patch. GDX_PARMOUTOFRANGE
// (ERROR) for a value outside the break points, GDX_BADDATA or GDX_MAXDEGEXCEEDED
// (ERROR) for a bad record or list, GDX_NOMEMORY (FATAL); the output is then not to be
// used. Lists need not be sorted, but ascending lists are the fast case.
int gdx__EvalSplineSurfGrid(int flags, const gdx_spline_surf *rec, const double *U, int nu, const double *V, int nv,
                            double *out);
// The same for a NURB surface over its bounds (u_bounds, v_bounds); the weights of a
// rational surface are divided out. The failures of gdx__EvalSplineSurfGrid and those
// of the record check of gdx__EvalNurbSurf.
int gdx__EvalNurbSurfGrid(int flags, const gdx_nurb_surf *rec, const double *U, int nu, const double *V, int nv,
                          double *out);

// ---- surface meshes ----

// The mesh of a NURB surface in the current workspace, by the workspace's method: nu
// rows of constant u (one chain each, u rising) of nv points each (v rising), the point
// of row i and column j at index start + i * nv + j, with its (u, v) normalised over the
// bounds; row i >= 1 adds the nv pairs {point (i - 1, j), point (i, j)} and closes a
// strip. So nu is the number of chains the mesh adds and nv the pair count of its first
// strip. The flags word is not read. GDX_NOAPPROXDATA (ERROR) without a workspace; the
// growth, grid and iso-line failures with the workspace still open.
int gdx__ApproxNurbSurfMesh(int flags, const gdx_nurb_surf *rec);
