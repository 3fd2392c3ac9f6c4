// Tests of the sample host zolqa_tess, run as a program: the bundled examples tessellate into OBJ files whose triangles lie on the closed-form surfaces and cover the trimmed domain, and malformed command lines, files and arrays are refused with their exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "scratch_folder.h"
#include "zolqa/zolqa.h"

namespace {

struct ToolRun {
    int exit = -1;
    std::string out, err;
};

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the sample host with args in the scratch folder (its ZOLLIB_TMP as well).
ToolRun RunTess(const zolqa_test::ScratchFolder &dir, const std::string &args)
{
    const std::string out = dir.path() + "/stdout.txt", err = dir.path() + "/stderr.txt";
    const std::string cmd = std::string(ZOLQA_TESS_PATH) + " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(cmd.c_str());
    ToolRun r;
    r.exit = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

std::string Example(const char *name) { return std::string(ZOLQA_EXAMPLES_DIR) + "/" + name; }

// Whether the library answered that it cannot facet curve-bounded surfaces yet.
bool NotFacettedYet(const ToolRun &r) { return r.exit == 1 && r.err.find("GDX_ENTITYNOTSUPPORTED") != std::string::npos; }

struct Tri {
    double p[3][3];
    double n[3];
};

// The triangles of an OBJ written by the sample host: three vertices and one normal each.
std::vector<Tri> ReadObj(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::vector<double>> v, vn;
    std::vector<Tri> tris;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "v" || kind == "vn") {
            std::vector<double> x(3);
            s >> x[0] >> x[1] >> x[2];
            (kind == "v" ? v : vn).push_back(x);
        } else if (kind == "f") {
            Tri t{};
            for (int k = 0; k < 3; ++k) {
                std::string corner;
                s >> corner;
                size_t vi = 0, ni = 0;
                EXPECT_EQ(std::sscanf(corner.c_str(), "%zu//%zu", &vi, &ni), 2) << line;
                if (vi < 1 || vi > v.size() || ni < 1 || ni > vn.size()) {
                    ADD_FAILURE() << "index out of range: " << line;
                    return {};
                }
                for (int c = 0; c < 3; ++c) {
                    t.p[k][c] = v[vi - 1][c];
                    t.n[c] = vn[ni - 1][c];
                }
            }
            tris.push_back(t);
        }
    }
    return tris;
}

// The triangle count of the summary line "<input>: <n> triangles, ...".
int SummaryCount(const std::string &out)
{
    const size_t at = out.find(": ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 2);
}

double SignedXYArea(const Tri &t)
{
    return 0.5 * ((t.p[1][0] - t.p[0][0]) * (t.p[2][1] - t.p[0][1]) -
                  (t.p[2][0] - t.p[0][0]) * (t.p[1][1] - t.p[0][1]));
}

// The bicubic example's height: its net has x = i/3, y = j/3, so (in input units)
// u = x and v = y, and z is the Bernstein sum of the net's heights.
double BicubicHeight(double u, double v)
{
    static const double z[4][4] = {{0, 0.1, 0.1, 0}, {0.1, 0.4, 0.3, 0.1}, {0.1, 0.3, 0.4, 0.1}, {0, 0.1, 0.1, 0}};
    auto b = [](int i, double t) {
        static const double c[4] = {1, 3, 3, 1};
        return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
    };
    double h = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            h += z[j][i] * b(i, u) * b(j, v);
    return h;
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 1.0;       // the facet tolerance the examples are run at, scaled units
constexpr double kCurveTol = 0.1;  // the fit tolerance of the trimming loops' model curves

// How one bundled example is checked: every vertex on the closed-form surface, and the
// area of the triangles projected along z against the trimmed domain's.
struct ExampleCase {
    const char *file;
    double (*off_surface)(const double p[3]); // distance-like measure of a vertex off the surface
    double off_limit;                         // what the model curves' fit allows a boundary vertex
    double xy_area;                           // expected projected area
    double area_slack;                        // what the chord tolerance allows
};

double OffBicubic(const double p[3]) { return std::fabs(p[2] - 1000.0 * BicubicHeight(p[0] / 1000.0, p[1] / 1000.0)); }
double OffPlane(const double p[3]) { return std::fabs(p[2] - 0.25 * p[1]); }
double OffCylinder(const double p[3]) { return std::fabs(std::hypot(p[0], p[1]) - 1000.0); }

const ExampleCase kExamples[] = {
    // the unit square less a circle of radius 0.2: the polygon of the hole is at most
    // the model curves' fit and the facet tolerance off the circle
    {"bicubic_hole.txt", OffBicubic, kCurveTol + kTol, 1.0e6 - kPi * 200.0 * 200.0, 2.0 * kPi * 200.0 * (kCurveTol + kTol)},
    // 2 x 1 less a square of 0.4, a triangle of 0.08 and a rectangle of 0.18: exact
    {"plane_holes.txt", OffPlane, 1e-6, 2.0e6 - 160000.0 - 80000.0 - 180000.0, 1e-6},
    // a quarter cylinder seen from above: the part of the quarter disc below the ring,
    // not a closed form worth the trouble; the vertex check carries this example
    {"rational_cylinder.txt", OffCylinder, kCurveTol + kTol, -1.0, 0.0},
};

TEST(SampleHost, BundledExamplesTessellateOntoTheirSurfaces)
{
    for (const ExampleCase &ex : kExamples) {
        SCOPED_TRACE(ex.file);
        zolqa_test::ScratchFolder dir("zolqa_tess");
        const std::string obj = dir.path() + "/out.obj";
        const ToolRun r = RunTess(dir, "--tolerance 1 " + Example(ex.file) + " " + obj);
        if (NotFacettedYet(r))
            GTEST_SKIP() << "no facetting of curve-bounded surfaces yet";
        ASSERT_EQ(r.exit, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("status 0"), std::string::npos) << r.out;
        const std::vector<Tri> tris = ReadObj(obj);
        ASSERT_GT(tris.size(), 0u);
        EXPECT_EQ(SummaryCount(r.out), static_cast<int>(tris.size())) << r.out;

        double area = 0, abs_area = 0, worst_off = 0;
        for (const Tri &t : tris) {
            for (const auto &p : t.p)
                worst_off = std::max(worst_off, ex.off_surface(p));
            // the normal is a unit vector on the side the corners turn to
            const double e1[3] = {t.p[1][0] - t.p[0][0], t.p[1][1] - t.p[0][1], t.p[1][2] - t.p[0][2]};
            const double e2[3] = {t.p[2][0] - t.p[0][0], t.p[2][1] - t.p[0][1], t.p[2][2] - t.p[0][2]};
            const double c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            EXPECT_NEAR(std::hypot(t.n[0], t.n[1], t.n[2]), 1.0, 1e-9);
            EXPECT_GT(c[0] * t.n[0] + c[1] * t.n[1] + c[2] * t.n[2], 0.0);
            area += SignedXYArea(t);
            abs_area += std::fabs(SignedXYArea(t));
        }
        EXPECT_LT(worst_off, ex.off_limit);
        if (ex.xy_area > 0) {
            // one orientation throughout (no folds), and the trimmed domain covered
            EXPECT_NEAR(std::fabs(area), abs_area, 1e-9 * abs_area);
            EXPECT_NEAR(std::fabs(area), ex.xy_area, ex.area_slack);
        }
        // the library's paging file is gone: only the OBJ is left in the folder
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"out.obj"});
    }
}

TEST(SampleHost, ReverseTurnsEveryTriangleRound)
{
    zolqa_test::ScratchFolder dir("zolqa_tess");
    const std::string fwd = dir.path() + "/f.obj", rev = dir.path() + "/r.obj";
    const ToolRun first = RunTess(dir, Example("plane_holes.txt") + " " + fwd);
    if (NotFacettedYet(first))
        GTEST_SKIP() << "no facetting of curve-bounded surfaces yet";
    ASSERT_EQ(first.exit, 0) << first.out << first.err;
    ASSERT_EQ(RunTess(dir, "--reverse " + Example("plane_holes.txt") + " " + rev).exit, 0);
    const std::vector<Tri> a = ReadObj(fwd), b = ReadObj(rev);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 0u);
    for (size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(b[i].p[0][c], a[i].p[0][c]);
            EXPECT_EQ(b[i].p[1][c], a[i].p[2][c]);
            EXPECT_EQ(b[i].p[2][c], a[i].p[1][c]);
            EXPECT_NEAR(b[i].n[c], -a[i].n[c], 1e-9);
        }
    }
}

// A bundled example with one line replaced, or dropped when replacement is null (line
// numbers count every line of the file; 0 names the last).
std::string WithLine(const char *file, int line_no, const char *replacement)
{
    std::istringstream in(ReadAll(Example(file)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const size_t at = line_no == 0 ? lines.size() - 1 : static_cast<size_t>(line_no - 1);
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i != at || replacement != nullptr)
            s += (i == at ? std::string(replacement) : lines[i]) + "\n";
    return s;
}

struct RefusedCase {
    const char *name;
    std::string text;  // the input file's content; empty: no file at all
    const char *args;  // the options, before the file names
    bool files;        // whether INPUT and OUTPUT follow
    int exit;
    std::string message; // in standard error or standard output
};

TEST(SampleHost, RefusesBadCommandLinesFilesAndArrays)
{
    const std::string refused = "status " + std::to_string(ZOLQA_BAD_INPUT);
    // in plane_holes.txt line 8 is the pair {L, C}, line 35 the first knot, the last line
    // the last element
    const RefusedCase cases[] = {
        {"missing file", "", "", true, 2, "cannot open"},
        {"three items", "1 2 3\n", "", true, 2, "line 1: 3 items"},
        {"not a number", "# c\n\n0x1p\n", "", true, 2, "line 3: '0x1p' is not a number"},
        {"pair out of range", "1 4294967296\n", "", true, 2, "line 1: '4294967296' is not a 32-bit integer"},
        {"fraction in a pair", "2 0.5\n", "", true, 2, "'0.5' is not a 32-bit integer"},
        {"only comments", "# nothing\n   # here\n", "", true, 2, "no array elements"},
        {"unknown option", "0\n", "--fast ", true, 2, "unknown option '--fast'"},
        {"bad tolerance", "0\n", "--tolerance -1 ", true, 2, "is not a positive number"},
        {"missing tolerance", "", "--tolerance", false, 2, "needs a value"},
        {"no library", "0\n", "--lib /nonexistent/libzolqa.so ", true, 3, "cannot load"},
        // well-formed lines, refused by the library's check of the array
        {"one element short", WithLine("plane_holes.txt", 0, nullptr), "", true, 1, refused},
        {"curve counts disagree", WithLine("plane_holes.txt", 8, "4 11"), "", true, 1, refused},
        {"negative loop count", WithLine("plane_holes.txt", 8, "-4 10"), "", true, 1, refused},
        {"NaN knot", WithLine("plane_holes.txt", 35, "nan"), "", true, 1, refused},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        zolqa_test::ScratchFolder dir("zolqa_tess");
        const std::string in = dir.path() + "/in.txt", obj = dir.path() + "/out.obj";
        if (!c.text.empty())
            std::ofstream(in) << c.text;
        const ToolRun r = RunTess(dir, c.args + (c.files ? in + " " + obj : std::string()));
        EXPECT_EQ(r.exit, c.exit) << r.out << r.err;
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << r.out << r.err;
        EXPECT_NE(access(obj.c_str(), F_OK), 0) << "an OBJ was written";
    }
}

TEST(SampleHost, HelpAndUsage)
{
    zolqa_test::ScratchFolder dir("zolqa_tess");
    const ToolRun help = RunTess(dir, "--help");
    EXPECT_EQ(help.exit, 0);
    EXPECT_EQ(help.out.rfind("usage: zolqa_tess", 0), 0u) << help.out;
    const ToolRun none = RunTess(dir, "");
    EXPECT_EQ(none.exit, 2);
    EXPECT_NE(none.err.find("expected INPUT and OUTPUT"), std::string::npos) << none.err;
}

} // namespace
