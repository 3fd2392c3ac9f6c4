// zolqa_private.h - the host folder's own declarations: the interface object behind CZolQa, the trim-curve descriptor, the checked layout of an input array, the SafeArray access, and the helpers of the interface and of the triangle output.
#pragma once

#include <cstdint>

#include "zolqa/zolqa.h"
#include "gdx.h"

// ---- the interface object ----

// The one object behind CZolQa. The host reaches it only through the slots of CZolQa.
class CZolQaImpl final : public CZolQa {
public:
    void release() override;
    int setHost(CZolQaHost *services) override;
    int init() override;
    void terminate() override;
    void setTolerance(double value) override;
    int tessellate(VARIANT *input, int reverse, zolqa_Triangle **list, int *count) override;

    // The trimming curve of one descriptor as a parameter-space NURB curve of the model;
    // data is the input array's first element (the descriptor holds element indices).
    // MDA_NULL_PTR on failure.
    db_ptr makeTrimCurve(const struct zolqa_TrimCurveDesc *desc, const double *data);
    // The curve-bounded surface of the surface and its loops (loop_counts[i] curves for
    // loop i, descriptors in array order), with the edge curves' model-space curves.
    // MDA_NULL_PTR on failure, with every entity made here deleted again.
    db_ptr makeTrimmedSurface(int num_loops, const int32_t *loop_counts, const struct zolqa_TrimCurveDesc *descs,
                              const double *data, db_ptr surface);

    CZolQaHost *host = nullptr;
    int32_t initialised = 0; // 1 between a started library and terminate
    int32_t model = -1;      // the model opened by init; -1 for none
    double tolerance = 0.01; // facet tolerance in the scaled model units
};

// The current interface object (null until the factory first succeeds).
extern CZolQaImpl *zolqa_Singleton;

// ---- input ----

// One trimming curve, 24 bytes in the host's block (count C, size 24): the curve's two
// int pairs, then the element indices (into the input array) of its first knot and of
// its first control point value.
struct zolqa_TrimCurveDesc {
    int32_t order;
    int32_t reserved; // copied from the curve's first pair, not interpreted
    int32_t dim;      // 2: (u, v); 3: (u, v, w)
    int32_t n;        // control points
    uint32_t knots;   // element index of the first knot
    uint32_t points;  // element index of the first point value
};
static_assert(sizeof(zolqa_TrimCurveDesc) == 24);

// Largest order of a curve or surface direction accepted from a host (degree 30).
constexpr int ZOLQA_MAX_ORDER = 31;

// What zolqa_CheckInputArray found in an array that it accepted. Element indices count
// 8-byte elements from the array's first.
struct zolqa_InputLayout {
    int32_t num_loops;  // L
    int32_t num_curves; // C
    int32_t dim;        // s: 4 rational, 3 not
    int32_t u_order, v_order;
    int32_t nu, nv;
    uint32_t u_knots;   // element index of the first u knot
    uint32_t v_knots;   // of the first v knot
    uint32_t net;       // of the control net's first value
    uint32_t elements;  // elements the layout covers (the array's count)
};

// The int pair of one element: first in bytes 0 to 3, second in bytes 4 to 7.
void zolqa_IntPair(const double *element, int32_t *first, int32_t *second);

// Checks an array of the given element count against the layout that its own counts
// give, before anything is read beyond what those counts cover: counts and orders
// positive and consistent, curve dimensions 2 or 3 and surface dimensions 3 or 4, every
// knot vector non-decreasing with a domain of positive length, every value finite, every
// weight a positive normal number, the array exactly as long as the layout. 0 and the
// layout, or ZOLQA_BAD_INPUT with a one-line reason written to why (size at least 160).
int zolqa_CheckInputArray(const double *data, uint32_t elements, zolqa_InputLayout *layout, char *why);

// The loop counts (2P ints, into a block of L + 1) and the C trim-curve descriptors of
// an array that zolqa_CheckInputArray accepted.
void zolqa_ReadTrimCurves(const double *data, const zolqa_InputLayout &in, int32_t *loop_counts,
                          zolqa_TrimCurveDesc *descs);
// The surface of an accepted array as a NURB surface of the model, x, y and z scaled by
// 1000 and the points made homogeneous (w x, w y, w z, w): 0 with *surface;
// ZOLQA_NO_MEMORY when a knot or net block cannot be had (those made are freed); the
// creator's status when it refuses the surface (it frees the blocks).
int zolqa_MakeSurface(const double *data, const zolqa_InputLayout &in, int model, db_ptr *surface);

// ---- platform: OLE Automation SafeArray access ----

constexpr int32_t ZOLQA_S_OK = 0;
constexpr int32_t ZOLQA_E_INVALIDARG = static_cast<int32_t>(0x80070057u);
// The array's data pointer in *data with the lock count raised: ZOLQA_S_OK, or
// ZOLQA_E_INVALIDARG (and *data null) for a null array or one without data.
int32_t SafeArrayAccessData(SAFEARRAY *array, void **data);
// Lowers the lock count raised by SafeArrayAccessData: ZOLQA_S_OK, or
// ZOLQA_E_INVALIDARG for a null array or one that is not locked.
int32_t SafeArrayUnaccessData(SAFEARRAY *array);

// ---- interface helpers ----

// Passes one trace line to the host services of the current object, when there are both.
void zolqa_HostPrint(const char *text);

// ---- output ----

// A new triangle from the host (allocate(1, 104)) put in front of *list, *count raised;
// only next is written. Null, with nothing changed, when there is no object or host or
// the host has no memory.
zolqa_Triangle *zolqa_NewTriangle(zolqa_Triangle **list, int *count);
// The unit normal of the triangle from its corners: normalised (B - A) x (C - B), each
// factor normalised first; the zero vector for a degenerate triangle.
void zolqa_TriangleNormal(zolqa_Triangle *triangle);
// The triangles of a polygon shell whose polygon index lists are closed (first index
// repeated): (i0, i1, i2), and for five entries also (i0, i2, i3); each with the second
// and third corners swapped when reverse is non-zero. Lists of another length give the
// triangle of their first three indices, lists of fewer than four entries none. Every
// index is checked against the point count before a triangle is asked for. 0 with
// *made triangles put in front of *list (and counted); ZOLQA_NO_FACETS for an index out
// of range (nothing added); ZOLQA_NO_MEMORY when the host refuses a triangle (those
// added before stay in the list and the count).
int zolqa_PolyShellTriangles(const gdx_poly_shell *shell, int reverse, zolqa_Triangle **list, int *count, int *made);

// The curve's point at the start of its range (at_start non-zero) or at its end: 0, or 1
// when the range query or the evaluation fails (point zero then).
int zolqa_CurveEndPoint(db_ptr curve, int at_start, double point[3]);
