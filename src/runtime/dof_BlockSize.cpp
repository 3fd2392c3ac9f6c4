// dof_BlockSize.cpp - the requested size of a block.
#include "dof_private.h"

#include "mpm.h"

int dof_BlockSize(dof_File *file, int32_t offset, int32_t *size)
{
    if (file == nullptr || size == nullptr)
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, dof__Path(file));
    // Without free-space management blocks carry no header to ask.
    if (!(file->open_flags & DOF_FREE_SPACE))
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, dof__Path(file));
    dof_BlockHeader header;
    const int rc = dof__ReadHeader(file, offset, &header);
    if (rc != 0)
        return rc;
    *size = header.requested;
    return 0;
}
