// gdx__ApproxListSpec - the descriptor of the settings list of a new workspace.
#include "gdx_approx_private.h"

namespace {
const int32_t gdx__ApproxListInitial = 0;
} // namespace

int gdx__ApproxListCallback()
{
    return 0;
}

int gdx__ApproxListSpec(int /*flags*/, eam_Desc *desc)
{
    if (!desc)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    desc->id = 0;
    desc->element_size = static_cast<int32_t>(sizeof gdx__ApproxListInitial);
    desc->callback = gdx__ApproxListCallback;
    desc->initial = &gdx__ApproxListInitial;
    return 0;
}
