// dof__WritePage.cpp - writes one page buffer to its block file.
#include "dof_private.h"

#include <climits>
#include "mpm.h"
#include "plt.h"

// Writes a buffer's whole page at its place in the file, page 3 of 4096 bytes at 12288, and clears
// the dirty mark only on success, so a failed page still counts as unsaved.
int dof__WritePage(dof_File *file, dof_PageBuffer *buffer)
{
    const int64_t at = static_cast<int64_t>(buffer->page) * file->page_size;
    if (plt_WriteAt(file->descriptor, buffer->data, static_cast<size_t>(file->page_size), at) != 0)
        return mpm_IssueMessage(0, DOF_WRITE_ERR, MPM_ERROR, dof__Path(file));
    // The position field is 32-bit, so larger values are capped.
    const int64_t position = at + file->page_size;
    file->position = position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
    dof__Count(file->physical_writes);
    buffer->dirty = 0;
    return 0;
}
