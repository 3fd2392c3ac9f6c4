// dof__WriteHeader.cpp - writes a block header in its stored form.
#include "dof_private.h"

namespace {

void put_le(uint8_t *p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

int dof__WriteHeader(dof_File *file, int32_t header_offset, const dof_BlockHeader *header, uint32_t mark)
{
    // Stored little-endian: requested, capacity, list index, then the mark in the
    // reserved bytes, which tells a block in use from a freed one.
    uint8_t bytes[DOF_HEADER_SIZE] = {};
    put_le(bytes + 0, static_cast<uint32_t>(header->requested), 4);
    put_le(bytes + 4, static_cast<uint32_t>(header->capacity), 4);
    put_le(bytes + 8, static_cast<uint16_t>(header->list_index), 2);
    put_le(bytes + 10, mark, 4);
    return dof__Transfer(1, file, DOF_HEADER_SIZE, header_offset, bytes);
}
