// libFuzzer target of surface evaluation: the surfaces of each input (and the curves
// they are built on), made as the reader or a host makes them, have their ranges taken
// and are evaluated for points, partial derivatives and, for NURB surfaces, the unit
// normal, at the corners, inside and outside their ranges, and tested for closure.
// Evaluation may refuse a record; it must never read or write out of bounds.
#include <cmath>

#include "fuzz_gdx.h"

namespace {
gdx_SurfDerivs Table()
{
    static double table[GDX_SURF_STRIDE * GDX_SURF_STRIDE][3];
    return table;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_gdx::Start();
    FuzzedDataProvider in(data, size);
    const bool reader = size > 0 && (data[0] & 1);
    const int model = fuzz_gdx::OpenModel();
    const std::vector<db_ptr> made = fuzz_gdx::Make(in, model, true);
    FuzzedDataProvider parms(data, reader ? size : 0);
    FuzzedDataProvider &p = reader ? parms : in;
    for (db_ptr h : made) {
        double range[4] = {0.0, 1.0, 0.0, 1.0};
        if (gdx_GetSurfaceRange(0, h, range) != 0)
            continue; // not a surface, or one without a range
        for (double &r : range)
            if (!std::isfinite(r) || std::fabs(r) > 1e6)
                r = 0.0;
        for (int k = 0; k < 4; ++k) {
            const int flags = p.ConsumeBool() ? GDX_NORMALISED : 0;
            const double u = flags ? fuzz_gdx::Parm(p, 0.0, 1.0) : fuzz_gdx::Parm(p, range[0], range[1]);
            const double v = flags ? fuzz_gdx::Parm(p, 0.0, 1.0) : fuzz_gdx::Parm(p, range[2], range[3]);
            double point[3];
            gdx_EvalSurfPoint(flags, h, u, v, point);
            gdx_EvalSurfDerivs(flags, h, u, v, p.ConsumeIntegralInRange<int>(0, 3), Table());
            void *record = nullptr;
            if (mda_Lock(0, h, &record) == 0) {
                if (gdx_RecordType(record) == GDX_NURB_SURF) {
                    double normal[3], aux[3][3];
                    int kind = 0;
                    gdx__NurbSurfUnitNormal(flags, static_cast<const gdx_nurb_surf *>(record), u, v, point, normal,
                                            aux, &kind);
                }
                mda_Unlock(0, h);
            }
        }
        int u_closed = 0, v_closed = 0;
        gdx_IsSurfaceClosed(0, h, &u_closed, &v_closed);
    }
    fuzz_gdx::Finish();
    return 0;
}
