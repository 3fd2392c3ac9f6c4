// gdx_private.h - internals of the GDX module's life cycle shared by the geometry
// folders: the GDX model test, the tolerance defaults and their publication, the model
// callbacks, and the heap hook of the module's own allocations.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "gdx.h"

// The GDX model test: ZOX_TRUE when the model is open in a slot whose data definition is
// the GDX one and GDX is started, else ZOX_FALSE. Entry points that take a handle pass
// mda_PtrModel(handle). The caller reports a failure (creators: GCR_INVALID_MODEL;
// deletion and approximation: GDX_INVALIDMODEL; both ERROR).
int gdx__IsGdxModel(int model);

// Frees the derivative workspaces and the tolerance record (gdx_Init on a failed start,
// the last gdx_Terminate) and clears their pointers.
void gdx__ReleaseWorkspaces();
// Writes the 17 defaults into the tolerance record (nothing while GDX is not started).
void gdx__SetDefaultTolerances();
// Resets the tolerance record and defines the 17 tolerances as named double parameters
// of the model; failures are ignored. 0.
int gdx__PublishTolerances(int flags, int model);
// The open and close callbacks of a GDX model. 0.
int gdx__ModelOpened(int flags, int model);
int gdx__ModelClosing(int flags, int model);
// The after-restore check of a GDX model: every record read back keeps the creators'
// rules (finite numbers, degrees, counts, knots, bounds, weights, member counts) and no
// entity reaches itself through its references; the first that fails is refused with
// FILE_READ_ERR at the line of its statement, and the read is rolled back.
int gdx__ModelRestored(int flags, int model);

// One tolerance: its name (the field's and the model parameter's), its field, and its
// default.
struct gdx__TolDefault {
    const char *name;
    double gdx_TolRecord::*field;
    double value;
};
#define GDX__TOL_ONE(name, value) +1
constexpr int GDX_NUM_TOLERANCES = 0 GDX_TOLERANCES(GDX__TOL_ONE);
static_assert(GDX_NUM_TOLERANCES == 17);
#undef GDX__TOL_ONE
// The tolerances in the record's field order.
extern const gdx__TolDefault gdx__TolDefaults[GDX_NUM_TOLERANCES];

// A record of the defaults (use count 0).
#define GDX__TOL_VALUE(name, value) value,
inline constexpr gdx_TolRecord gdx__DefaultTolerances = {GDX_TOLERANCES(GDX__TOL_VALUE) 0};
#undef GDX__TOL_VALUE
// One tolerance of the record, or its default while GDX is not started:
// gdx__Tol(&gdx_TolRecord::KNOT_TOL).
inline double gdx__Tol(double gdx_TolRecord::*field)
{
    return gdx_Tolerances != nullptr ? gdx_Tolerances->*field : gdx__DefaultTolerances.*field;
}

// The allocator behind the module's own heap blocks (the derivative workspaces, the
// tolerance record, the approximation workspaces); tests replace it to make an
// allocation fail. Blocks are released with std::free.
extern void *(*gdx__HeapAlloc)(std::size_t bytes);
extern void *(*gdx__HeapRealloc)(void *block, std::size_t bytes);

// Scratch memory of the geometry code: an array of T that is freed on every path. Alloc
// takes n elements from gdx__HeapAlloc, or from the holder's own N elements when n <= N
// (none by default), and maps a failed allocation to GDX_NOMEMORY, issued with the
// severity given. Release hands a heap array over to the caller.
//     gdx__Scratch<double> q;
//     if (int status = q.Alloc(4 * count))
//         return status;
template <class T, std::size_t N = 0>
class gdx__Scratch {
public:
    gdx__Scratch() = default;
    gdx__Scratch(const gdx__Scratch &) = delete;
    gdx__Scratch &operator=(const gdx__Scratch &) = delete;
    ~gdx__Scratch() { std::free(heap_); }

    // 0, or GDX_NOMEMORY (severity, FATAL unless given) with nothing held.
    int Alloc(std::size_t n, mpm_MsgCode severity = MPM_FATAL)
    {
        std::free(heap_);
        heap_ = nullptr;
        data_ = nullptr;
        if (n <= N) {
            data_ = local_;
            return 0;
        }
        heap_ = static_cast<T *>(gdx__HeapAlloc(n * sizeof(T)));
        if (heap_ == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, severity);
        data_ = heap_;
        return 0;
    }
    T *get() const { return data_; }
    T &operator[](std::size_t i) const { return data_[i]; }
    // The heap array, no longer freed by the holder (null for the holder's own elements).
    T *Release()
    {
        T *heap = heap_;
        heap_ = nullptr;
        data_ = nullptr;
        return heap;
    }

private:
    T local_[N > 0 ? N : 1];
    T *heap_ = nullptr;
    T *data_ = nullptr;
};
