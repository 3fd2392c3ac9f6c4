// host_abi_test - the binary interface a host binds to: record layouts, the exported symbols, and the library driven only through dlopen, the factory and the slots of its objects.
#include <cstddef>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "zolqa_host_support.h"
#include "zolqa_private.h"

namespace {

using zolqa_test::RecordingHost;

// Checks the library as a host sees it that shares no C++ class with it, only memory layouts,
// exported names and a table of function pointers. Record offsets and sizes are compared with
// fixed numbers, then the built library is loaded at run time and a whole session is run: factory,
// host, init, tolerance, tessellation, terminate, release. A recording host collects the trace
// lines and memory requests on which the checks rest. The order matters, since the host must be
// set before the calls it is to observe, and the library stays loaded until the last object is
// released.
TEST(HostAbi, RecordLayouts)
{
    struct Field {
        const char *name;
        std::size_t offset, expected;
    };
    const Field fields[] = {
        {"triangle corner B", offsetof(zolqa_Triangle, corner[1]), 24},
        {"triangle corner C", offsetof(zolqa_Triangle, corner[2]), 48},
        {"triangle normal", offsetof(zolqa_Triangle, normal), 72},
        {"triangle next", offsetof(zolqa_Triangle, next), 96},
        {"triangle size", sizeof(zolqa_Triangle), 104},
        {"descriptor dim", offsetof(zolqa_TrimCurveDesc, dim), 8},
        {"descriptor knots", offsetof(zolqa_TrimCurveDesc, knots), 16},
        {"descriptor size", sizeof(zolqa_TrimCurveDesc), 24},
        {"SAFEARRAY cbElements", offsetof(SAFEARRAY, cbElements), 4},
        {"SAFEARRAY cLocks", offsetof(SAFEARRAY, cLocks), 8},
        {"SAFEARRAY pvData", offsetof(SAFEARRAY, pvData), 16},
        {"SAFEARRAY bounds", offsetof(SAFEARRAY, rgsabound), 24},
        {"VARIANT parray", offsetof(VARIANT, parray), 8},
        {"VARIANT size", sizeof(VARIANT), 24},
        {"interface object: one table pointer", sizeof(CZolQa), sizeof(void *)},
        {"host services: one table pointer", sizeof(CZolQaHost), sizeof(void *)},
    };
    for (const Field &f : fields)
        EXPECT_EQ(f.offset, f.expected) << f.name;
}

// The operations of the interface object, called as a host without the class would:
// through the function table in slot order, the object as first argument.
struct Slots {
    // The object's first word points to its function table, so reading the object as a pointer to
    // a table yields the slots.
    explicit Slots(void *object) : object(object), table(*static_cast<void ***>(object)) {}
    // The slot number is the whole contract: the casts hide any mismatch from the compiler, so
    // reordering the virtual functions or changing a signature would call the wrong code without a
    // diagnostic.
    void release() const { reinterpret_cast<void (*)(void *)>(table[0])(object); }
    int setHost(CZolQaHost *host) const { return reinterpret_cast<int (*)(void *, CZolQaHost *)>(table[1])(object, host); }
    int init() const { return reinterpret_cast<int (*)(void *)>(table[2])(object); }
    void terminate() const { reinterpret_cast<void (*)(void *)>(table[3])(object); }
    void setTolerance(double t) const { reinterpret_cast<void (*)(void *, double)>(table[4])(object, t); }
    int tessellate(VARIANT *v, int reverse, zolqa_Triangle **list, int *count) const
    {
        return reinterpret_cast<int (*)(void *, VARIANT *, int, zolqa_Triangle **, int *)>(table[5])(object, v, reverse,
                                                                                                      list, count);
    }
    void *object;
    void **table;
};

TEST(HostAbi, DrivenThroughDlopenAndTheSlots)
{
    zolqa_test::ScratchFolder tmp("zolqa-abi");
    // RTLD_NOW resolves every function at load, so an unresolved one fails here and not in a later
    // call. RTLD_LOCAL keeps the library's names out of the global scope.
    void *library = dlopen(ZOLQA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *name : {"get_zolqa_interface", "c3sub_store", "c3length", "c3normalise", "c3cross_prod2"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Nothing else: neither the library's functions nor the SafeArray access.
    for (const char *name : {"_Z8zox_Initi", "_Z8gdx_Initi", "_Z19SafeArrayAccessDataP9SAFEARRAYPPv",
                             "_Z15zolqa_HostPrintPKc", "zolqa_Singleton"})
        EXPECT_EQ(dlsym(library, name), nullptr) << name;

    const auto c3length_fn = reinterpret_cast<double (*)(const double *)>(dlsym(library, "c3length"));
    const double v[3] = {2, 3, 6};
    // sqrt(4 + 9 + 36) is exactly 7, so no tolerance is needed.
    EXPECT_EQ(c3length_fn(v), 7.0);

    const auto factory = reinterpret_cast<zolqa_GetInterfaceFn>(dlsym(library, "get_zolqa_interface"));
    CZolQa *object = nullptr;
    // An interface number of 2 is refused with 1; the same call with 1 succeeds and fills in the
    // object.
    EXPECT_EQ(factory(2, &object), 1);
    ASSERT_EQ(factory(1, &object), 0);
    ASSERT_NE(object, nullptr);
    const Slots z(object);
    RecordingHost host;
    EXPECT_EQ(z.setHost(&host), 0);
    ASSERT_EQ(z.init(), 0);
    EXPECT_EQ(host.lines, std::vector<std::string>{"In CZolQa::init\n"});
    z.setTolerance(0.05);

    zolqa_Triangle *list = nullptr;
    int count = 0;
    zolqa_test::InputArray input = zolqa_test::Pack(zolqa_test::BilinearSquare());
    // One element too few makes the input invalid. The call must then release its lock on the
    // array and ask the host for nothing.
    input.elements.pop_back();
    EXPECT_EQ(z.tessellate(input.Variant(), 0, &list, &count), ZOLQA_BAD_INPUT);
    EXPECT_EQ(input.array.cLocks, 0u);
    EXPECT_TRUE(host.requests.empty());

    input = zolqa_test::Pack(zolqa_test::BilinearSquare());
    // The status is not asserted: the lock and the first two requests are checked whatever the
    // outcome, and the triangle count only after success.
    const int status = z.tessellate(input.Variant(), 0, &list, &count);
    EXPECT_EQ(input.array.cLocks, 0u);
    // A fatal check, because the next lines index the first two requests.
    ASSERT_GE(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[0], std::make_pair(2, 4));
    EXPECT_EQ(host.requests[1], std::make_pair(1 * 4, 24));
    if (status == ZOLQA_OK) {
        EXPECT_GT(count, 0);
        // Beyond the first two requests, the host sees exactly one for each triangle.
        EXPECT_EQ(host.requests.size(), 2u + static_cast<std::size_t>(count));
    }

    host.lines.clear();
    z.terminate();
    EXPECT_EQ(host.lines, (std::vector<std::string>{"In CZolQa::terminate\n", "End CZolQa::terminate\n"}));
    EXPECT_TRUE(tmp.Files().empty());
    z.release();

    // A new object after release: not started, so terminate gives the first trace only.
    CZolQa *again = nullptr;
    ASSERT_EQ(factory(1, &again), 0);
    // The table is read afresh from the new object, as the first one is gone after its release.
    const Slots y(again);
    y.setHost(&host);
    host.lines.clear();
    y.terminate();
    EXPECT_EQ(host.lines, std::vector<std::string>{"In CZolQa::terminate\n"});
    y.release();
    // Comes last because the code behind every slot, release included, lives in the library.
    dlclose(library);
}

} // namespace
