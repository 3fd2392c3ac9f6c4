// gdx__ApproxOffPlaneIsoCurve - one iso curve of an offset plane: a straight line at the
// offset distance, drawn as its ends (num_u_points evenly spaced points under
// NUM_OF_POINTS).
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {
struct OffsetPlane {
    const gdx_plane *rec;
    double d;
};

// S + d unit(Su x Sv) of the plane at (u, v).
int offset_point(int flags, const void *r, double u, double v, double point[3])
{
    const auto *op = static_cast<const OffsetPlane *>(r);
    double table[GDX_SURF_STRIDE + 2][3];
    if (int status = gdx__EvalPlane(flags, op->rec, 1, u, v, table))
        return status;
    double n[3];
    mth_Cross(table[1], table[GDX_SURF_STRIDE], n);
    if (mth_Normalize(3, n, n) != 0)
        return mpm_IssueMessage(0, GDX_DEGEN_PARM, MPM_ERROR);
    for (int c = 0; c < 3; ++c)
        point[c] = table[0][c] + op->d * n[c];
    return 0;
}
} // namespace

int gdx__ApproxOffPlaneIsoCurve(int flags, const gdx_plane *rec, double d, int direction, double value,
                                double start, double end)
{
    const bool normalised = (flags & GDX_NORMALISED) != 0;
    // Normalised values need both extents.
    if (normalised && (rec->u_parm < 0.0 || rec->v_parm < 0.0))
        return mpm_IssueMessage(0, GDX_UNBOUNDEDPLANE, MPM_ERROR);
    int n = 0;
    if (int status = gdx__IsoLineCount(&n))
        return status;
    const OffsetPlane op{rec, d};
    gdx__IsoSampling s{};
    s.point = offset_point;
    s.rec = &op;
    s.flags = flags;
    s.direction = direction;
    s.value = value;
    s.start = start;
    s.end = end;
    s.n = n;
    const double full[4] = {0.0, 0.0, rec->u_parm, rec->v_parm};
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        s.range[i] = normalised ? unit[i] : full[i];
    return gdx__IsoSampleClosedForm(s);
}
