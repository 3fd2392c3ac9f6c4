// zolqa_MakeSurface - the surface of a checked input array as a NURB surface of the
// model, its control points scaled to the model units and made homogeneous.
#include <cstring>

#include "gcr.h"
#include "zolqa_private.h"

namespace {
constexpr int kIndependent = 0x10000; // a block without an owner, for the creator to take over
constexpr double kScale = 1000.0;     // model units per host unit
} // namespace

int zolqa_MakeSurface(const double *data, const zolqa_InputLayout &in, int model, db_ptr *surface)
{
    *surface = MDA_NULL_PTR;
    const int32_t u_count = in.u_order + in.nu;
    const int32_t v_count = in.v_order + in.nv;
    double *u_knots = nullptr;
    double *v_knots = nullptr;
    double **net = nullptr;
    if (mda_AllocMem(kIndependent, nullptr, static_cast<int32_t>(u_count * sizeof(double)), &u_knots) != 0)
        return ZOLQA_NO_MEMORY;
    if (mda_AllocMem(kIndependent, nullptr, static_cast<int32_t>(v_count * sizeof(double)), &v_knots) != 0) {
        mda_FreeMem(0, u_knots);
        return ZOLQA_NO_MEMORY;
    }
    if (mda_AllocArray(0, nullptr, sizeof(double), &net, 2, in.nv, 4 * in.nu) != 0) {
        mda_FreeMem(0, u_knots);
        mda_FreeMem(0, v_knots);
        return ZOLQA_NO_MEMORY;
    }
    std::memcpy(u_knots, data + in.u_knots, static_cast<std::size_t>(u_count) * sizeof(double));
    std::memcpy(v_knots, data + in.v_knots, static_cast<std::size_t>(v_count) * sizeof(double));
    const double u_range[2] = {u_knots[0], u_knots[u_count - 1]};
    const double v_range[2] = {v_knots[0], v_knots[v_count - 1]};

    const bool rational = in.dim == 4;
    const int width = rational ? 4 : 3;
    const double *p = data + in.net;
    for (int32_t j = 0; j < in.nv; ++j)
        for (int32_t i = 0; i < in.nu; ++i, p += width) {
            const double w = rational ? p[3] : 1.0;
            double *q = net[j] + 4 * i;
            q[0] = kScale * w * p[0];
            q[1] = kScale * w * p[1];
            q[2] = kScale * w * p[2];
            q[3] = w;
        }
    // The creator owns the three blocks from here on (kept, or freed on a refusal).
    const int status = gcr_NurbSurf(0, MDA_NULL_PTR, in.u_order - 1, in.v_order - 1, 0, in.nu, in.nv, net, u_knots,
                                    v_knots, u_range, v_range, model, surface);
    if (status != 0)
        return status;
    return *surface != MDA_NULL_PTR ? 0 : ZOLQA_NO_FACETS;
}

