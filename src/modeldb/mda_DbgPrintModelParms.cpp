// mda_DbgPrintModelParms - a model's named parameters in name order.
#include "mda_dbg_private.h"
#include "otm.h"

namespace {
// In-order walk of the parameter tree; leaves the tree's cycling state alone.
void print_nodes(const otm_Node *node, FILE *out)
{
    if (!node)
        return;
    print_nodes(node->left, out);
    const auto *parm = static_cast<const mda_ModelParm *>(node->data);
    std::fprintf(out, "%.*s = %g\n", MDA_PARM_NAME_SIZE - 1, parm->name, parm->value);
    print_nodes(node->right, out);
}
} // namespace

int mda_DbgPrintModelParms(int /*flags*/, int model)
{
    if (model == 0)
        return 0;
    const mda_Model *m = mda__DbgOpenModel(model);
    if (!m)
        return mda__DbgReport(MDA_INVALID_MODEL, MPM_ERROR);
    FILE *out = mda__DbgOut();
    if (m->parms)
        print_nodes(m->parms->root, out);
    std::fputs("\n\n", out);
    return 0;
}
