// gdx__CompCurveBreaks - the break parameters of a composite curve: the breaks of its
// members laid into the composite's parameter, and the joints between the members.
#include <vector>

#include "gdx_props_private.h"

int gdx__CompCurveBreaks(int, const gdx_comp_curve *rec, double tol, double **parms, int *count)
{
    *parms = nullptr;
    *count = 0;
    gdx_CurveRange whole;
    if (int status = gdx__CompCurveRange(0, rec, whole))
        return status;
    std::vector<double> values;
    double x = whole[0];
    for (int i = 0; i < rec->num_of_curves; ++i) {
        double *member = nullptr;
        int n = 0;
        if (int status = gdx_GetCurveBreakParms(0, rec->curves[i], tol, &member, &n))
            return status;
        gdx__MallocGuard free_member(member);
        gdx_CurveRange range;
        if (int status = gdx_GetCurveRange(0, rec->curves[i], range))
            return status;
        const bool reversed = rec->sense != nullptr && rec->sense[i] != 1;
        for (int k = 0; k < n; ++k)
            values.push_back(reversed ? x + (range[1] - member[k]) : x + (member[k] - range[0]));
        // Members follow each other as the evaluation places them: by their parm_range
        // entries when the composite has them.
        x += rec->parm_range != nullptr ? rec->parm_range[i] : range[1] - range[0];
        if (i + 1 < rec->num_of_curves)
            values.push_back(x);
    }
    // A reversed member's breaks come in descending order.
    int n = static_cast<int>(values.size());
    gdx__SortUnique(values.data(), &n);
    return gdx__HandBackList(values.data(), n, parms, count);
}
