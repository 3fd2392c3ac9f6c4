// gcc__CCOListToGDXCBS - a new curve-bounded surface with one bound per curve chain.
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "topology_private.h"

int gcc__CCOListToGDXCBS(int option, CCO_LIST *list, db_ptr surface, db_ptr *cbs)
{
    *cbs = MDA_NULL_PTR;
    if (list->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    std::vector<db_ptr> bounds;
    // A failure removes the composite edge curves made so far; their members stay while
    // the loops they came from still hold them.
    auto roll_back = [&](int status) {
        for (db_ptr b : bounds)
            gdx_DeleteEntityTree(0, b);
        return status;
    };
    for (int i = 0; i < list->count; ++i) {
        db_ptr cec = MDA_NULL_PTR;
        if (int status = gcc__CCOToGDXCEC(0, &list->ccos[i], &cec))
            return roll_back(status);
        bounds.push_back(cec);
    }
    int implicit_outer = 0, first_is_outer = 1;
    if (option == 4)
        first_is_outer = 0;
    else if (option == 2) {
        implicit_outer = 1;
        first_is_outer = 0;
    }
    const int model = mda_PtrModel(surface);
    if (int status = gcr_CurveBoundedSurf2(0x10000, list->owner, surface, implicit_outer, first_is_outer,
                                           list->count, bounds.data(), model, cbs))
        return roll_back(status);
    return 0;
}
