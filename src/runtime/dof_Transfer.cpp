// dof_Transfer.cpp - reads or writes bytes of a block file through its page buffers.
#include "dof_private.h"

#include "mpm.h"

int dof_Transfer(int write, dof_File *file, int size, int32_t offset, void *buffer)
{
    if (file == nullptr)
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, "");
    // The request counters count the callers' transfers, not the headers moved inside.
    dof__Count(write ? file->write_requests : file->read_requests);
    return dof__Transfer(write, file, size, offset, buffer);
}
