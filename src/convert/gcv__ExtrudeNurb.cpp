// gcv__ExtrudeNurb - the net of a NURB surface of extrusion: each control point of the
// curve and its copy moved by the vector.
#include "gcv_private.h"

int gcv__ExtrudeNurb(int model, const double vector[3], const gdx_nurb_curve *curve, bool along_v,
                     gcv__Record<void> &record)
{
    static constexpr double kKnots[4] = {0.0, 0.0, 1.0, 1.0};
    const gcv__SweepAcross across{1, 2, kKnots, along_v, false, GDX_NSURF_EXTRUDED, curve->rational != 0};
    if (const int status = gcv__NewSweepSurfRecord(model, curve, across, record))
        return status;
    auto *rec = static_cast<gdx_nurb_surf *>(record.get());
    for (int i = 0; i < curve->num_of_ctrl_pts; ++i) {
        const double *p = curve->ctrl_pts + 4 * i;
        double *a = gcv__SweepPoint(rec, along_v, i, 0), *b = gcv__SweepPoint(rec, along_v, i, 1);
        for (int c = 0; c < 4; ++c)
            a[c] = b[c] = p[c];
        for (int c = 0; c < 3; ++c)
            b[c] += p[3] * vector[c];
    }
    return 0;
}
