// gcr.h - the entity creators' sub-module of GDX: its message codes and catalog, and its
// start.
#pragma once

#include <cstdint>
#include "mpm.h"

struct zox_MsgCatalog;

constexpr int32_t GCR_MODULE_ID = 21;

// GCR catalog (module 21). INVALID_PTR, NULL_MEMPTR, INVALID_ARG and the messages of the
// cone, cylinder, ellipse, hyperbola, parabola, plane, sphere, spline, torus,
// offset-curve, mesh, shell, face, loop and solid creators are defined but not issued.
constexpr mpm_MsgCode GCR_INVALID_MODEL = 0x150001;
constexpr mpm_MsgCode GCR_INVALID_PTR = 0x150002;
constexpr mpm_MsgCode GCR_NULL_MEMPTR = 0x150003;
constexpr mpm_MsgCode GCR_INVALID_ARG = 0x150004;
constexpr mpm_MsgCode GCR_ARC_RADIUS = 0x150005;
constexpr mpm_MsgCode GCR_ARC_START_ANGLE = 0x150006;
constexpr mpm_MsgCode GCR_ARC_END_ANGLE = 0x150007;
constexpr mpm_MsgCode GCR_ARC_ANGLE_DIFF = 0x150008;
constexpr mpm_MsgCode GCR_CBS_OPEN_CEC = 0x150009;
constexpr mpm_MsgCode GCR_COMP_CURVE_NUM_CURVES = 0x15000A;
constexpr mpm_MsgCode GCR_CONE_RADIUS = 0x15000B;
constexpr mpm_MsgCode GCR_CONE_SIDE_ANGLE = 0x15000C;
constexpr mpm_MsgCode GCR_CONE_U_REF_VECTOR = 0x15000D;
constexpr mpm_MsgCode GCR_CYLINDER_RADIUS = 0x15000E;
constexpr mpm_MsgCode GCR_CYLINDER_U_REF_VECTOR = 0x15000F;
constexpr mpm_MsgCode GCR_ELLIPSE_RADIUS_1 = 0x150010;
constexpr mpm_MsgCode GCR_ELLIPSE_RADIUS_2 = 0x150011;
constexpr mpm_MsgCode GCR_ELLIPSE_T0 = 0x150012;
constexpr mpm_MsgCode GCR_ELLIPSE_T1 = 0x150013;
constexpr mpm_MsgCode GCR_HYPER_SEMI_AXIS = 0x150014;
constexpr mpm_MsgCode GCR_HYPER_SEMI_IMAG_AXIS = 0x150015;
constexpr mpm_MsgCode GCR_HYPER_T0 = 0x150016;
constexpr mpm_MsgCode GCR_HYPER_T1 = 0x150017;
constexpr mpm_MsgCode GCR_NURB_CTRL_PNTS = 0x150018;
constexpr mpm_MsgCode GCR_NURB_DEGREE = 0x150019;
constexpr mpm_MsgCode GCR_NURB_U_CTRL_PNTS = 0x15001A;
constexpr mpm_MsgCode GCR_NURB_V_CTRL_PNTS = 0x15001B;
constexpr mpm_MsgCode GCR_NURB_U_DEGREE = 0x15001C;
constexpr mpm_MsgCode GCR_NURB_V_DEGREE = 0x15001D;
constexpr mpm_MsgCode GCR_NURB_WEIGHT_ZERO = 0x15001E;
constexpr mpm_MsgCode GCR_OFF_CURVE_BOUNDS = 0x15001F;
constexpr mpm_MsgCode GCR_OFF_CURVE_TAN_CONT = 0x150020;
constexpr mpm_MsgCode GCR_OFF_SURF_CONT = 0x150021;
constexpr mpm_MsgCode GCR_PARA_T1 = 0x150022;
constexpr mpm_MsgCode GCR_PLANE_U_REF_VECTOR = 0x150023;
constexpr mpm_MsgCode GCR_REV_SURF_END_ANGLE = 0x150024;
constexpr mpm_MsgCode GCR_REV_SURF_ANGLE_DIFF = 0x150025;
constexpr mpm_MsgCode GCR_SPHERE_RADIUS = 0x150026;
constexpr mpm_MsgCode GCR_SPHERE_U_REF_VECTOR = 0x150027;
constexpr mpm_MsgCode GCR_SPLINE_DEGREE = 0x150028;
constexpr mpm_MsgCode GCR_SPLINE_NUM_OF_SEGS = 0x150029;
constexpr mpm_MsgCode GCR_SPLINE_SURF_U_DEGREE = 0x15002A;
constexpr mpm_MsgCode GCR_SPLINE_SURF_V_DEGREE = 0x15002B;
constexpr mpm_MsgCode GCR_SPLINE_SURF_NUM_U_SEGS = 0x15002C;
constexpr mpm_MsgCode GCR_SPLINE_SURF_NUM_V_SEGS = 0x15002D;
constexpr mpm_MsgCode GCR_TORUS_MIN_RADIUS = 0x15002E;
constexpr mpm_MsgCode GCR_TORUS_MAJ_RADIUS = 0x15002F;
constexpr mpm_MsgCode GCR_TORUS_U_REF_VECTOR = 0x150030;
constexpr mpm_MsgCode GCR_TRIM_CURVE_PARM = 0x150031;
constexpr mpm_MsgCode GCR_TRIM_CURVE_OPEN_SENSE = 0x150032;
constexpr mpm_MsgCode GCR_TRIM_SURF_U_PARMS = 0x150033;
constexpr mpm_MsgCode GCR_TRIM_SURF_V_PARMS = 0x150034;
constexpr mpm_MsgCode GCR_TRIM_SURF_U_OPEN_SENSE = 0x150035;
constexpr mpm_MsgCode GCR_TRIM_SURF_V_OPEN_SENSE = 0x150036;
constexpr mpm_MsgCode GCR_POLY_NUM_OF_PNTS = 0x150037;
constexpr mpm_MsgCode GCR_EDGE_CURVE_NEED_PARMS = 0x150038;
constexpr mpm_MsgCode GCR_EDGE_CURVE_SURF_PTRS = 0x150039;
constexpr mpm_MsgCode GCR_EDGE_CURVE_MOD_PREF = 0x15003A;
constexpr mpm_MsgCode GCR_FACE_NUM_OF_LOOPS = 0x15003B;
constexpr mpm_MsgCode GCR_LOOP_NUM_OF_EDGES = 0x15003C;
constexpr mpm_MsgCode GCR_SHELL_NUM_OF_FACES = 0x15003D;
constexpr mpm_MsgCode GCR_SOLID_NUM_OF_SHELLS = 0x15003E;
constexpr mpm_MsgCode GCR_MODIFIED_KNOTS = 0x15003F;
constexpr mpm_MsgCode GCR_RECT_MESH_NUM_U_POINTS = 0x150040;
constexpr mpm_MsgCode GCR_RECT_MESH_NUM_V_POINTS = 0x150041;
constexpr mpm_MsgCode GCR_POLY_SHELL_NUM_POINTS = 0x150042;
constexpr mpm_MsgCode GCR_POLY_SHELL_NUM_POLYGONS = 0x150043;

extern const zox_MsgCatalog gcr_Catalog;

// Registers the GCR catalog; 0.
int gcr_Init(int flags);
