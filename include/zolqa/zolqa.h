// zolqa.h - the host interface of libzolqa.so: the factory, the interface object and the host services, the triangle list handed back, the SafeArray that carries one trimmed surface in, and the exported 3-vector helpers.
//
// A host loads the library (dlopen), looks up get_zolqa_interface (dlsym, type
// zolqa_GetInterfaceFn), asks for interface version 1 and then drives the object:
//
//     setHost(&services); init(); setTolerance(tol); tessellate(...) ...; terminate(); release();
//
// The object is one per process and not re-entrant: call it from one thread at a time.
// Every block that the library hands back (the triangles) comes from the host's own
// CZolQaHost::allocate and belongs to the host; the library never frees host memory.
#pragma once

#include <cstddef>
#include <cstdint>

#define ZOLQA_EXPORT __attribute__((visibility("default")))

// ---- OLE Automation SafeArray and VARIANT, in their documented memory layout ----

// One dimension's bounds.
struct SAFEARRAYBOUND {
    uint32_t cElements; // number of elements
    int32_t lLbound;    // index of the first element (not used by the library)
};

// A one-dimensional array of 8-byte elements (doubles, or pairs of 32-bit ints).
// The library reads cDims (must be 1), cbElements (must be 8), pvData and cElements of
// rgsabound[0] (exactly the number of elements that the array's counts describe);
// cLocks is raised while the library reads the data and lowered again before it returns.
struct SAFEARRAY {
    uint16_t cDims;      // 1
    uint16_t fFeatures;  // not read
    uint32_t cbElements; // element width in bytes: 8
    uint32_t cLocks;     // lock count
    void *pvData;        // the elements
    SAFEARRAYBOUND rgsabound[1];
};

constexpr uint16_t VT_R8 = 5;         // double
constexpr uint16_t VT_ARRAY = 0x2000; // a SAFEARRAY of the base type

// The argument of CZolQa::tessellate: vt is VT_ARRAY | VT_R8 and parray the array.
struct VARIANT {
    uint16_t vt;
    uint16_t wReserved1;
    uint16_t wReserved2;
    uint16_t wReserved3;
    union {
        int64_t llVal;
        double dblVal;
        SAFEARRAY *parray;
        void *byref;
        struct {
            void *pvRecord;
            void *pRecInfo;
        } brecVal;
    };
};

static_assert(sizeof(SAFEARRAYBOUND) == 8);
static_assert(offsetof(SAFEARRAY, cLocks) == 8);
static_assert(offsetof(SAFEARRAY, pvData) == (sizeof(void *) == 8 ? 16 : 12));
static_assert(offsetof(SAFEARRAY, rgsabound) == offsetof(SAFEARRAY, pvData) + sizeof(void *));
static_assert(offsetof(VARIANT, parray) == 8);
static_assert(sizeof(VARIANT) == (sizeof(void *) == 8 ? 24 : 16));

// ---- output ----

// One output triangle, 104 bytes: three corners in the scaled model space (the surface's
// x, y and z times 1000), the unit normal (the zero vector for a degenerate triangle),
// and the triangle that was the head of the list before this one was put in front.
struct zolqa_Triangle {
    double corner[3][3]; // A at byte 0, B at 24, C at 48
    double normal[3];    // byte 72
    zolqa_Triangle *next; // byte 96
};

// The block the library asks the host for, per triangle: CZolQaHost::allocate(1, 104).
constexpr int ZOLQA_TRIANGLE_SIZE = 104;
static_assert(offsetof(zolqa_Triangle, normal) == 72);
static_assert(offsetof(zolqa_Triangle, next) == 96);
static_assert(sizeof(zolqa_Triangle) <= ZOLQA_TRIANGLE_SIZE);
static_assert(sizeof(void *) != 8 || sizeof(zolqa_Triangle) == ZOLQA_TRIANGLE_SIZE);

// ---- host services ----

// Implemented by the host, only called by the library, never created, copied or freed by
// it. The slot order is fixed: print (slot 0), allocate (slot 1).
class CZolQaHost {
public:
    // One complete trace line, ending in a newline. The result is ignored.
    virtual int print(const char *text) = 0;
    // A block of count x size bytes owned by the host, or null.
    virtual void *allocate(int count, int size) = 0;

protected:
    ~CZolQaHost() = default; // no virtual destructor: it would shift the slots
};

// ---- the interface object ----

constexpr int ZOLQA_INTERFACE_VERSION = 1;

// Results of CZolQa::tessellate. Any other positive value is a library message code
// (already issued on standard error): the surface was refused by its creator, or the
// facetting failed.
constexpr int ZOLQA_OK = 0;         // triangles added
constexpr int ZOLQA_NO_MODEL = 1;   // init has not opened a model
constexpr int ZOLQA_BAD_LOOPS = 1;  // the trimming loops could not be built
constexpr int ZOLQA_NO_MEMORY = -1; // a host allocation or a library block failed
constexpr int ZOLQA_BAD_INPUT = -2; // no array, no data, or the array's content is malformed
constexpr int ZOLQA_NO_HOST = -3;   // no host services set
constexpr int ZOLQA_NO_FACETS = -4; // the facetting gave no triangles

// The process-wide interface object. The slot order is fixed: release (0), setHost (1),
// init (2), terminate (3), setTolerance (4), tessellate (5).
class CZolQa {
public:
    // Destroys the object (terminating first when the host has not); the next factory
    // call makes a new one.
    virtual void release() = 0;
    // Keeps the host services (used for traces and all memory handed back). 0.
    virtual int setHost(CZolQaHost *host) = 0;
    // Starts the library and opens its model: 0, or the first failing start's message
    // code. A second init while started keeps the one model and gives 0.
    virtual int init() = 0;
    // Closes the model and stops the library (nothing when not started).
    virtual void terminate() = 0;
    // The facet tolerance in the scaled model units (default 0.01).
    virtual void setTolerance(double tolerance) = 0;
    // Tessellates the trimmed surface in the array: triangles are put in front of *list
    // and *count is raised by one for each. Returns a ZOLQA_ status or a message code.
    // A malformed array is refused (ZOLQA_BAD_INPUT, with the reason as a trace line)
    // before any host memory is asked for. When the host refuses a triangle
    // (ZOLQA_NO_MEMORY), the triangles added before stay in the list and the count, so
    // that the host can free them.
    //
    // The array's elements, in order (an int pair is one 8-byte element holding two
    // 32-bit little-endian ints; L loops, C trimming curves in all, P = (L + 1) / 2):
    //   1 pair {L, C}; P pairs of loop curve counts (two loops a pair);
    //   per curve 2 pairs {order, reserved}, {dim (2 or 3), control point count n};
    //   per curve its order + n knots; per curve its dim x n point values (u, v[, w]);
    //   4 pairs {s, reserved}, {u order, v order}, {nu, nv}, one element not read;
    //   u order + nu u knots; v order + nv v knots;
    //   nv rows of nu points (x, y, z, w when s is 4, else x, y, z).
    virtual int tessellate(VARIANT *input, int reverse, zolqa_Triangle **list, int *count) = 0;

protected:
    ~CZolQa() = default; // no virtual destructor: it would shift the slots
};

// ---- exported functions ----

extern "C" {
// The interface object for version 1 (the same object on every call until release):
// 0 with *out set (null when it cannot be allocated); 1 with *out null for another version.
ZOLQA_EXPORT int get_zolqa_interface(int version, CZolQa **out);

// out = a - b.
ZOLQA_EXPORT void c3sub_store(double out[3], const double a[3], const double b[3]);
// sqrt(x*x + (y*y + z*z)).
ZOLQA_EXPORT double c3length(const double v[3]);
// Divides v by its length in place unless the length is exactly 0; returns the length.
ZOLQA_EXPORT double c3normalise(double v[3]);
// out = a x b; returns the length of out.
ZOLQA_EXPORT double c3cross_prod2(const double a[3], const double b[3], double out[3]);
}

using zolqa_GetInterfaceFn = int (*)(int version, CZolQa **out);
