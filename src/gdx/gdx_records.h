// gdx_records.h - the entity records of the "gdx" data definition: the 33 entity types,
// their type codes, the element structs of their struct arrays, the form codes kept in
// their form bytes, and the definition itself.
//
// The records and the definition are generated from one list: GDX_TYPES names every
// type, and GDX_FIELDS_<type> lists its fields in record order (GDX_ELEM_<struct> the
// members of a struct-array element). The C++ structs below are expanded from these
// lists, and so are the definition's field descriptors (gdx_Definition.cpp), whose
// record sizes and field offsets come from sizeof and offsetof on these structs.
//
// Field kinds of the lists (K is the expansion's prefix):
//   K##_CHAR(name)                         char: a flag (1 true, 0 false) or a small code
//   K##_DOUBLE(name)                       double
//   K##_COUNT(name)                        int32_t count, named by other fields' dimensions
//   K##_LET(name, operand, op, constant)   int32_t computed as operand op constant
//                                          (op DDF_OP_ADD or DDF_OP_MUL) whenever the
//                                          record is walked through the definition
//   K##_FIXED(name, n)                     double name[n], inline
//   K##_REF(name, target, flags)           db_ptr to an entity of the target (an entity
//                                          type, or p_curves / p_surfs); flags
//                                          DDF_REFNONE when it may be MDA_NULL_PTR
//   K##_REFS(name, target, dims)           db_ptr *: member block of handles
//   K##_MEMBER(ctype, ftype, name, flags, dims)
//                                          ctype name: pointer to a member block chained to
//                                          the record; ftype the definition's element type;
//                                          flags DDF_PTRFIXED (plain block, elements in
//                                          row order), DDF_VARIABLE (array block with
//                                          row-pointer tables) or DDF_PTRFIXED | DDF_UNSIZED
//                                          (its length is that of the block)
//   K##_STRUCTS(elem, ctype, name, flags, dims)
//                                          ctype name: member block of elem structs
// Dimensions, outermost first: GDX_N(count) a count's value, GDX_NPLUS(count, k) and
// GDX_NTIMES(count, k), GDX_K(k) a constant. Member counts name the member ("polys.n"
// style names in the definition; plain member names in the lists).
#pragma once

#include <cstdint>
#include <type_traits>

#include "mda.h"
#include "mth.h"

// ---- entity types: code, record type, code constant, title ----

#define GDX_TYPES(T)                                                                    \
    T(0, gdx_conic, GDX_CONIC, "Parametric Conic Arc")                                  \
    T(1, gdx_nurb_curve, GDX_NURB_CURVE, "General Rational B-Spline Curve")             \
    T(2, gdx_arc, GDX_ARC, "Parametric Circular Arc")                                   \
    T(3, gdx_spline_curve, GDX_SPLINE_CURVE, "Parametric Spline Curve")                 \
    T(4, gdx_polyline, GDX_POLYLINE, "Polyline Curve")                                  \
    T(5, gdx_comp_curve, GDX_COMP_CURVE, "Composite Curve")                             \
    T(6, gdx_offset_curve, GDX_OFFSET_CURVE, "Offset Curve")                            \
    T(7, gdx_trim_curve, GDX_TRIM_CURVE, "Trim Curve")                                  \
    T(10, gdx_nurb_surf, GDX_NURB_SURF, "General Rational B-Spline Surface")            \
    T(11, gdx_spline_surf, GDX_SPLINE_SURF, "Parametric Spline Surface")                \
    T(12, gdx_ruled_surf, GDX_RULED_SURF, "Ruled Surface")                              \
    T(13, gdx_rev_surf, GDX_REV_SURF, "Revolved Surface")                               \
    T(14, gdx_ext_surf, GDX_EXT_SURF, "Extruded Surface")                               \
    T(15, gdx_plane, GDX_PLANE, "Plane Surface")                                        \
    T(16, gdx_cylinder, GDX_CYLINDER, "Cylindrical Surface")                            \
    T(17, gdx_cone, GDX_CONE, "Conical Surface")                                        \
    T(18, gdx_sphere, GDX_SPHERE, "Spherical Surface")                                  \
    T(19, gdx_torus, GDX_TORUS, "Toroidal Surface")                                     \
    T(20, gdx_offset_surf, GDX_OFFSET_SURF, "Offset Surface")                           \
    T(21, gdx_rect_trim_surf, GDX_RECT_TRIM_SURF, "Rectangular Trimmed Surface")        \
    T(30, gdx_curve_mesh, GDX_CURVE_MESH, "Curve Mesh Surface")                         \
    T(31, gdx_rect_mesh, GDX_RECT_MESH, "Rectangular Surface Point Mesh")               \
    T(32, gdx_facet_shell, GDX_FACET_SHELL, "Facet Shell Surface")                      \
    T(33, gdx_poly_shell, GDX_POLY_SHELL, "Polygon Shell Surface")                      \
    T(40, gdx_vertex, GDX_VERTEX, "Vertex")                                             \
    T(41, gdx_edge, GDX_EDGE, "Edge")                                                   \
    T(42, gdx_edge_curve, GDX_EDGE_CURVE, "Edge Curve")                                 \
    T(43, gdx_comp_edge_curve, GDX_COMP_EDGE_CURVE, "Composite Edge Curve")             \
    T(44, gdx_loop, GDX_LOOP, "Loop")                                                   \
    T(45, gdx_curve_bounded_surf, GDX_CURVE_BOUNDED_SURF, "Curve Bounded Surface")      \
    T(46, gdx_face, GDX_FACE, "Face")                                                   \
    T(47, gdx_shell, GDX_SHELL, "Shell")                                                \
    T(48, gdx_solid, GDX_SOLID, "Solid")

// ---- curves ----

// crvtyp: gdx_ConicForm; coeffs: the form's coefficients, the fifth the z of the conic's
// plane; matrix: placement block, or null for identity.
#define GDX_FIELDS_gdx_conic(K)                                                         \
    K##_CHAR(crvtyp)                                                                    \
    K##_FIXED(coeffs, 5)                                                                \
    K##_DOUBLE(t0)                                                                      \
    K##_DOUBLE(t1)                                                                      \
    K##_DOUBLE(angle)                                                                   \
    K##_MEMBER(mth_Matrix34 *, DDF_T_DOUBLE, matrix, DDF_PTRFIXED | DDF_UNSIZED, (GDX_K(0)))

// type: gdx_NurbCurveForm; knots: num_of_knots = num_of_ctrl_pts + order values;
// ctrl_pts: homogeneous (w x, w y, w z, w); bounds: the active range.
#define GDX_FIELDS_gdx_nurb_curve(K)                                                    \
    K##_CHAR(type)                                                                      \
    K##_COUNT(degree)                                                                   \
    K##_LET(order, degree, DDF_OP_ADD, 1)                                               \
    K##_COUNT(num_of_knots)                                                             \
    K##_COUNT(num_of_ctrl_pts)                                                          \
    K##_CHAR(planar)                                                                    \
    K##_CHAR(xy_planar)                                                                 \
    K##_CHAR(closed)                                                                    \
    K##_CHAR(rational)                                                                  \
    K##_CHAR(periodic)                                                                  \
    K##_MEMBER(double *, DDF_T_DOUBLE, knots, DDF_PTRFIXED, (GDX_N(num_of_knots)))      \
    K##_MEMBER(double *, DDF_T_DOUBLE, ctrl_pts, DDF_PTRFIXED, (GDX_NTIMES(num_of_ctrl_pts, 4))) \
    K##_FIXED(bounds, 2)                                                                \
    K##_FIXED(plane_normal, 3)

#define GDX_FIELDS_gdx_arc(K)                                                           \
    K##_FIXED(center, 2)                                                                \
    K##_DOUBLE(z_depth)                                                                 \
    K##_DOUBLE(radius)                                                                  \
    K##_DOUBLE(start_angle)                                                             \
    K##_DOUBLE(end_angle)                                                               \
    K##_MEMBER(mth_Matrix34 *, DDF_T_DOUBLE, matrix, DDF_PTRFIXED | DDF_UNSIZED, (GDX_K(0)))

// t: nsegs + 1 break parameters; xyz_coefs[s]: the order x, then y, then z power-basis
// coefficients of segment s, constant term first.
#define GDX_FIELDS_gdx_spline_curve(K)                                                  \
    K##_CHAR(type)                                                                      \
    K##_CHAR(xy_planar)                                                                 \
    K##_COUNT(degree)                                                                   \
    K##_COUNT(nsegs)                                                                    \
    K##_LET(order, degree, DDF_OP_ADD, 1)                                               \
    K##_MEMBER(double *, DDF_T_DOUBLE, t, DDF_PTRFIXED, (GDX_NPLUS(nsegs, 1)))          \
    K##_MEMBER(double **, DDF_T_DOUBLE, xyz_coefs, DDF_VARIABLE, (GDX_N(nsegs), GDX_NTIMES(order, 3)))

#define GDX_FIELDS_gdx_polyline(K)                                                      \
    K##_CHAR(planar)                                                                    \
    K##_CHAR(xy_planar)                                                                 \
    K##_CHAR(closed)                                                                    \
    K##_COUNT(num_of_pnts)                                                              \
    K##_MEMBER(double (*)[3], DDF_T_DOUBLE, points, DDF_PTRFIXED, (GDX_N(num_of_pnts), GDX_K(3))) \
    K##_FIXED(plane_normal, 3)

// sense (1 own direction, 0 reversed), trans_code and parm_range are optional blocks.
#define GDX_FIELDS_gdx_comp_curve(K)                                                    \
    K##_CHAR(continuity)                                                                \
    K##_CHAR(planar)                                                                    \
    K##_CHAR(xy_planar)                                                                 \
    K##_CHAR(closed)                                                                    \
    K##_COUNT(num_of_curves)                                                            \
    K##_REFS(curves, p_curves, (GDX_N(num_of_curves)))                                  \
    K##_MEMBER(char *, DDF_T_CHAR, sense, DDF_PTRFIXED, (GDX_N(num_of_curves)))         \
    K##_MEMBER(int32_t *, DDF_T_INT, trans_code, DDF_PTRFIXED, (GDX_N(num_of_curves)))  \
    K##_MEMBER(double *, DDF_T_DOUBLE, parm_range, DDF_PTRFIXED, (GDX_N(num_of_curves))) \
    K##_FIXED(plane_normal, 3)

#define GDX_FIELDS_gdx_offset_curve(K)                                                  \
    K##_FIXED(plane_normal, 3)                                                          \
    K##_DOUBLE(off_distance)                                                            \
    K##_DOUBLE(t0)                                                                      \
    K##_DOUBLE(t1)                                                                      \
    K##_REF(curve, p_curves, 0)

// sense 1: from t0 to t1 along the base; 0: the other way.
#define GDX_FIELDS_gdx_trim_curve(K)                                                    \
    K##_CHAR(sense)                                                                     \
    K##_DOUBLE(t0)                                                                      \
    K##_DOUBLE(t1)                                                                      \
    K##_REF(curve, p_curves, 0)

// ---- surfaces ----

// type: gdx_NurbSurfForm; ctrl_pts[j]: the num_of_u_ctrl_pts homogeneous points of v
// index j, point i at doubles 4i..4i+3.
#define GDX_FIELDS_gdx_nurb_surf(K)                                                     \
    K##_CHAR(type)                                                                      \
    K##_COUNT(u_degree)                                                                 \
    K##_COUNT(v_degree)                                                                 \
    K##_COUNT(num_of_u_knots)                                                           \
    K##_COUNT(num_of_v_knots)                                                           \
    K##_COUNT(num_of_u_ctrl_pts)                                                        \
    K##_COUNT(num_of_v_ctrl_pts)                                                        \
    K##_CHAR(u_closed)                                                                  \
    K##_CHAR(v_closed)                                                                  \
    K##_CHAR(rational)                                                                  \
    K##_CHAR(u_periodic)                                                                \
    K##_CHAR(v_periodic)                                                                \
    K##_MEMBER(double *, DDF_T_DOUBLE, u_knots, DDF_PTRFIXED, (GDX_N(num_of_u_knots)))  \
    K##_MEMBER(double *, DDF_T_DOUBLE, v_knots, DDF_PTRFIXED, (GDX_N(num_of_v_knots)))  \
    K##_LET(u_coords, num_of_u_ctrl_pts, DDF_OP_MUL, 4)                                 \
    K##_MEMBER(double **, DDF_T_DOUBLE, ctrl_pts, DDF_VARIABLE, (GDX_N(num_of_v_ctrl_pts), GDX_N(u_coords))) \
    K##_LET(u_order, u_degree, DDF_OP_ADD, 1)                                           \
    K##_LET(v_order, v_degree, DDF_OP_ADD, 1)                                           \
    K##_FIXED(u_bounds, 2)                                                              \
    K##_FIXED(v_bounds, 2)

// poly_surf[i][j]: the patch of u segment i and v segment j.
#define GDX_FIELDS_gdx_spline_surf(K)                                                   \
    K##_CHAR(type)                                                                      \
    K##_COUNT(u_degree)                                                                 \
    K##_COUNT(v_degree)                                                                 \
    K##_COUNT(nusegs)                                                                   \
    K##_COUNT(nvsegs)                                                                   \
    K##_MEMBER(double *, DDF_T_DOUBLE, ubrkpt, DDF_PTRFIXED, (GDX_NPLUS(nusegs, 1)))    \
    K##_MEMBER(double *, DDF_T_DOUBLE, vbrkpt, DDF_PTRFIXED, (GDX_NPLUS(nvsegs, 1)))    \
    K##_LET(u_order, u_degree, DDF_OP_ADD, 1)                                           \
    K##_LET(v_order, v_degree, DDF_OP_ADD, 1)                                           \
    K##_STRUCTS(gdx_poly_surf, gdx_poly_surf **, poly_surf, DDF_VARIABLE, (GDX_N(nusegs), GDX_N(nvsegs)))

#define GDX_FIELDS_gdx_ruled_surf(K)                                                    \
    K##_CHAR(end_flag)                                                                  \
    K##_REF(first_curve, p_curves, 0)                                                   \
    K##_REF(second_curve, p_curves, 0)

#define GDX_FIELDS_gdx_rev_surf(K)                                                      \
    K##_FIXED(revolve_pnt, 3)                                                           \
    K##_FIXED(revolve_vec, 3)                                                           \
    K##_DOUBLE(start_angle)                                                             \
    K##_DOUBLE(end_angle)                                                               \
    K##_REF(gen_curve, p_curves, 0)

// v_parm: the extrusion length; negative means unbounded.
#define GDX_FIELDS_gdx_ext_surf(K)                                                      \
    K##_FIXED(extrude_vec, 3)                                                           \
    K##_REF(gen_curve, p_curves, 0)                                                     \
    K##_DOUBLE(v_parm)

// Extents and heights: negative means unbounded.
#define GDX_FIELDS_gdx_plane(K)                                                         \
    K##_FIXED(center, 3)                                                                \
    K##_FIXED(axis_vec, 3)                                                              \
    K##_FIXED(ref_vec, 3)                                                               \
    K##_DOUBLE(u_parm)                                                                  \
    K##_DOUBLE(v_parm)

#define GDX_FIELDS_gdx_cylinder(K)                                                      \
    K##_FIXED(center, 3)                                                                \
    K##_FIXED(axis_vec, 3)                                                              \
    K##_FIXED(ref_vec, 3)                                                               \
    K##_DOUBLE(radius)                                                                  \
    K##_DOUBLE(top_parm)

#define GDX_FIELDS_gdx_cone(K)                                                          \
    K##_FIXED(center, 3)                                                                \
    K##_FIXED(axis_vec, 3)                                                              \
    K##_FIXED(ref_vec, 3)                                                               \
    K##_DOUBLE(radius)                                                                  \
    K##_DOUBLE(angle)                                                                   \
    K##_DOUBLE(top_parm)

#define GDX_FIELDS_gdx_sphere(K)                                                        \
    K##_FIXED(center, 3)                                                                \
    K##_FIXED(axis_vec, 3)                                                              \
    K##_FIXED(ref_vec, 3)                                                               \
    K##_DOUBLE(radius)

#define GDX_FIELDS_gdx_torus(K)                                                         \
    K##_FIXED(center, 3)                                                                \
    K##_FIXED(axis_vec, 3)                                                              \
    K##_FIXED(ref_vec, 3)                                                               \
    K##_DOUBLE(maj_radius)                                                              \
    K##_DOUBLE(min_radius)

#define GDX_FIELDS_gdx_offset_surf(K)                                                   \
    K##_DOUBLE(off_distance)                                                            \
    K##_REF(surface, p_surfs, 0)

#define GDX_FIELDS_gdx_rect_trim_surf(K)                                                \
    K##_CHAR(u_sense)                                                                   \
    K##_CHAR(v_sense)                                                                   \
    K##_DOUBLE(u0)                                                                      \
    K##_DOUBLE(u1)                                                                      \
    K##_DOUBLE(v0)                                                                      \
    K##_DOUBLE(v1)                                                                      \
    K##_REF(surface, p_surfs, 0)

// ---- meshes and shells ----

#define GDX_FIELDS_gdx_curve_mesh(K)                                                    \
    K##_COUNT(num_surf_curves)                                                          \
    K##_REFS(curves, p_curves, (GDX_N(num_surf_curves)))                                \
    K##_REFS(parm_curves, p_curves, (GDX_N(num_surf_curves)))

#define GDX_FIELDS_gdx_rect_mesh(K)                                                     \
    K##_COUNT(num_u_points)                                                             \
    K##_COUNT(num_v_points)                                                             \
    K##_MEMBER(double ***, DDF_T_DOUBLE, mesh_points, DDF_VARIABLE, (GDX_N(num_u_points), GDX_N(num_v_points), GDX_K(3))) \
    K##_MEMBER(double ***, DDF_T_DOUBLE, mesh_parms, DDF_VARIABLE, (GDX_N(num_u_points), GDX_N(num_v_points), GDX_K(2)))

#define GDX_FIELDS_gdx_facet_shell(K)                                                   \
    K##_COUNT(num_facet_points)                                                         \
    K##_MEMBER(double (*)[3], DDF_T_DOUBLE, facet_points, DDF_PTRFIXED, (GDX_N(num_facet_points), GDX_K(3))) \
    K##_MEMBER(double (*)[2], DDF_T_DOUBLE, facet_parms, DDF_PTRFIXED, (GDX_N(num_facet_points), GDX_K(2))) \
    K##_COUNT(num_facet_segs)                                                           \
    K##_STRUCTS(gdx_facet_seg, gdx_facet_seg *, facet_seg, DDF_PTRFIXED, (GDX_N(num_facet_segs)))

#define GDX_FIELDS_gdx_poly_shell(K)                                                    \
    K##_COUNT(num_points)                                                               \
    K##_MEMBER(double (*)[3], DDF_T_DOUBLE, points, DDF_PTRFIXED, (GDX_N(num_points), GDX_K(3))) \
    K##_MEMBER(double (*)[2], DDF_T_DOUBLE, parms, DDF_PTRFIXED, (GDX_N(num_points), GDX_K(2))) \
    K##_COUNT(num_polygons)                                                             \
    K##_STRUCTS(gdx_polygon, gdx_polygon *, polygons, DDF_PTRFIXED, (GDX_N(num_polygons)))

// ---- topology ----

#define GDX_FIELDS_gdx_vertex(K) K##_FIXED(xyz_loc, 3)

// sense: the direction of the edge along its edge curve.
#define GDX_FIELDS_gdx_edge(K)                                                          \
    K##_REF(start_vertex, gdx_vertex, 0)                                                \
    K##_REF(end_vertex, gdx_vertex, 0)                                                  \
    K##_REF(edge_curve, gdx_edge_curve, 0)                                              \
    K##_CHAR(sense)

// mod_curve: the model-space curve, or null; faces: one entry per surface use (a seam
// edge has two entries on one surface); mod_pref_flag: ZOX_TRUE when the model-space
// curve is the preferred geometry; approx_curv: kept approximation, null at creation.
#define GDX_FIELDS_gdx_edge_curve(K)                                                    \
    K##_REF(mod_curve, p_curves, DDF_REFNONE)                                           \
    K##_COUNT(num_faces)                                                                \
    K##_STRUCTS(gdx_edge_curve_face, gdx_edge_curve_face *, faces, DDF_PTRFIXED, (GDX_N(num_faces))) \
    K##_CHAR(mod_pref_flag)                                                             \
    K##_REF(approx_curv, gdx_polyline, 0)

#define GDX_FIELDS_gdx_comp_edge_curve(K)                                               \
    K##_COUNT(num_of_edge_curves)                                                       \
    K##_CHAR(closed)                                                                    \
    K##_STRUCTS(gdx_surf_curve, gdx_surf_curve *, surf_curves, DDF_PTRFIXED, (GDX_N(num_of_edge_curves)))

#define GDX_FIELDS_gdx_loop(K)                                                          \
    K##_COUNT(num_of_edges)                                                             \
    K##_STRUCTS(gdx_loop_edge, gdx_loop_edge *, edges, DDF_PTRFIXED, (GDX_N(num_of_edges)))

// open_surf: the base surface is closed in neither direction; implicit_outer: the outer
// boundary is the base's parameter rectangle and is not stored.
#define GDX_FIELDS_gdx_curve_bounded_surf(K)                                            \
    K##_REF(surf, p_surfs, 0)                                                           \
    K##_CHAR(open_surf)                                                                 \
    K##_CHAR(implicit_outer)                                                            \
    K##_CHAR(first_is_outer)                                                            \
    K##_COUNT(num_of_bounds)                                                            \
    K##_REFS(comp_edge_curve, gdx_comp_edge_curve, (GDX_N(num_of_bounds)))

#define GDX_FIELDS_gdx_face(K)                                                          \
    K##_CHAR(surf_sense)                                                                \
    K##_REF(surf, p_surfs, 0)                                                           \
    K##_CHAR(first_is_outer)                                                            \
    K##_COUNT(num_of_loops)                                                             \
    K##_STRUCTS(gdx_face_loop, gdx_face_loop *, loops, DDF_PTRFIXED, (GDX_N(num_of_loops)))

#define GDX_FIELDS_gdx_shell(K)                                                         \
    K##_COUNT(num_of_faces)                                                             \
    K##_STRUCTS(gdx_shell_face, gdx_shell_face *, faces, DDF_PTRFIXED, (GDX_N(num_of_faces)))

#define GDX_FIELDS_gdx_solid(K)                                                         \
    K##_CHAR(first_is_outer)                                                            \
    K##_COUNT(num_of_shells)                                                            \
    K##_STRUCTS(gdx_solid_shell, gdx_solid_shell *, shells, DDF_PTRFIXED, (GDX_N(num_of_shells)))

// ---- elements of the struct arrays: (K, E, P) with E the element struct and P the
// name of the struct field that holds them ----

#define GDX_ELEMENTS(X)                                                                 \
    X(gdx_poly_surf) X(gdx_facet_seg) X(gdx_polygon) X(gdx_edge_curve_face) X(gdx_surf_curve) \
    X(gdx_loop_edge) X(gdx_face_loop) X(gdx_shell_face) X(gdx_solid_shell)

// One patch of a spline surface: patches[j][i] the coefficient triple of s^i t^j, [0][0]
// the constant term.
#define GDX_ELEM_gdx_poly_surf(K, E, P)                                                 \
    K##_MEMBER(E, P, double ***, DDF_T_DOUBLE, patches, DDF_VARIABLE, (GDX_N(v_order), GDX_N(u_order), GDX_K(3)))
// One segment of a facet shell: pairs of point indices.
#define GDX_ELEM_gdx_facet_seg(K, E, P)                                                 \
    K##_COUNT(E, P, num_facet_edges)                                                    \
    K##_MEMBER(E, P, int32_t (*)[2], DDF_T_LONG, facet_edge_points, DDF_PTRFIXED, (GDX_N(num_facet_edges), GDX_K(2)))
// One polygon of a polygon shell: point indices.
#define GDX_ELEM_gdx_polygon(K, E, P)                                                   \
    K##_COUNT(E, P, num_polygon_pnts)                                                   \
    K##_MEMBER(E, P, int32_t *, DDF_T_LONG, polygon_pnts, DDF_PTRFIXED, (GDX_N(num_polygon_pnts)))
// One surface use of an edge curve: the surface and the parameter-space curve on it (or null).
#define GDX_ELEM_gdx_edge_curve_face(K, E, P)                                           \
    K##_REF(E, P, surf, p_surfs, 0)                                                     \
    K##_REF(E, P, parm, p_curves, DDF_REFNONE)
// One member of a composite edge curve; sense 0: the member is used reversed.
#define GDX_ELEM_gdx_surf_curve(K, E, P)                                                \
    K##_CHAR(E, P, sense)                                                               \
    K##_REF(E, P, edge_curve, gdx_edge_curve, 0)
#define GDX_ELEM_gdx_loop_edge(K, E, P)                                                 \
    K##_CHAR(E, P, sense)                                                               \
    K##_REF(E, P, edge, gdx_edge, 0)
#define GDX_ELEM_gdx_face_loop(K, E, P)                                                 \
    K##_CHAR(E, P, sense)                                                               \
    K##_REF(E, P, loop, gdx_loop, 0)
#define GDX_ELEM_gdx_shell_face(K, E, P)                                                \
    K##_CHAR(E, P, sense)                                                               \
    K##_REF(E, P, face, gdx_face, 0)
#define GDX_ELEM_gdx_solid_shell(K, E, P)                                               \
    K##_CHAR(E, P, sense)                                                               \
    K##_REF(E, P, shell, gdx_shell, 0)

// ---- the C++ records ----

#define GDX__DECL_CHAR(name) char name;
#define GDX__DECL_DOUBLE(name) double name;
#define GDX__DECL_COUNT(name) int32_t name;
#define GDX__DECL_LET(name, operand, op, constant) int32_t name;
#define GDX__DECL_FIXED(name, n) double name[n];
#define GDX__DECL_REF(name, target, flags) db_ptr name;
#define GDX__DECL_REFS(name, target, dims) db_ptr *name;
#define GDX__DECL_MEMBER(ctype, ftype, name, flags, dims) std::type_identity_t<ctype> name;
#define GDX__DECL_STRUCTS(elem, ctype, name, flags, dims) std::type_identity_t<ctype> name;
#define GDX__DECLM_CHAR(E, P, name) char name;
#define GDX__DECLM_COUNT(E, P, name) int32_t name;
#define GDX__DECLM_REF(E, P, name, target, flags) db_ptr name;
#define GDX__DECLM_MEMBER(E, P, ctype, ftype, name, flags, dims) std::type_identity_t<ctype> name;

#define GDX__DECL_ELEMENT(elem) \
    struct elem {               \
        GDX_ELEM_##elem(GDX__DECLM, elem, _)  \
    };
GDX_ELEMENTS(GDX__DECL_ELEMENT)
#undef GDX__DECL_ELEMENT

#define GDX__DECL_RECORD(code, type, CODE, title) \
    struct type {                                 \
        mda_EntityHeader header;                  \
        GDX_FIELDS_##type(GDX__DECL)              \
    };
GDX_TYPES(GDX__DECL_RECORD)
#undef GDX__DECL_RECORD

// ---- type codes and type forms ----

#define GDX__CODE_CONSTANT(code, type, CODE, title) constexpr int CODE = code;
GDX_TYPES(GDX__CODE_CONSTANT)
#undef GDX__CODE_CONSTANT

constexpr int GDX_NUM_TYPES = 33;

// The type form the creators give a record of the type code (form 0), and the type
// code of a type form.
constexpr TF gdx_MakeTF(int code) { return mda_MakeTF(code, 0); }
constexpr int gdx_TypeCode(TF tf) { return mda_TFType(tf); }
// The type code of a record, read from its entity header.
inline int gdx_RecordType(const void *record) { return mda_TFType(static_cast<const mda_EntityHeader *>(record)->tf); }

// The pointer-target sets of reference fields, in the order the definition lists them.
#define GDX_P_CURVES(S)                                                                 \
    S(GDX_CONIC) S(GDX_NURB_CURVE) S(GDX_ARC) S(GDX_SPLINE_CURVE) S(GDX_POLYLINE)       \
    S(GDX_COMP_CURVE) S(GDX_OFFSET_CURVE) S(GDX_TRIM_CURVE)
#define GDX_P_SURFS(S)                                                                  \
    S(GDX_NURB_SURF) S(GDX_SPLINE_SURF) S(GDX_RULED_SURF) S(GDX_REV_SURF) S(GDX_EXT_SURF) \
    S(GDX_PLANE) S(GDX_CYLINDER) S(GDX_CONE) S(GDX_SPHERE) S(GDX_TORUS) S(GDX_OFFSET_SURF) \
    S(GDX_RECT_TRIM_SURF)
#define GDX__LIST_ITEM(code) code,
inline constexpr int gdx_CurveTypes[] = {GDX_P_CURVES(GDX__LIST_ITEM)};
inline constexpr int gdx_SurfTypes[] = {GDX_P_SURFS(GDX__LIST_ITEM)};
#undef GDX__LIST_ITEM

// 1 for the 8 curve types (p_curves), 0 otherwise.
constexpr int gdx_IsCurveType(int code)
{
    for (int c : gdx_CurveTypes)
        if (c == code)
            return 1;
    return 0;
}
// 1 for the 12 surface types (p_surfs), 0 otherwise.
constexpr int gdx_IsSurfaceType(int code)
{
    for (int c : gdx_SurfTypes)
        if (c == code)
            return 1;
    return 0;
}

// ---- form codes ----

// crvtyp of a gdx_conic.
enum gdx_ConicForm : int {
    GDX_CONIC_POLYNOMIAL = 0, // power basis
    GDX_CONIC_PARABOLA = 1,
    GDX_CONIC_ELLIPSE = 2,
    GDX_CONIC_HYPERBOLA = 3,
};

// type of a gdx_nurb_curve.
enum gdx_NurbCurveForm : int {
    GDX_NURB_GENERAL = 0,
    GDX_NURB_LINE = 1,
    GDX_NURB_CIRCULAR_ARC = 2,
    GDX_NURB_ELLIPTIC_ARC = 3,
    GDX_NURB_PARABOLIC_ARC = 4,
    GDX_NURB_HYPERBOLIC_ARC = 5,
    GDX_NURB_JOINED = 6,
    GDX_NURB_PLANAR_OFFSET = 7,
    GDX_NURB_POINT = 8,
};

// type of a gdx_nurb_surf (a signed byte). 11 and 12 are accepted by the creator and
// carry no meaning.
enum gdx_NurbSurfForm : int {
    GDX_NSURF_GENERAL = 0,
    GDX_NSURF_PLANE = 1,
    GDX_NSURF_CYLINDER = 2,
    GDX_NSURF_CONE = 3,
    GDX_NSURF_SPHERE = 4,
    GDX_NSURF_TORUS = 5,
    GDX_NSURF_REVOLVED = 6,
    GDX_NSURF_EXTRUDED = 7,
    GDX_NSURF_RULED = 8,
    GDX_NSURF_SPLINE_DATA = 9,
    GDX_NSURF_AS_GENERAL = 10,
};

// ---- the definition ----

struct DDF;

// The compiled-in data definition "gdx" (version 3, release 0).
const DDF *gdx_Definition();
