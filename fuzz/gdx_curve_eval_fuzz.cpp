// libFuzzer target of curve evaluation: the curves of each input, made as the reader or
// a host makes them, have their ranges taken and are evaluated with derivatives at the
// ends, inside and outside their ranges, plainly and normalised, and tested for closure.
// Evaluation may refuse a record; it must never read or write out of bounds.
#include <cmath>

#include "fuzz_gdx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_gdx::Start();
    FuzzedDataProvider in(data, size);
    const bool reader = size > 0 && (data[0] & 1);
    const int model = fuzz_gdx::OpenModel();
    const std::vector<db_ptr> curves = fuzz_gdx::Make(in, model, false);
    // A reader's input is used up by the text: its parameters come from a copy.
    FuzzedDataProvider parms(data, reader ? size : 0);
    FuzzedDataProvider &p = reader ? parms : in;
    for (db_ptr h : curves) {
        double range[2] = {0.0, 1.0};
        if (gdx_GetCurveRange(0, h, range) != 0 || !std::isfinite(range[0]) || !std::isfinite(range[1]))
            range[0] = 0.0, range[1] = 1.0;
        for (int k = 0; k < 4; ++k) {
            const int flags = p.ConsumeBool() ? GDX_NORMALISED : 0;
            const int n = p.ConsumeIntegralInRange<int>(0, 4);
            const double t = flags ? fuzz_gdx::Parm(p, 0.0, 1.0) : fuzz_gdx::Parm(p, range[0], range[1]);
            double out[5][3];
            gdx_EvalCurveDerivs(flags, h, t, n, out);
        }
        int closed = 0;
        gdx_IsCurveClosed(0, h, &closed);
    }
    fuzz_gdx::Finish();
    return 0;
}
