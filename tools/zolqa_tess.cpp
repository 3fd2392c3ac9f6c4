// zolqa_tess.cpp - the sample host: loads libzolqa.so, reads one trimmed surface in the input array's text form, tessellates it and writes the triangles as an OBJ file with a one-line summary.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "zolqa/zolqa.h"
#include "zolqa_array_text.h"

namespace {

// Exit codes.
constexpr int kExitOk = 0;          // tessellated, triangles written
constexpr int kExitStatus = 1;      // the library refused the array or the tessellation failed
constexpr int kExitUsage = 2;       // bad command line, or an input or output file problem
constexpr int kExitLibrary = 3;     // the library could not be loaded or started

// The exit status paragraph repeats the kExit values by hand and the option list mirrors the tests
// in ParseOptions, so a change to either has to be made here as well.
const char kUsage[] =
    "usage: zolqa_tess [options] INPUT OUTPUT\n"
    "\n"
    "Tessellates the trimmed NURBS surface in INPUT (the input array in text form, one\n"
    "element a line: two integers an int pair, one number a double; '#' starts a comment;\n"
    "see examples/README.md) with libzolqa.so and writes the triangles to OUTPUT as an OBJ\n"
    "file, in the library's scaled model units (the surface's x, y and z times 1000).\n"
    "Prints one summary line: triangles, time of the tessellation call, status.\n"
    "\n"
    "options:\n"
    "  --tolerance T  facet tolerance in the scaled units (the library's default: 0.01)\n"
    "  --reverse      reversed orientation (every triangle turned round)\n"
    "  --lib PATH     the library to load (default: libzolqa.so next to this program)\n"
    "  --help         this text\n"
    "\n"
    "exit status: 0 triangles written; 1 the library refused the array or the tessellation\n"
    "failed (its status in the summary line, its messages on standard error); 2 a bad\n"
    "command line or an input or output file that cannot be read or written; 3 the library\n"
    "could not be loaded or started.\n";

// The host services: memory from malloc, every block kept so the host frees it at the
// end (the library never frees what it asks for), traces to standard error.
class SampleHost final : public CZolQaHost {
public:
    // Runs at the end of the inner block in Run, after terminate and release, so the library has
    // finished with these blocks before they go.
    ~SampleHost()
    {
        for (void *block : blocks_)
            std::free(block);
    }
    // fputs adds no newline, so line breaks are those in the text itself. The result is 0 whether
    // or not the write worked.
    int print(const char *text) override
    {
        std::fputs(text, stderr);
        return 0;
    }
    void *allocate(int count, int size) override
    {
        // Both factors are positive ints, so their product stays below 2^62 and cannot wrap in 64
        // bits. The limit therefore sees the true size, even where size_t is only 32 bits wide.
        if (count <= 0 || size <= 0 || static_cast<uint64_t>(count) * static_cast<uint64_t>(size) > SIZE_MAX / 2)
            return nullptr;
        void *block = std::malloc(static_cast<size_t>(count) * static_cast<size_t>(size));
        // A failed malloc is passed on as null and not recorded, so blocks_ holds real blocks
        // only.
        if (block != nullptr)
            blocks_.push_back(block);
        return block;
    }

private:
    std::vector<void *> blocks_;
};

// The two file names point into argv and are not copied, so they stay valid for the whole run.
// tolerance means something only when has_tolerance is set; otherwise Run leaves the library's own
// default in place.
struct Options {
    const char *input = nullptr;
    const char *output = nullptr;
    std::string lib;
    bool reverse = false;
    bool has_tolerance = false;
    double tolerance = 0.0;
};

// The folder of this program, for the library beside it; empty when unknown.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink does not end the text with a zero byte, so one byte is held back for the terminator
    // written below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    path[n] = '\0';
    std::string s(path);
    const size_t slash = s.rfind('/');
    // Keeps what precedes the last slash: /opt/z/zolqa_tess gives /opt/z, to which ParseOptions
    // adds /libzolqa.so.
    return slash == std::string::npos ? "" : s.substr(0, slash);
}

// 0 to run, or the exit code (after --help, kExitOk; on an error, kExitUsage).
int ParseOptions(int argc, char **argv, Options &opt)
{
    std::vector<const char *> positional;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kUsage, stdout);
            // Negative because 0 already means run; main turns it into kExitOk. Help ends the scan
            // at once, so later arguments are never looked at.
            return -1;
        }
        if (std::strcmp(a, "--reverse") == 0) {
            opt.reverse = true;
        } else if (std::strcmp(a, "--tolerance") == 0 || std::strcmp(a, "--lib") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zolqa_tess: %s needs a value (see --help)\n", a);
                return kExitUsage;
            }
            // The value is taken whatever it looks like, so --tolerance -1 reaches the number
            // check below and is not reported as an unknown option.
            const char *v = argv[++i];
            // Only --tolerance and --lib get here, and their third characters, t and l, tell them
            // apart. Another option with a value would need its own test.
            if (a[2] == 'l') {
                opt.lib = v;
                continue;
            }
            char *end = nullptr;
            const double t = std::strtod(v, &end);
            // end == v catches text with no number and *end catches a tail such as 0.01mm. strtod
            // also accepts inf and nan, which isfinite turns away.
            if (end == v || *end != '\0' || !std::isfinite(t) || t <= 0.0) {
                std::fprintf(stderr, "zolqa_tess: --tolerance '%s' is not a positive number\n", v);
                return kExitUsage;
            }
            opt.has_tolerance = true;
            // A lone dash falls through to the file names, where it is an ordinary name and not
            // standard input.
            opt.tolerance = t;
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "zolqa_tess: unknown option '%s' (see --help)\n", a);
            return kExitUsage;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "zolqa_tess: expected INPUT and OUTPUT, got %zu file names (see --help)\n",
                     positional.size());
        return kExitUsage;
    }
    opt.input = positional[0];
    opt.output = positional[1];
    // With no --lib and no known folder, the bare name contains no slash, so dlopen looks for it
    // along the loader's search path.
    if (opt.lib.empty()) {
        const std::string folder = ProgramFolder();
        opt.lib = folder.empty() ? "libzolqa.so" : folder + "/libzolqa.so";
    }
    return 0;
}

// The triangles in the order the library made them (the list holds the last one first).
std::vector<const zolqa_Triangle *> InMadeOrder(const zolqa_Triangle *list)
{
    // The entries point at the library's own nodes, so they are usable only while the host still
    // holds that memory. A null list gives an empty vector.
    std::vector<const zolqa_Triangle *> tris;
    for (const zolqa_Triangle *t = list; t != nullptr; t = t->next)
        tris.push_back(t);
    return {tris.rbegin(), tris.rend()};
}

// Writes the triangles as OBJ: three vertices and one normal per triangle. False with
// errno set when the file cannot be written.
bool WriteObj(const char *path, const char *input, const std::vector<const zolqa_Triangle *> &tris)
{
    FILE *f = std::fopen(path, "w");
    if (f == nullptr)
        return false;
    std::fprintf(f, "# zolqa_tess: %zu triangles of %s, in scaled model units (input x 1000)\n",
                 tris.size(), input);
    for (const zolqa_Triangle *t : tris) {
        for (const auto &c : t->corner)
            std::fprintf(f, "v %.12g %.12g %.12g\n", c[0], c[1], c[2]);
        std::fprintf(f, "vn %.12g %.12g %.12g\n", t->normal[0], t->normal[1], t->normal[2]);
    }
    // OBJ counts from 1, and the vertices are not shared, so triangle i owns vertices 3i+1 to 3i+3
    // and normal i+1. The second triangle (i = 1) becomes f 4//2 5//2 6//2.
    for (size_t i = 0; i < tris.size(); ++i) {
        const size_t v = 3 * i + 1, n = i + 1;
        std::fprintf(f, "f %zu//%zu %zu//%zu %zu//%zu\n", v, n, v + 1, n, v + 2, n);
    }
    const bool ok = std::ferror(f) == 0;
    // Buffered text may reach the disk only on closing, so a full disk can first show up here.
    // fclose comes first in the test so that the file is closed even after an earlier error.
    return std::fclose(f) == 0 && ok;
}

const char *StatusName(int status)
{
    switch (status) {
    case ZOLQA_OK: return "done";
    case ZOLQA_NO_MODEL: return "no model, or the trimming loops could not be built";
    case ZOLQA_NO_MEMORY: return "out of memory";
    case ZOLQA_BAD_INPUT: return "malformed input array";
    case ZOLQA_NO_HOST: return "no host services";
    case ZOLQA_NO_FACETS: return "the facetting gave no triangles";
    default: return "library message code";
    }
}

// Returns the process exit code. The input is read before the library is loaded, so a bad file is
// reported without needing the library at all.
int Run(const Options &opt)
{
    std::vector<zolqa_text::Element> elements;
    std::string error;
    if (!zolqa_text::ReadArrayText(opt.input, elements, error)) {
        std::fprintf(stderr, "zolqa_tess: %s: %s\n", opt.input, error.c_str());
        return kExitUsage;
    }
    // The array bound is a 32-bit count; 2^32 elements would be cast to 0.
    if (elements.size() > UINT32_MAX) {
        std::fprintf(stderr, "zolqa_tess: %s: too many elements for one array\n", opt.input);
        return kExitUsage;
    }

    // RTLD_NOW makes unresolved functions fail here, with a message from dlerror, and not in the
    // middle of a later call.
    void *lib = dlopen(opt.lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "zolqa_tess: cannot load %s: %s\n", opt.lib.c_str(), dlerror());
        return kExitLibrary;
    }
    auto factory = reinterpret_cast<zolqa_GetInterfaceFn>(dlsym(lib, "get_zolqa_interface"));
    CZolQa *zolqa = nullptr;
    if (factory == nullptr || factory(ZOLQA_INTERFACE_VERSION, &zolqa) != 0 || zolqa == nullptr) {
        std::fprintf(stderr, "zolqa_tess: %s gives no interface object of version %d\n", opt.lib.c_str(),
                     ZOLQA_INTERFACE_VERSION);
        dlclose(lib);
        return kExitLibrary;
    }

    int code = kExitOk;
    {
        SampleHost host; // outlives every call that may use it; frees the triangles last
        // Set before init, so the library has its services from the start.
        zolqa->setHost(&host);
        const int started = zolqa->init();
        if (started != 0) {
            std::fprintf(stderr, "zolqa_tess: the library did not start (status %d, 0x%x)\n", started,
                         static_cast<unsigned>(started));
            code = kExitLibrary;
        } else {
            if (opt.has_tolerance)
                zolqa->setTolerance(opt.tolerance);
            SAFEARRAY array{};
            array.cDims = 1;
            array.cbElements = 8;
            // The array borrows the vector's storage, so elements must not grow or be destroyed
            // before tessellate returns.
            array.pvData = elements.data();
            array.rgsabound[0].cElements = static_cast<uint32_t>(elements.size());
            VARIANT input{};
            // Every element goes over as an 8-byte real, int pairs included; their bits travel
            // unchanged and their position tells them from doubles.
            input.vt = VT_ARRAY | VT_R8;
            input.parray = &array;

            zolqa_Triangle *list = nullptr;
            int count = 0;
            // The clock covers the tessellate call alone, without reading, loading or writing.
            const auto t0 = std::chrono::steady_clock::now();
            const int status = zolqa->tessellate(&input, opt.reverse ? 1 : 0, &list, &count);
            const auto t1 = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();

            const std::vector<const zolqa_Triangle *> tris = InMadeOrder(list);
            // The output file is opened only on status 0, so a failed tessellation leaves an
            // existing file untouched.
            if (status == 0 && !WriteObj(opt.output, opt.input, tris)) {
                std::fprintf(stderr, "zolqa_tess: cannot write %s: %s\n", opt.output, std::strerror(errno));
                code = kExitUsage;
            } else if (status != 0) {
                code = kExitStatus;
            }
            char what[64];
            // Positive codes other than ZOLQA_NO_MODEL are shown in hexadecimal; the rest go
            // through StatusName, whose longest text, 50 characters, fits the buffer.
            if (status > 0 && status != ZOLQA_NO_MODEL)
                std::snprintf(what, sizeof what, "library message code 0x%X", static_cast<unsigned>(status));
            else
                std::snprintf(what, sizeof what, "%s", StatusName(status));
            std::printf("%s: %d triangles, %.3f ms, status %d (%s)\n", opt.input, count, ms, status, what);
            std::fflush(stdout);
        }
        // Reached after a failed init too, so both paths give the object back.
        zolqa->terminate();
        zolqa->release();
    }
    // Comes last because the object's code lives in the library and must stay mapped until release
    // has returned.
    dlclose(lib);
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    Options opt;
    const int parsed = ParseOptions(argc, argv, opt);
    if (parsed != 0)
        return parsed < 0 ? kExitOk : parsed;
    return Run(opt);
}
