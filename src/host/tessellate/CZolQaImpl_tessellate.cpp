// CZolQaImpl::tessellate - one trimmed NURB surface from the host's SafeArray, facetted
// into triangles in the host's memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gdx_approx.h"
#include "zolqa_private.h"
#include "zox.h"

namespace {

// Turns one packed array of doubles into triangles in the host's list. The array is locked and
// checked against its own counts, then the surface and its trimming loops are built in the
// interface object's model, and the facetted result is copied out triangle by triangle. The model
// must be open and the host set beforehand. Two guard objects undo the lock and delete the model
// entities on whichever return is taken.
constexpr const char *kName = "CZolQa::tessellate";

// One line to the host: "CZolQa::tessellate: <reason>\n".
void report(const char *reason)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s\n", kName, reason);
    zolqa_HostPrint(line);
}

// Every exit after the data were reached releases the array.
class ArrayAccess {
public:
    // Construct only after SafeArrayAccessData has succeeded: the destructor lowers the lock count
    // once, to match that one raise.
    explicit ArrayAccess(SAFEARRAY *array) : array_(array) {}
    ~ArrayAccess() { SafeArrayUnaccessData(array_); }
    ArrayAccess(const ArrayAccess &) = delete;
    ArrayAccess &operator=(const ArrayAccess &) = delete;

private:
    SAFEARRAY *array_;
};

// What one call made in the model and the approximation's results: freed and deleted
// on every path, and the messages issued meanwhile printed, so that neither the model
// nor the message list grows from call to call.
class CallScope {
public:
    ~CallScope()
    {
        // The records go back through mda_FreeMem but the pointer array through std::free, so the
        // records must go first.
        if (results) {
            for (int i = 0; i < num_results; ++i)
                if (results[i])
                    mda_FreeMem(0, results[i]);
            std::free(results);
        }
        // The trimmed surface goes before the surface it was built on; the surface's handle is
        // tested only afterwards, in case that deletion took it along.
        if (cbs != MDA_NULL_PTR && mda_IsValidPtr(cbs))
            gdx_DeleteEntityTree(0, cbs);
        if (surface != MDA_NULL_PTR && mda_IsValidPtr(surface))
            gdx_DeleteEntityTree(0, surface);
        // Last, so that messages issued by the deletions are printed too.
        mpm_FlushPending(MPM_FLUSH_ALL);
    }

    db_ptr surface = MDA_NULL_PTR;
    db_ptr cbs = MDA_NULL_PTR;
    int num_results = 0;
    void **results = nullptr;
};

} // namespace

int CZolQaImpl::tessellate(VARIANT *input, int reverse, zolqa_Triangle **list, int *count)
{
    if (model == -1)
        return ZOLQA_NO_MODEL;
    // No report here, since zolqa_HostPrint itself prints through the host.
    if (!host)
        return ZOLQA_NO_HOST;
    if (!list || !count) {
        report("no list head or triangle count");
        return ZOLQA_BAD_INPUT;
    }
    SAFEARRAY *array = input ? input->parray : nullptr;
    void *raw = nullptr;
    if (!array || SafeArrayAccessData(array, &raw) != ZOLQA_S_OK || !raw) {
        report("no array data");
        return ZOLQA_BAD_INPUT;
    }
    const ArrayAccess access(array);
    // With a single dimension, rgsabound[0] alone gives the element count that bounds the reads.
    if (array->cDims != 1 || array->cbElements != sizeof(double)) {
        report("the array is not one-dimensional with 8-byte elements");
        return ZOLQA_BAD_INPUT;
    }
    const double *data = static_cast<const double *>(raw);
    zolqa_InputLayout in{};
    char why[160];
    if (zolqa_CheckInputArray(data, array->rgsabound[0].cElements, &in, why) != 0) {
        // The prefix takes 17 characters and why at most 159, so 177 bytes with the terminator
        // fit.
        char reason[200];
        std::snprintf(reason, sizeof reason, "malformed array: %s", why);
        report(reason);
        return ZOLQA_BAD_INPUT;
    }

    // The host's blocks: loop counts, then the descriptors.
    const int32_t L = in.num_loops;
    const int32_t C = in.num_curves;
    // Loop counts are packed in pairs, so an odd L needs one spare slot: 3 loops come as 2 pairs,
    // 4 integers.
    auto *loop_counts = static_cast<int32_t *>(host->allocate(L + 1, 4));
    if (!loop_counts) {
        report("no host memory for the loop counts");
        return ZOLQA_NO_MEMORY;
    }
    auto *descs = static_cast<zolqa_TrimCurveDesc *>(host->allocate(C, sizeof(zolqa_TrimCurveDesc)));
    if (!descs) {
        report("no host memory for the trim-curve descriptors");
        return ZOLQA_NO_MEMORY;
    }
    zolqa_ReadTrimCurves(data, in, loop_counts, descs);

    // Declared after access and so destroyed before it: the array stays locked while the model is
    // cleaned up.
    CallScope scope;
    if (const int status = zolqa_MakeSurface(data, in, model, &scope.surface)) {
        report(status == ZOLQA_NO_MEMORY ? "no memory for the surface's blocks" : "the surface was refused");
        return status;
    }
    scope.cbs = makeTrimmedSurface(L, loop_counts, descs, data, scope.surface);
    if (scope.cbs == MDA_NULL_PTR) {
        report("the trimming loops could not be built");
        return ZOLQA_BAD_LOOPS;
    }

    gdx_LinearApproxParms parms;
    gdx_LinearApproxDefaults(0, &parms);
    parms.tolerance = tolerance;
    parms.mesh_flag = 1;
    if (const int status = gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &parms, scope.cbs, model, &scope.num_results,
                                            &scope.results)) {
        report("the facetting failed");
        return status;
    }
    const auto *shell = scope.num_results > 0 && scope.results && scope.results[0]
                            ? static_cast<const gdx_poly_shell *>(scope.results[0])
                            : nullptr;
    if (!shell || gdx_RecordType(shell) != GDX_POLY_SHELL) {
        report("the facetting gave no polygons");
        return ZOLQA_NO_FACETS;
    }
    int made = 0;
    // Triangles are added to the caller's list and count, neither of which is reset: one closed
    // quadrilateral takes a count of 7 to 9. A corner out of range is found before the first
    // triangle is made, but when host memory runs out the triangles already linked stay in the
    // list.
    const int status = zolqa_PolyShellTriangles(shell, reverse, list, count, &made);
    if (status == ZOLQA_NO_MEMORY)
        report("no host memory for a triangle");
    else if (status != 0)
        report("the facetting gave a polygon with a corner out of range");
    else if (made == 0) {
        report("the facetting gave no triangles");
        return ZOLQA_NO_FACETS;
    }
    return status;
}
