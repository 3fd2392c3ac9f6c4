// otm_Delete - free a tree with all its records.
#include <cstdlib>

#include "otm_private.h"

void otm__FreeNodes(otm_Node *root)
{
    if (!root)
        return;
    otm__FreeNodes(root->left);
    otm__FreeNodes(root->right);
    std::free(root->data);
    std::free(root);
}

int otm_Delete(int /*flags*/, otm_Tree *tree)
{
    if (!tree)
        return 0;
    otm__FreeNodes(tree->root);
    std::free(tree);
    return 0;
}
