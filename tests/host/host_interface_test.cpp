// host_interface_test - the factory, the interface object's life cycle and traces, the 3-vector exports and the triangle records.
#include <cmath>

#include <gtest/gtest.h>

#include "gdx_private.h"
#include "mpm_state.h"
#include "scratch_folder.h"
#include "zolqa_host_support.h"
#include "zolqa_private.h"

namespace {

using zolqa_test::RecordingHost;
using zolqa_test::ScratchFolder;

CZolQaImpl *Object()
{
    CZolQa *object = nullptr;
    EXPECT_EQ(get_zolqa_interface(1, &object), 0);
    return static_cast<CZolQaImpl *>(object);
}

TEST(HostFactory, OnlyVersionOneGivesTheOneObjectUntilReleased)
{
    for (const int version : {0, 2, -1}) {
        CZolQa *out = reinterpret_cast<CZolQa *>(0x1);
        EXPECT_EQ(get_zolqa_interface(version, &out), 1) << version;
        EXPECT_EQ(out, nullptr) << version;
    }
    CZolQaImpl *first = Object();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Object(), first);
    first->setTolerance(0.5);
    first->release();
    EXPECT_EQ(zolqa_Singleton, nullptr);

    CZolQaImpl *second = Object();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->model, -1);
    EXPECT_EQ(second->initialised, 0);
    EXPECT_EQ(second->tolerance, 0.01);
    EXPECT_EQ(second->host, nullptr);
    second->release();
}

TEST(HostLifecycle, TracesStatesAndTheOneModel)
{
    ScratchFolder tmp("zolqa-host");
    RecordingHost host;
    CZolQaImpl *z = Object();
    EXPECT_EQ(z->setHost(&host), 0);

    z->terminate(); // never started: the first trace only
    EXPECT_EQ(host.lines, std::vector<std::string>{"In CZolQa::terminate\n"});

    host.lines.clear();
    ASSERT_EQ(z->init(), 0);
    EXPECT_EQ(z->initialised, 1);
    EXPECT_GE(z->model, 1);
    const int model = z->model;
    z->setTolerance(0.25);
    // A second init keeps the one model and starts nothing again.
    EXPECT_EQ(z->init(), 0);
    EXPECT_EQ(z->model, model);
    mda_ModelInfo info;
    EXPECT_NE(mda_GetModelInfo(model + 1, &info), 0) << "a second model was opened";

    z->terminate();
    EXPECT_EQ(host.lines, (std::vector<std::string>{"In CZolQa::init\n", "In CZolQa::init\n", "In CZolQa::terminate\n",
                                                    "End CZolQa::terminate\n"}));
    EXPECT_EQ(z->initialised, 0);
    EXPECT_EQ(z->model, -1);
    EXPECT_TRUE(tmp.Files().empty()) << "the paging file outlived terminate";

    // Host and tolerance survive; the library starts again.
    ASSERT_EQ(z->init(), 0);
    EXPECT_EQ(z->model, model);
    EXPECT_EQ(z->tolerance, 0.25);
    EXPECT_EQ(z->host, &host);
    z->terminate();
    z->release();
}

TEST(HostLifecycle, ReleaseWithoutTerminateStopsTheLibrary)
{
    ScratchFolder tmp("zolqa-host");
    RecordingHost host;
    CZolQaImpl *z = Object();
    z->setHost(&host);
    ASSERT_EQ(z->init(), 0);
    const int model = z->model;
    z->release();
    EXPECT_EQ(host.lines.back(), "End CZolQa::terminate\n");
    EXPECT_TRUE(tmp.Files().empty());

    // A new object starts on a clean library: the same first model slot.
    CZolQaImpl *again = Object();
    again->setHost(&host);
    ASSERT_EQ(again->init(), 0);
    EXPECT_EQ(again->model, model);
    again->release();
}

TEST(HostLifecycle, WithoutHostNothingIsPrintedAndTessellateIsRefused)
{
    ScratchFolder tmp("zolqa-host");
    zolqa_HostPrint("no object yet\n"); // nothing to print to: no crash
    CZolQaImpl *z = Object();
    zolqa_HostPrint("no host yet\n");
    ASSERT_EQ(z->init(), 0);
    zolqa_Triangle *list = nullptr;
    int count = 0;
    auto input = zolqa_test::Pack(zolqa_test::BilinearSquare());
    EXPECT_EQ(z->tessellate(input.Variant(), 0, &list, &count), ZOLQA_NO_HOST);
    EXPECT_EQ(input.array.cLocks, 0u);
    EXPECT_EQ(zolqa_NewTriangle(&list, &count), nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    z->release();
}

TEST(HostVectors, ExportedThreeVectorFunctions)
{
    double v[3] = {0, 0, 0};
    EXPECT_EQ(c3normalise(v), 0.0);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);

    double w[3] = {3, 0, 4};
    EXPECT_EQ(c3normalise(w), 5.0);
    EXPECT_DOUBLE_EQ(w[0], 0.6);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_DOUBLE_EQ(w[2], 0.8);

    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double z[3];
    EXPECT_EQ(c3cross_prod2(x, y, z), 1.0);
    EXPECT_EQ(z[0], 0.0);
    EXPECT_EQ(z[1], 0.0);
    EXPECT_EQ(z[2], 1.0);
    EXPECT_EQ(c3cross_prod2(y, x, z), 1.0);
    EXPECT_EQ(z[2], -1.0);

    const double a[3] = {5, 7, -2}, b[3] = {1, 9, 3};
    double d[3];
    c3sub_store(d, a, b);
    EXPECT_EQ(d[0], 4.0);
    EXPECT_EQ(d[1], -2.0);
    EXPECT_EQ(d[2], -5.0);

    // The sum is bracketed as x*x + (y*y + z*z), which differs in the last bit from the
    // left-to-right sum for this vector.
    const double p[3] = {0.1, 0.1, 0.3};
    const double bracketed = std::sqrt(0.1 * 0.1 + (0.1 * 0.1 + 0.3 * 0.3));
    ASSERT_NE(bracketed, std::sqrt((0.1 * 0.1 + 0.1 * 0.1) + 0.3 * 0.3));
    EXPECT_EQ(c3length(p), bracketed);
}

TEST(HostTriangles, NewTriangleAsksForOneRecordAndLinksItInFront)
{
    RecordingHost host;
    CZolQaImpl *z = Object();
    z->setHost(&host);
    zolqa_Triangle *list = reinterpret_cast<zolqa_Triangle *>(0x1000);
    int count = 7;
    zolqa_Triangle *t = zolqa_NewTriangle(&list, &count);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(host.requests, (std::vector<std::pair<int, int>>{{1, 104}}));
    EXPECT_EQ(t->next, reinterpret_cast<zolqa_Triangle *>(0x1000));
    EXPECT_EQ(list, t);
    EXPECT_EQ(count, 8);

    host.fail_at = 2;
    EXPECT_EQ(zolqa_NewTriangle(&list, &count), nullptr);
    EXPECT_EQ(list, t);
    EXPECT_EQ(count, 8);
    z->release();
}

TEST(HostTriangles, NormalIsTheUnitNormalOrZero)
{
    struct Case {
        const char *name;
        double a[3], b[3], c[3];
    };
    const Case cases[] = {
        {"right triangle in xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"clockwise in xy", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {"slanted and scaled", {1000, 0, 2}, {1500, 40, -30}, {900, 700, 800}},
        {"A equals B", {1, 2, 3}, {1, 2, 3}, {4, 0, 1}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
    };
    for (const Case &k : cases) {
        zolqa_Triangle t{};
        for (int i = 0; i < 3; ++i) {
            t.corner[0][i] = k.a[i];
            t.corner[1][i] = k.b[i];
            t.corner[2][i] = k.c[i];
        }
        zolqa_TriangleNormal(&t);
        // (B - A) x (C - A), normalised: the same direction as the edge form.
        const double u[3] = {k.b[0] - k.a[0], k.b[1] - k.a[1], k.b[2] - k.a[2]};
        const double v[3] = {k.c[0] - k.a[0], k.c[1] - k.a[1], k.c[2] - k.a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(t.normal[i], len > 1e-9 ? n[i] / len : 0.0, 1e-12) << k.name << " " << i;
    }
}

} // namespace

namespace {

// A model that cannot be opened (its paging file has no folder): init reports the
// opening's status, the library stays started without a model, tessellate answers 1, and
// terminate still stops the modules.
TEST(HostLifecycle, AFailedModelOpeningLeavesNoModel)
{
    setenv("ZOLLIB_TMP", "/nonexistent-zolqa-folder/sub", 1);
    RecordingHost host;
    CZolQaImpl *z = Object();
    z->setHost(&host);
    const int status = z->init();
    unsetenv("ZOLLIB_TMP");
    ASSERT_NE(status, 0);
    EXPECT_EQ(z->initialised, 1);
    EXPECT_EQ(z->model, -1);
    zolqa_Triangle *list = nullptr;
    int count = 0;
    auto input = zolqa_test::Pack(zolqa_test::BilinearSquare());
    EXPECT_EQ(z->tessellate(input.Variant(), 0, &list, &count), ZOLQA_NO_MODEL);
    EXPECT_TRUE(host.requests.empty());

    // With a folder for it, the next init opens the model.
    ScratchFolder tmp("zolqa-host");
    ASSERT_EQ(z->init(), 0);
    EXPECT_GE(z->model, 1);
    host.lines.clear();
    z->terminate();
    EXPECT_EQ(host.lines.back(), "End CZolQa::terminate\n");
    EXPECT_TRUE(tmp.Files().empty());
    z->release();
}

} // namespace

namespace {

void *NoHeap(std::size_t) { return nullptr; }

// The geometry module cannot start: init gives its NOMEMORY, and the core started before
// it is stopped again, so that the next init starts from nothing.
TEST(HostLifecycle, AFailedGeometryStartStopsTheCoreAgain)
{
    ScratchFolder tmp("zolqa-host");
    RecordingHost host;
    CZolQaImpl *z = Object();
    z->setHost(&host);
    gdx__HeapAlloc = NoHeap;
    const int status = z->init();
    gdx__HeapAlloc = std::malloc;
    EXPECT_EQ(status, GDX_NOMEMORY);
    EXPECT_EQ(z->initialised, 0);
    EXPECT_EQ(z->model, -1);
    EXPECT_EQ(mpm_state, nullptr) << "the core was left started";
    ASSERT_EQ(z->init(), 0);
    z->terminate();
    z->release();
}

} // namespace
