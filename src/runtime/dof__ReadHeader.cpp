// dof__ReadHeader.cpp - reads and checks the header of a block in use.
#include "dof_private.h"

#include "mpm.h"

namespace {

uint32_t get_le(const uint8_t *p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

int dof__ReadHeader(dof_File *file, int32_t offset, dof_BlockHeader *header)
{
    if (offset < DOF_HEADER_SIZE || offset >= file->end)
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, dof__Path(file));
    uint8_t bytes[DOF_HEADER_SIZE];
    const int rc = dof__Transfer(0, file, DOF_HEADER_SIZE, offset - DOF_HEADER_SIZE, bytes);
    if (rc != 0)
        return rc;
    header->requested = static_cast<int32_t>(get_le(bytes + 0, 4));
    header->capacity = static_cast<int32_t>(get_le(bytes + 4, 4));
    header->list_index = static_cast<int16_t>(get_le(bytes + 8, 2));
    for (int i = 0; i < 6; ++i)
        header->reserved[i] = bytes[10 + i];
    const uint32_t mark = get_le(bytes + 10, 4);
    // Anything but a block in use that lies inside the file is not a block to use.
    if (mark != DOF__MARK_IN_USE || header->list_index != file->list_count || header->requested <= 0 ||
        header->capacity < header->requested || header->capacity > file->end - offset)
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, dof__Path(file));
    return 0;
}
