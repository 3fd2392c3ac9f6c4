// gdx_xform_private.h - internals shared by the placement helpers and the entity copy
// and tree deletion.
#pragma once

#include "gdx.h"
#include "gdx_private.h"

// Entry (row, col) of a placement: col 0..2 the linear part, col 3 the translation.
inline double &gdx__M34(mth_Matrix34 &m, int row, int col) { return m.m[4 * row + col]; }
inline double gdx__M34(const mth_Matrix34 &m, int row, int col) { return m.m[4 * row + col]; }

// 1 for the types whose records reference other entities, the ones a tree deletion
// walks; 0 for the types that hold only their own data.
constexpr int gdx__HasRefFields(int code)
{
    switch (code) {
    case GDX_CONIC:
    case GDX_NURB_CURVE:
    case GDX_ARC:
    case GDX_SPLINE_CURVE:
    case GDX_POLYLINE:
    case GDX_NURB_SURF:
    case GDX_SPLINE_SURF:
    case GDX_PLANE:
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS:
    case GDX_RECT_MESH:
    case GDX_FACET_SHELL:
    case GDX_POLY_SHELL:
    case GDX_VERTEX:
        return 0;
    default:
        return 1;
    }
}

// Field callback of the tree deletion: at every reference of the walked record, the
// reference is dropped (a stored record's field becomes null and its back-reference
// goes) and the child is deleted with gdx_DeleteEntityTree when nothing else refers to
// it. Subentities are skipped. A failure is kept in *gdx__DeleteRefStatus (its message
// stays pending) and stops the walk.
int gdx__DeleteRefCallback(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc);
// The status slot of the deletion walk in progress; each walk sets its own and restores
// the one before it.
extern int *gdx__DeleteRefStatus;

// Walks the references of a record with gdx__DeleteRefCallback: 0, or the failure of a
// reference's deletion (or of the walk itself).
inline int gdx__WalkDeleteRefs(void *record)
{
    int status = 0;
    int *const outer = gdx__DeleteRefStatus;
    gdx__DeleteRefStatus = &status;
    const int walk = mda_TraverseEntity(0, record, gdx__DeleteRefCallback);
    gdx__DeleteRefStatus = outer;
    if (walk == 0)
        return 0;
    return status != 0 ? status : walk;
}

// ---- helpers of the reversal and transformation ----

// When other entities also reference the child in *field, gives the parent a private
// copy: the child is deep-copied into its model and stored, and the field moved onto the
// copy (mda_ModifyPtr). Nothing for a null child or an unnumbered parent. 0 or the code
// of the count, copy or move (a copy that cannot be attached is deleted).
int gdx__UnshareChild(db_ptr parent, db_ptr *field);

// The unit plane normal after the placement: |det R| R^-T normal, normalised (R itself
// for an orthonormal R); a normal that the map collapses is left unchanged. 0.
int gdx__TransformPlaneNormal(const mth_Matrix34 *m, double normal[3]);

// Per-type steps of gdx_TransformCurve and gdx_TransformSurface on a locked record:
// every coefficient triple of a spline curve (the constant term as a point, the others as
// directions; xy_planar recomputed); every control point of a NURB surface; every patch
// coefficient of a spline surface (the (0, 0) term as a point); the center and the two
// frame vectors of an analytic surface (checks of gdx_TransformSurface); and the
// generatrix, axis point and axis direction of a revolved surface (the direction negated
// when det R < 0, so that the rotation keeps its sense). 0 or the codes above.
int gdx__TransformSplineCurve(int flags, gdx_spline_curve *rec, const mth_Matrix34 *m);
int gdx__TransformNurbSurfCtrlPts(int flags, gdx_nurb_surf *rec, const mth_Matrix34 *m);
int gdx__TransformSplineSurfCoefs(int flags, gdx_spline_surf *rec, const mth_Matrix34 *m);
int gdx__TransformPointDirs(int flags, int type, double point[3], double dir1[3], double dir2[3],
                            const mth_Matrix34 *m);
int gdx__TransformCurveAxis(int flags, int type, double point[3], double vec[3], db_ptr *curve, db_ptr owner,
                            const mth_Matrix34 *m);
