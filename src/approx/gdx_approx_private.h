// gdx_approx_private.h - internals of the approximation workspaces: the settings list
// descriptor, opening, and the arrays of the current workspace.
#pragma once

#include "eam.h"
#include "gdx_approx.h"

// Fills the descriptor of a new workspace's settings list: word 0, element size 4, a
// callback that answers 0, and a process-wide 4-byte zero as the initial element. 0.
int gdx__ApproxListSpec(int flags, eam_Desc *desc);
// The settings list's callback; never called by the library. 0.
int gdx__ApproxListCallback();

// A settings record with the defaults (no list yet); GDX_NOMEMORY (FATAL).
int gdx__NewApproxSettings(gdx_ApproxSettings **settings);
// Pops the current workspace unless flags has GDX_APPROX_NESTED; a capacity > 0 and a
// growth >= 0 replace those of the settings; then gdx__InitApproxWorkspace. The
// settings (with their list) are the new workspace's, or freed when the opening fails.
int gdx__BeginApproxWorkspace(int flags, int capacity, int growth, gdx_ApproxSettings *settings);
// Allocates a workspace, pushes it, fills it from the settings and allocates its point
// arrays. On failure the stack is as it was and the settings are freed.
int gdx__InitApproxWorkspace(gdx_ApproxSettings *settings);
// Frees a settings record and its list.
void gdx__FreeApproxSettings(gdx_ApproxSettings *settings);

// Allocates the point arrays of the current workspace when it has none: capacity
// points, capacity/2 chain ends and room for one strip group. GDX_NOMEMORY (FATAL)
// leaves the workspace without arrays.
int gdx__ApproxAllocPoints();
// Allocates the parameter array (capacity entries, zeroed) of the current workspace
// when it has none; GDX_NOMEMORY (FATAL).
int gdx__AllocApproxUV();
// Frees the strip-group arrays of the current workspace (each group's block first) and
// zeroes their counts.
void gdx__FreeApproxCurveArrays();

// ---- growth, writers and readers of the current workspace ----

// The largest point, pair, chain or strip count a workspace holds; growth stops there
// (GDX_NOMEMORY) so that no count or byte size can wrap.
constexpr int32_t GDX_APPROX_MAX_COUNT = 0x3FFFFFFF;

// Grows the point arrays by the growth increment (points, chain ends to half the new
// capacity, parameters when present), then doubles the increment; allocates them first
// when there are none. A growth <= 0 returns GDX_NOREALLOC without a message. A failed
// reallocation gives GDX_NOMEMORY (FATAL) with capacity and growth unchanged and every
// array valid.
int gdx__ApproxGrowPoints();
// Grows until n more points fit (num_points + n <= capacity). GDX_NOAPPROXDATA (ERROR)
// without a workspace; a growth failure is returned.
int gdx__ApproxEnsureCapacity(int flags, int n);
// Allocates the strip arrays when there are none: capacity pairs, capacity/2 strip ends;
// pair_capacity := capacity. GDX_NOMEMORY (FATAL) leaves the workspace unchanged.
int gdx__ApproxAllocStrips();
// Allocates the strip arrays when there are none, else doubles them (pairs to twice
// pair_capacity, strip ends to at least pair_capacity) and doubles pair_capacity. It does
// not test whether growth is needed. GDX_NOMEMORY (FATAL) keeps pair_capacity.
int gdx__ApproxGrowStrips();
// Grows the strip arrays until n more pairs fit (num_pairs + n <= pair_capacity).
int gdx__ApproxEnsurePairs(int n);
// Appends the pair (first, second) to the strip being written, growing the pairs as
// needed.
int gdx__ApproxAddPair(int first, int second);
// Closes the chain being written: when there is no chain yet or the last chain end is
// not num_points, num_points is appended to chain_ends (which grows by its own count, so
// any number of chains fits) and num_chains increases; chain_start := num_points.
// GDX_NOAPPROXDATA (ERROR) without a workspace, GDX_NOMEMORY (FATAL) when chain_ends
// cannot grow (nothing changed then).
int gdx__ApproxEndChain();
// Closes the strip being written in the same way: num_pairs is appended to strip_ends
// when there is no strip yet or the last strip end differs; strip_ends grows by its own
// count.
int gdx__ApproxEndStrip();

// Appends a model point to the chain being written through the point filter: a point
// that continues a straight run replaces the middle one (collinear merge, off when tol is
// 0 under method 3), coincident points within ZERO_TOL are merged while the settings'
// point_filter is 1. Never looks back past chain_start. Grows the arrays as needed.
int gdx__ApproxAppendPoint(const double point[3], double tol);
// With point type 2: the last point's first parameter slot := (t - t0)/(t1 - t0) clamped
// to 0..1 (0 for an empty range); parms is allocated when absent.
int gdx__ApproxStoreCurveParm(double t, double t0, double t1);
// gdx__ApproxAppendPoint, then gdx__ApproxStoreCurveParm on success.
int gdx__ApproxAddCurvePoint(const double point[3], double tol, double t, double t0, double t1);
// With point type 2: the last point's (u, v) normalised to the surface range, each value
// <= 2.220446e-16 snapped to 0 and >= 0.9999999999999998 to 1 (not clamped; an empty
// range gives 0); parms is allocated when absent.
int gdx__ApproxStoreSurfParm(double u, double v, double u_start, double v_start, double u_end, double v_end);
// gdx__ApproxAppendPoint, then gdx__ApproxStoreSurfParm on success; the first failure.
int gdx__ApproxAddPointParms(const double point[3], double tolerance, double u, double v, double u_start,
                             double v_start, double u_end, double v_end);

// Copies the num_points points of the current workspace into out (which must hold
// them); nothing without a workspace. 0.
int gdx__CopyApproxPoints(int flags, double (*out)[3]);
// Merges column `column` (1 = u, else v) of n ascending (u, v) pairs into the ascending
// list of *m doubles: values within PARM_SPACE_PNT_TOL of a list value are that value.
// The list (a heap block, freed with std::free; null when *m is 0) is replaced by a new
// block and *m updated. GDX_NOMEMORY (FATAL) leaves a valid list: the old one when the
// merge could not start, the unshrunk merge when only the shrinking failed.
int gdx__MergeParmList(int n, const double (*pairs)[2], int column, int *m, double **list);
// Opens a nested workspace on top of the current one that inherits method, tolerance,
// the point count, point type and edge_curve_flag; mesh settings, warnings and point
// filter keep their defaults. GDX_NOAPPROXDATA (ERROR) without a workspace; a failed
// opening leaves nothing to pop.
int gdx__PushApproxWorkspace();
// Reallocates an int array to at least `want` entries (nothing when it holds them);
// on success *array and *cap are updated, on failure both are unchanged and
// GDX_NOMEMORY is returned without a message.
int gdx__ApproxReallocInts(int32_t **array, int32_t *cap, int64_t want);

// ---- the approximation driver's internals ----

// While alive, MODEL_SPACE_PNT_TOL is 0.01 x tol when tol is not 0 and the tolerance is
// greater than tol; the saved value is put back when it goes out of scope.
class gdx__ApproxPointTol {
public:
    explicit gdx__ApproxPointTol(double tol)
    {
        if (gdx_Tolerances && tol != 0.0 && gdx_Tolerances->MODEL_SPACE_PNT_TOL > tol) {
            saved_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
            active_ = true;
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = 0.01 * tol;
        }
    }
    gdx__ApproxPointTol(const gdx__ApproxPointTol &) = delete;
    gdx__ApproxPointTol &operator=(const gdx__ApproxPointTol &) = delete;
    ~gdx__ApproxPointTol()
    {
        if (active_ && gdx_Tolerances)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }

private:
    double saved_ = 0.0;
    bool active_ = false;
};

// Pops the current workspace when it goes out of scope, unless released.
class gdx__ApproxWorkspaceGuard {
public:
    gdx__ApproxWorkspaceGuard() : ws_(gdx_ApproxWorkspaceStack) {}
    gdx__ApproxWorkspaceGuard(const gdx__ApproxWorkspaceGuard &) = delete;
    gdx__ApproxWorkspaceGuard &operator=(const gdx__ApproxWorkspaceGuard &) = delete;
    ~gdx__ApproxWorkspaceGuard() { Pop(); }
    void Pop()
    {
        if (ws_ && gdx_ApproxWorkspaceStack == ws_)
            gdx_FreeApproxWorkspace();
        ws_ = nullptr;
    }

private:
    gdx_ApproxWorkspace *ws_;
};

// Approximates a curve (any of the 8 curve types) or a composite edge curve into the
// current workspace: locked for the call, then the chain is closed, also when the
// approximation failed; the approximation's status.
int gdx__ApproxCurveEntity(int flags, db_ptr curve);
// Approximates a surface or curve-bounded surface into the current workspace, locked for
// the call.
int gdx__ApproxSurfaceEntity(int flags, db_ptr surface);
// The surface-type dispatcher: the point-tolerance rule with the workspace's tolerance,
// then the approximator of the record's type. GDX_ENTITYNOTSURFACE (ERROR) for other
// types.
int gdx__ApproxSurface(int flags, void *surface);
// The face, shell and solid branches of the driver.
int gdx__ApproxShell(int flags, const gdx_LinearApproxParms *parms, db_ptr shell, int model, int *count,
                     void ***results);
int gdx__ApproxSolid(int flags, const gdx_LinearApproxParms *parms, db_ptr solid, int model, int *count,
                     void ***results);
// Rewrites the strips of the current workspace so that every quadrilateral whose corners
// are not coplanar within COPLANAR_TOL is split along its first diagonal.
int gdx__SplitNonPlanarQuads();

// What the driver knows of the approximated entity when it builds the result.
struct gdx__ApproxResultSpec {
    int flags;             // the driver's flags (GDX_LINAPPROX_...)
    int model;             // where the result and its member polylines are made
    int entity_type;       // type code of the approximated entity
    int uv_data;           // the request's uv_data
    const double *range;   // surface range u0, u1, v0, v1, or null
    db_ptr origin;         // origin handle given to the result records
    db_ptr entity;         // the approximated entity, named by GDX_LINAPPROXNODATA
};
// Turns the current workspace into one unstored result record (*record, type code in
// *type) as the driver's output table says; the workspace is left open (its strips may
// be rewritten by gdx__SplitNonPlanarQuads). GDX_LINAPPROXNODATA (ERROR) without points;
// GDX_BADDATA (ERROR) for a point mesh whose chains differ in length; GDX_NOMEMORY
// (FATAL). On failure nothing is left behind.
int gdx__ApproxWorkspaceToRecord(const gdx__ApproxResultSpec &spec, void **record, int *type);
// A face approximated as the curve-bounded surface it makes with the given sense, through
// gdx_LinearApprox with the same flags, parameters, model and outputs; the surface is
// deleted afterwards.
int gdx__ApproxFace(int flags, const gdx_LinearApproxParms *parms, db_ptr face, int sense, int model, int *count,
                    void ***results);
// Whether a status returned by an approximator ends the request: anything but a message
// that was issued last with severity WARNING or lower. A code returned without being
// issued is a failure.
bool gdx__ApproxStatusFails(int status);
// Releases the results of a request: stored entities deleted, in-memory records freed,
// then the array.
void gdx__ApproxFreeResults(int flags, int count, void **results);
