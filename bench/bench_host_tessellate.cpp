// Benchmarks of the tessellation entry, called as a host calls it: each bundled example at three facet tolerances, with the triangles of one call and their measured maximum distance from the surface (points sampled on every triangle, projected onto the surface by an evaluation of its own written here from the array) as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_eval_support.h"
#include "zolqa/zolqa.h"
#include "zolqa_array_layout.h"
#include "zolqa_array_text.h"

namespace {

using zolqa_text::Element;

class MallocHost final : public CZolQaHost {
public:
    int print(const char *) override { return 0; }
    void *allocate(int count, int size) override
    {
        void *b = std::malloc(static_cast<size_t>(count) * static_cast<size_t>(size));
        if (b != nullptr)
            blocks.push_back(b);
        return b;
    }
    void FreeAll()
    {
        for (void *b : blocks)
            std::free(b);
        blocks.clear();
    }
    std::vector<void *> blocks;
};

MallocHost host;

CZolQa *Interface()
{
    static bench_eval::ScratchFolder folder("bench_host_tessellate");
    static CZolQa *z = [] {
        CZolQa *made = nullptr;
        if (get_zolqa_interface(ZOLQA_INTERFACE_VERSION, &made) != 0 || made == nullptr)
            std::abort();
        made->setHost(&host);
        if (made->init() != 0)
            std::abort();
        return made;
    }();
    return z;
}

const char *const kExamples[] = {"bicubic_hole.txt", "plane_holes.txt", "rational_cylinder.txt"};
// The examples are about 1000 units across once scaled; at the library's default of 0.01
// the bicubic one gives 3.5 million triangles, too many for the deviation's sampling.
const double kTolerances[] = {10.0, 1.0, 0.1};

std::vector<Element> Load(const char *name)
{
    std::vector<Element> e;
    std::string error;
    const std::string path = std::string(ZOLQA_EXAMPLES_DIR) + "/" + name;
    if (!zolqa_text::ReadArrayText(path.c_str(), e, error))
        std::abort();
    return e;
}

// The surface of an input array, in the scaled units (x, y, z times 1000), evaluated with
// its first derivatives from the knot vectors and the net by the textbook recurrences.
struct Surface {
    int pu = 0, pv = 0, nu = 0, nv = 0;
    std::vector<double> U, V, net; // net: nv rows of nu homogeneous points (w x, w y, w z, w)

    explicit Surface(const std::vector<Element> &a)
    {
        zolqa_text::ArrayLayout lay;
        if (!zolqa_text::DescribeArray(a, lay))
            std::abort();
        pu = lay.ou - 1, pv = lay.ov - 1, nu = lay.nu, nv = lay.nv;
        for (int i = 0; i < lay.ou + nu; ++i)
            U.push_back(zolqa_text::Double(a[lay.u_knots + i]));
        for (int i = 0; i < lay.ov + nv; ++i)
            V.push_back(zolqa_text::Double(a[lay.v_knots + i]));
        for (int k = 0; k < nu * nv; ++k) {
            const size_t at = lay.net + static_cast<size_t>(k) * lay.point_width();
            const double w = lay.s == 4 ? zolqa_text::Double(a[at + 3]) : 1.0;
            for (int c = 0; c < 3; ++c)
                net.push_back(1000.0 * w * zolqa_text::Double(a[at + c]));
            net.push_back(w);
        }
    }
    double u0() const { return U[pu]; }
    double u1() const { return U[nu]; }
    double v0() const { return V[pv]; }
    double v1() const { return V[nv]; }

    // Knot span of t and the basis functions of degree p with their first derivatives.
    static int Basis(const std::vector<double> &K, int p, int n, double t, double *N, double *dN)
    {
        int span = p;
        while (span < n - 1 && t >= K[span + 1])
            ++span;
        double left[32], right[32], ndu[32 * 32];
        ndu[0] = 1.0;
        for (int j = 1; j <= p; ++j) {
            left[j] = t - K[span + 1 - j];
            right[j] = K[span + j] - t;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                ndu[j * (p + 1) + r] = right[r + 1] + left[j - r];
                const double tmp = ndu[r * (p + 1) + j - 1] / ndu[j * (p + 1) + r];
                ndu[r * (p + 1) + j] = saved + right[r + 1] * tmp;
                saved = left[j - r] * tmp;
            }
            ndu[j * (p + 1) + j] = saved;
        }
        for (int j = 0; j <= p; ++j) {
            N[j] = ndu[j * (p + 1) + p];
            if (p == 0) {
                dN[j] = 0.0;
                continue;
            }
            double d = 0.0;
            if (j >= 1)
                d += ndu[(j - 1) * (p + 1) + p - 1] / ndu[p * (p + 1) + j - 1];
            if (j <= p - 1)
                d -= ndu[j * (p + 1) + p - 1] / ndu[p * (p + 1) + j];
            dN[j] = p * d;
        }
        return span;
    }

    // Point S and its partial derivatives Su, Sv at (u, v).
    void Eval(double u, double v, double S[3], double Su[3], double Sv[3]) const
    {
        double Nu[32], dNu[32], Nv[32], dNv[32];
        const int su = Basis(U, pu, nu, u, Nu, dNu), sv = Basis(V, pv, nv, v, Nv, dNv);
        double A[4] = {}, Au[4] = {}, Av[4] = {};
        for (int j = 0; j <= pv; ++j)
            for (int i = 0; i <= pu; ++i) {
                const double *P = &net[4 * ((sv - pv + j) * nu + su - pu + i)];
                for (int c = 0; c < 4; ++c) {
                    A[c] += Nu[i] * Nv[j] * P[c];
                    Au[c] += dNu[i] * Nv[j] * P[c];
                    Av[c] += Nu[i] * dNv[j] * P[c];
                }
            }
        for (int c = 0; c < 3; ++c) {
            S[c] = A[c] / A[3];
            Su[c] = (Au[c] - Au[3] * S[c]) / A[3];
            Sv[c] = (Av[c] - Av[3] * S[c]) / A[3];
        }
    }

    // The parameters of the nearest point of a grid of surface points (x, y, z, u, v).
    static void NearestOfGrid(const double P[3], const std::vector<double> &grid, double *u, double *v)
    {
        double bd = INFINITY;
        for (size_t k = 0; k < grid.size(); k += 5) {
            const double *q = &grid[k];
            const double d = (q[0] - P[0]) * (q[0] - P[0]) + (q[1] - P[1]) * (q[1] - P[1]) + (q[2] - P[2]) * (q[2] - P[2]);
            if (d < bd)
                bd = d, *u = q[3], *v = q[4];
        }
    }

    // Distance from P to the surface: Newton steps on the foot-point conditions from
    // (u, v), kept inside the domain; (u, v) ends at the foot point.
    double Distance(const double P[3], double &u, double &v) const
    {
        double S[3], Su[3], Sv[3];
        for (int it = 0; it < 50; ++it) {
            Eval(u, v, S, Su, Sv);
            double r[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
            const double a = Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2];
            const double b = Su[0] * Sv[0] + Su[1] * Sv[1] + Su[2] * Sv[2];
            const double c = Sv[0] * Sv[0] + Sv[1] * Sv[1] + Sv[2] * Sv[2];
            const double fu = Su[0] * r[0] + Su[1] * r[1] + Su[2] * r[2];
            const double fv = Sv[0] * r[0] + Sv[1] * r[1] + Sv[2] * r[2];
            const double det = a * c - b * b;
            if (det <= 0.0)
                break;
            const double du = (c * fu - b * fv) / det, dv = (a * fv - b * fu) / det;
            const double nu_ = std::clamp(u + du, u0(), u1()), nv_ = std::clamp(v + dv, v0(), v1());
            const bool still = std::fabs(nu_ - u) + std::fabs(nv_ - v) < 1e-15 * (u1() - u0() + v1() - v0());
            u = nu_, v = nv_;
            if (still)
                break;
        }
        Eval(u, v, S, Su, Sv);
        return std::sqrt((P[0] - S[0]) * (P[0] - S[0]) + (P[1] - S[1]) * (P[1] - S[1]) + (P[2] - S[2]) * (P[2] - S[2]));
    }
};

// One call; the list and count of its triangles.
int Tessellate(const std::vector<Element> &elements, zolqa_Triangle **list)
{
    SAFEARRAY array{};
    array.cDims = 1;
    array.cbElements = 8;
    array.pvData = const_cast<Element *>(elements.data());
    array.rgsabound[0].cElements = static_cast<uint32_t>(elements.size());
    VARIANT v{};
    v.vt = VT_ARRAY | VT_R8;
    v.parray = &array;
    *list = nullptr;
    int count = 0;
    if (Interface()->tessellate(&v, 0, list, &count) != 0)
        return -1;
    return count;
}

// The largest distance from the surface of points sampled on every triangle: a
// barycentric lattice of `k` steps a side, corners included, each projected from the foot
// point of the one before, the first from the nearest point of a grid.
double MaxDeviation(const Surface &s, const zolqa_Triangle *list)
{
    const int g = 96;
    std::vector<double> grid;
    for (int j = 0; j < g; ++j)
        for (int i = 0; i < g; ++i) {
            const double u = s.u0() + (s.u1() - s.u0()) * i / (g - 1), v = s.v0() + (s.v1() - s.v0()) * j / (g - 1);
            double S[3], Su[3], Sv[3];
            s.Eval(u, v, S, Su, Sv);
            grid.insert(grid.end(), {S[0], S[1], S[2], u, v});
        }
    const int k = 6;
    double worst = 0.0;
    for (const zolqa_Triangle *t = list; t != nullptr; t = t->next) {
        double u = 0, v = 0;
        Surface::NearestOfGrid(t->corner[0], grid, &u, &v);
        for (int a = 0; a <= k; ++a)
            for (int b = 0; a + b <= k; ++b) {
                const double wa = static_cast<double>(a) / k, wb = static_cast<double>(b) / k, wc = 1.0 - wa - wb;
                double P[3];
                for (int c = 0; c < 3; ++c)
                    P[c] = wa * t->corner[0][c] + wb * t->corner[1][c] + wc * t->corner[2][c];
                worst = std::max(worst, s.Distance(P, u, v));
            }
    }
    return worst;
}

void BM_Tessellate(benchmark::State &state)
{
    const char *name = kExamples[state.range(0)];
    const double tol = kTolerances[state.range(1)];
    const std::vector<Element> elements = Load(name);
    state.SetLabel(std::string(name) + " tol " + std::to_string(tol));
    Interface()->setTolerance(tol);

    zolqa_Triangle *list = nullptr;
    const int triangles = Tessellate(elements, &list);
    if (triangles <= 0) {
        state.SkipWithError("the tessellation failed");
        host.FreeAll();
        return;
    }
    const double deviation = MaxDeviation(Surface(elements), list);
    host.FreeAll();

    for (auto _ : state) {
        benchmark::DoNotOptimize(Tessellate(elements, &list));
        host.FreeAll();
    }
    state.counters["triangles"] = triangles;
    state.counters["max_dev"] = deviation;
    state.counters["max_dev/tol"] = deviation / tol;
}
BENCHMARK(BM_Tessellate)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// ---- closed surfaces ----
// A cylinder band (radius 1, height 2), a whole sphere (radius 1, both poles), a torus
// (radii 3 and 1) with a square hole and the cylinder band with a square hole across its
// seam, as rational NURB surfaces of revolution trimmed in their parameter squares, at
// chord tolerances of 1e-2, 1e-3 and 1e-4 of their size; the deviation is measured against
// the exact surfaces and the area against the exact trimmed area (both scaled by 1000 as
// the host does).

struct ClosedInput {
    const char *name;
    double size;
    std::vector<Element> elements;
    double (*distance)(const double p[3]); // in the host's units
    double area;                           // in the surface's own units
};

using TrimSegments = std::vector<std::array<double, 4>>; // (u, v) to (u, v), one per trim curve

// The segments of a polyline through the points.
TrimSegments Polyline(const std::vector<std::array<double, 2>> &pts)
{
    TrimSegments out;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        out.push_back({pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]});
    return out;
}

// The surface of revolution about z of a profile (rho, z, weight) of degree q.
std::vector<Element> RevolvedArray(int q, const std::vector<double> &V, const std::vector<std::array<double, 3>> &prof,
                                   const std::vector<TrimSegments> &loops)
{
    using zolqa_text::DoubleElement;
    using zolqa_text::PairElement;
    const double h = std::sqrt(0.5);
    const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    const double cw[9] = {1, h, 1, h, 1, h, 1, h, 1};
    std::vector<Element> a;
    int curves = 0;
    for (const auto &l : loops)
        curves += static_cast<int>(l.size());
    a.push_back(PairElement(static_cast<int32_t>(loops.size()), curves));
    for (std::size_t i = 0; i < loops.size(); i += 2)
        a.push_back(PairElement(static_cast<int32_t>(loops[i].size()),
                                i + 1 < loops.size() ? static_cast<int32_t>(loops[i + 1].size()) : 0));
    for (int c = 0; c < curves; ++c) {
        a.push_back(PairElement(2, 0));
        a.push_back(PairElement(2, 2));
    }
    for (int c = 0; c < curves; ++c)
        for (double k : {0.0, 0.0, 1.0, 1.0})
            a.push_back(DoubleElement(k));
    for (const auto &l : loops)
        for (const auto &seg : l)
            for (double x : seg)
                a.push_back(DoubleElement(x));
    a.push_back(PairElement(4, 0));
    a.push_back(PairElement(3, q + 1));
    a.push_back(PairElement(9, static_cast<int32_t>(prof.size())));
    a.push_back(DoubleElement(0.0));
    for (double k : {0.0, 0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1.0, 1.0, 1.0})
        a.push_back(DoubleElement(k));
    for (double k : V)
        a.push_back(DoubleElement(k));
    for (const auto &pr : prof)
        for (int i = 0; i < 9; ++i)
            for (double x : {pr[0] * cx[i], pr[0] * cy[i], pr[1], cw[i] * pr[2]})
                a.push_back(DoubleElement(x));
    return a;
}

const std::vector<ClosedInput> &ClosedInputs()
{
    static const std::vector<ClosedInput> inputs = [] {
        const double h = std::sqrt(0.5);
        std::vector<ClosedInput> v;
        const std::vector<std::array<double, 2>> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        const double pi = std::acos(-1.0);
        const auto cylinder = [](const double p[3]) { return std::fabs(std::hypot(p[0], p[1]) - 1000.0); };
        v.push_back({"cylinder band", 2.0,
                     RevolvedArray(1, {0, 0, 1, 1}, {{1, 0, 1}, {1, 2, 1}}, {Polyline(square)}), cylinder,
                     4.0 * pi});
        v.push_back({"sphere", 1.0,
                     RevolvedArray(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                   {{0, -1, 1}, {1, -1, h}, {1, 0, 1}, {1, 1, h}, {0, 1, 1}}, {Polyline(square)}),
                     [](const double p[3]) { return std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1000.0); },
                     4.0 * pi});
        const std::vector<std::array<double, 2>> hole{
            {0.125, 0.125}, {0.125, 0.375}, {0.375, 0.375}, {0.375, 0.125}, {0.125, 0.125}};
        v.push_back({"torus with a hole", 4.0,
                     RevolvedArray(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                                   {{4, 0, 1}, {4, 1, h}, {3, 1, 1}, {2, 1, h}, {2, 0, 1}, {2, -1, h}, {3, -1, 1},
                                    {4, -1, h}, {4, 0, 1}},
                                   {Polyline(hole)}),
                     [](const double p[3]) {
                         return std::fabs(std::hypot(std::hypot(p[0], p[1]) - 3000.0, p[2]) - 1000.0);
                     },
                     4.0 * pi * pi * 3.0 - (pi / 2.0) * (3.0 * pi / 2.0)});
        // The hole (u 0.875 .. 1.125, v 0.25 .. 0.75, clockwise) cut where it crosses the seam.
        const TrimSegments across{{0.875, 0.25, 0.875, 0.75}, {0.875, 0.75, 1, 0.75}, {0, 0.75, 0.125, 0.75},
                                  {0.125, 0.75, 0.125, 0.25}, {0.125, 0.25, 0, 0.25}, {1, 0.25, 0.875, 0.25}};
        v.push_back({"cylinder with a hole across the seam", 2.0,
                     RevolvedArray(1, {0, 0, 1, 1}, {{1, 0, 1}, {1, 2, 1}}, {Polyline(square), across}), cylinder,
                     4.0 * pi - pi / 2.0});
        return v;
    }();
    return inputs;
}

double ClosedDeviation(const ClosedInput &in, const zolqa_Triangle *list)
{
    const int k = 6;
    double worst = 0.0;
    for (const zolqa_Triangle *t = list; t != nullptr; t = t->next)
        for (int a = 0; a <= k; ++a)
            for (int b = 0; a + b <= k; ++b) {
                const double wa = static_cast<double>(a) / k, wb = static_cast<double>(b) / k, wc = 1.0 - wa - wb;
                double P[3];
                for (int c = 0; c < 3; ++c)
                    P[c] = wa * t->corner[0][c] + wb * t->corner[1][c] + wc * t->corner[2][c];
                worst = std::max(worst, in.distance(P));
            }
    return worst;
}

// The area of the triangles of the list.
double MeshArea(const zolqa_Triangle *list)
{
    double area = 0.0;
    for (const zolqa_Triangle *t = list; t != nullptr; t = t->next) {
        double e1[3], e2[3];
        for (int c = 0; c < 3; ++c) {
            e1[c] = t->corner[1][c] - t->corner[0][c];
            e2[c] = t->corner[2][c] - t->corner[0][c];
        }
        area += 0.5 * std::sqrt(std::pow(e1[1] * e2[2] - e1[2] * e2[1], 2) + std::pow(e1[2] * e2[0] - e1[0] * e2[2], 2) +
                                std::pow(e1[0] * e2[1] - e1[1] * e2[0], 2));
    }
    return area;
}

void BM_TessellateClosed(benchmark::State &state)
{
    const ClosedInput &in = ClosedInputs()[state.range(0)];
    const double tol = 1000.0 * in.size * std::pow(10.0, -2.0 - static_cast<double>(state.range(1)));
    state.SetLabel(std::string(in.name) + " tol " + std::to_string(tol));
    Interface()->setTolerance(tol);
    zolqa_Triangle *list = nullptr;
    const int triangles = Tessellate(in.elements, &list);
    if (triangles <= 0) {
        state.SkipWithError("the tessellation failed");
        host.FreeAll();
        return;
    }
    const double deviation = ClosedDeviation(in, list);
    const double area = MeshArea(list) / 1e6;
    host.FreeAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tessellate(in.elements, &list));
        host.FreeAll();
    }
    state.counters["triangles"] = triangles;
    state.counters["max_dev"] = deviation;
    state.counters["max_dev/tol"] = deviation / tol;
    state.counters["area_err"] = (area - in.area) / in.area;
}
BENCHMARK(BM_TessellateClosed)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace
