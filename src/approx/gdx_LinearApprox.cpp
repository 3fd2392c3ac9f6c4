// gdx_LinearApprox - the approximation driver: opens a workspace for one entity, lets the
// approximators fill it and turns it into one result record.
#include <cmath>
#include <cstdlib>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mda_mem.h"

namespace {

// The request's parameters are checked before anything is opened, so that a refused
// value is never replaced silently by a workspace default.
int check_parms(const gdx_LinearApproxParms &p)
{
    // The tests run in a fixed order and the first failure decides the code returned. Values that
    // the chosen method does not use are not looked at: a bad tolerance passes with a point-count
    // method.
    if (p.method < GDX_NUM_OF_POINTS || p.method > GDX_NUM_OF_POINTS_PER_SEG)
        return mpm_IssueMessage(0, GDX_INVALIDAPPROXMETHOD, MPM_ERROR);
    if (p.method == GDX_TOLERANCE || p.method == GDX_NUM_OF_POINTS_PER_SEG) {
        // A negative or non-finite tolerance would also corrupt MODEL_SPACE_PNT_TOL
        // through the point-tolerance rule.
        const bool usable = std::isfinite(p.tolerance) &&
                            (p.tolerance > GDX_MIN_APPROX_TOLERANCE ||
                             (p.method == GDX_NUM_OF_POINTS_PER_SEG && p.tolerance >= 0.0));
        if (!usable)
            return mpm_IssueMessage(0, GDX_INVALIDTOLERANCE, MPM_ERROR);
    }
    // One point per segment cannot make a chord, so the least count is 2.
    if (p.method == GDX_NUM_OF_POINTS_PER_SEG && p.pnts_per_seg <= 1)
        return mpm_IssueMessage(0, GDX_INVALIDNUMPTS, MPM_ERROR);
    if ((p.method == GDX_NUM_OF_POINTS || p.method == GDX_NUM_OF_POINTS_OR_LINEAR) && p.num_pnts <= 1)
        return mpm_IssueMessage(0, GDX_INVALIDNUMPTS, MPM_ERROR);
    // With the mesh flag set the two counts are ignored, so they may hold anything.
    if (!p.mesh_flag && (p.u_mesh_curves <= 1 || p.v_mesh_curves <= 1))
        return mpm_IssueMessage(0, GDX_INVALIDAPPXMESH, MPM_ERROR);
    return 0;
}

bool is_curve_entity(int type)
{
    return gdx_IsCurveType(type) || type == GDX_COMP_EDGE_CURVE;
}

bool is_surface_entity(int type)
{
    return gdx_IsSurfaceType(type) || type == GDX_CURVE_BOUNDED_SURF;
}

// The parameter range of the surface, or of a curve-bounded surface's base.
int surface_range(db_ptr entity, int type, gdx_SurfRange range)
{
    // For a curve-bounded surface the handle of the base is read under a lock, and the lock is
    // released before the range is asked for. The variable then holds the base's handle, not a
    // pointer into the locked record.
    db_ptr surface = entity;
    if (type == GDX_CURVE_BOUNDED_SURF) {
        void *record = nullptr;
        if (const int status = mda_Lock(0, entity, &record))
            return status;
        surface = static_cast<const gdx_curve_bounded_surf *>(record)->surf;
        if (const int status = mda_Unlock(0, entity))
            return status;
    }
    return gdx_GetSurfaceRange(0, surface, range);
}

// The workspace of the request, configured from the parameters (checked already).
int open_workspace(const gdx_LinearApproxParms &p)
{
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    // The nested flag keeps a workspace that is already open beneath this one. The two -1 values
    // leave the default capacity and growth untouched.
    if (const int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc))
        return status;
    // A new workspace starts with this flag at 1, so it has to be cleared explicitly.
    gdx_SetApproxAuxFlag(0);
    // The method goes in before the tolerance, because the tolerance setter judges its value by
    // the stored method. In the other order a points-per-segment request with tolerance 0.0 would
    // be refused, and the default would stay in force unnoticed, as these results are not tested.
    gdx_SetApproxMethod(p.method);
    if (p.method == GDX_TOLERANCE || p.method == GDX_NUM_OF_POINTS_PER_SEG) {
        gdx_SetApproxTolerance(p.tolerance);
        if (p.method == GDX_NUM_OF_POINTS_PER_SEG)
            gdx_SetApproxPntsPerSeg(p.pnts_per_seg);
    } else {
        gdx_SetApproxNumPnts(p.num_pnts);
    }
    if (p.mesh_flag)
        gdx_SetApproxMeshFlag(1);
    else
        gdx_SetApproxMesh(p.u_mesh_curves, p.v_mesh_curves);
    gdx_SetApproxWarnings(p.warnings);
    return 0;
}

// The approximation of a curve or surface entity and its result record; the workspace
// and the point tolerance are put back on every path.
int approximate(int flags, const gdx_LinearApproxParms &p, db_ptr entity, int type, int model, int *count,
                void ***results)
{
    const bool by_tolerance = p.method == GDX_TOLERANCE || p.method == GDX_NUM_OF_POINTS_PER_SEG;
    // Declared before the workspace guard, so it is destroyed after it: the workspace goes first,
    // then the point tolerance is put back.
    const gdx__ApproxPointTolGuard point_tol(by_tolerance ? p.tolerance : 0.0);
    if (const int status = open_workspace(p))
        return status;
    // The guard is created only once the workspace is open. A failed opening has already removed
    // its own workspace, and a second pop would take the caller's.
    gdx__ApproxWorkspaceGuard workspace;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;

    gdx_SurfRange range = {0, 0, 0, 0};
    bool has_range = false;
    int status = 0;
    if (is_curve_entity(type)) {
        status = gdx__ApproxCurveEntity(flags, entity);
    } else {
        // Parameters are stored for surfaces only; on the curve branch the point type stays as it
        // was opened.
        if (p.uv_data)
            if (const int set = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
                return set;
        if (const int got = surface_range(entity, type, range))
            return got;
        has_range = true;
        // Opening copied the default mesh counts into the workspace, and the mesh setter changes
        // only the settings. Without this second copy a request for 5 by 7 lines would still be
        // drawn with the default counts, since the net code reads the workspace's own fields.
        ws->u_mesh_curves = ws->settings->u_mesh_curves;
        ws->v_mesh_curves = ws->settings->v_mesh_curves;
        status = gdx__ApproxSurfaceEntity(flags, entity);
    }
    // Not every nonzero status ends the work; one that does not count as a failure goes on to the
    // record and is not returned.
    if (gdx__ApproxStatusFails(status))
        return status;

    db_ptr origin = MDA_NULL_PTR;
    if (const int got = mda_GetOrigPtr(0, entity, &origin))
        return got;
    const gdx__ApproxResultSpec spec{flags, model, type, p.uv_data, has_range ? range : nullptr, origin, entity};
    void *record = nullptr;
    int record_type = -1;
    if (const int built = gdx__ApproxWorkspaceToRecord(spec, &record, &record_type))
        return built;
    // The record is complete, so the workspace can go. From here on ws points to freed memory and
    // must not be used.
    workspace.Pop();
    mda_SetOrigPtr(0, record, origin);

    // A composite curve's polylines in place of their mesh.
    if ((flags & GDX_LINAPPROX_MEMBERS) && type == GDX_COMP_CURVE && record_type == GDX_CURVE_MESH) {
        auto *mesh = static_cast<gdx_curve_mesh *>(record);
        const int n = mesh->num_surf_curves;
        // An empty mesh still gets a block of one slot, because malloc(0) may return null and
        // would look like a shortage of memory.
        auto **out = static_cast<void **>(std::malloc(static_cast<std::size_t>(n > 0 ? n : 1) * sizeof(void *)));
        if (!out) {
            gdx__FreeEntityRecordTree(0, record);
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        // Each slot carries a database handle widened to pointer size, not an address, so it must
        // never be dereferenced. The handles are copied out before the mesh that holds them is
        // freed.
        for (int i = 0; i < n; ++i)
            out[i] = reinterpret_cast<void *>(static_cast<uintptr_t>(mesh->curves[i]));
        mda_FreeMem(0, record); // the mesh alone: its polylines are the results
        *count = n;
        *results = out;
        return 0;
    }
    auto **out = static_cast<void **>(std::malloc(sizeof(void *)));
    if (!out) {
        gdx__FreeEntityRecordTree(0, record);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // The members flag implies storing, so a request that yields a single record returns a handle
    // too, the same kind of result as the member list above.
    if (flags & (GDX_LINAPPROX_STORE | GDX_LINAPPROX_MEMBERS)) {
        db_ptr handle = MDA_NULL_PTR;
        // If the record cannot be added it still belongs to this function, which frees the whole
        // tree and the result array.
        if (const int added = mda_AddEntity(MDA_ADD_BACKPTRS, record, &handle)) {
            std::free(out);
            gdx__FreeEntityRecordTree(0, record);
            return added;
        }
        out[0] = reinterpret_cast<void *>(static_cast<uintptr_t>(handle));
    } else {
        // Without either flag the slot holds the record's own address and the caller takes it
        // over.
        out[0] = record;
    }
    *count = 1;
    *results = out;
    return 0;
}

} // namespace

int gdx_LinearApprox(int flags, const gdx_LinearApproxParms *parms, db_ptr entity, int model, int *count,
                     void ***results)
{
    // The outputs are cleared before any test, so a refused request leaves a count of 0 and a null
    // array wherever the caller gave a place for them.
    if (count)
        *count = 0;
    if (results)
        *results = nullptr;
    if (!count || !results)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (gdx__IsGdxModel(model) != ZOX_TRUE)
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    gdx_LinearApproxParms p;
    if (parms)
        p = *parms;
    else
        gdx_LinearApproxDefaults(0, &p);
    if (const int status = check_parms(p))
        return status;

    const TF tf = mda_GetEntityTF(entity);
    // A null or untyped entity becomes -1, which matches no case below and ends as an invalid
    // entity type.
    const int type = (entity == MDA_NULL_PTR || tf == MDA_NO_TYPE) ? -1 : gdx_TypeCode(tf);
    switch (type) {
    // Faces, shells and solids have approximators of their own, which receive the parameters
    // already checked and with defaults filled in.
    case GDX_FACE:
        return gdx__ApproxFace(flags, &p, entity, 1, model, count, results);
    case GDX_SHELL:
        return gdx__ApproxShell(flags, &p, entity, model, count, results);
    case GDX_SOLID:
        return gdx__ApproxSolid(flags, &p, entity, model, count, results);
    default:
        break;
    }
    if (!is_curve_entity(type) && !is_surface_entity(type))
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    int status = approximate(flags, p, entity, type, model, count, results);
    if (status != 0) {
        *count = 0;
        *results = nullptr;
    }
    return status;
}
