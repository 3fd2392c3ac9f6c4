// gdx__PolylineBreaks - the break parameters of a polyline: its interior vertices.
#include <vector>

#include "gdx_props_private.h"

int gdx__PolylineBreaks(int, const gdx_polyline *rec, double, double **parms, int *count)
{
    *parms = nullptr;
    *count = 0;
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    std::vector<double> values;
    for (int i = 1; i + 1 < rec->num_of_pnts; ++i)
        values.push_back(i);
    return gdx__HandBackList(values.data(), static_cast<int>(values.size()), parms, count);
}
