// ugn_private.h - process-wide state of the environment and temporary-name utilities.
#pragma once

#include <cstdint>
#include "ugn.h"

struct olm_List;
struct otm_Tree;

// Alias table: ugn_EnvAlias records ordered by name (strcmp); empty at start.
extern otm_Tree *ugn_AliasTable;
// Heap copies (char *) of every temporary name made, newest first; freed at shut-down.
extern olm_List *ugn_NameList;
// Temporary names made in the ZOLLIB_TMP folder so far.
extern int32_t ugn_NameCounter;
// The last temporary name made in the ZOLLIB_TMP folder.
extern char ugn_NameBuffer[UGN_NAME_BUFFER_SIZE];
// Characters of chance behind the counted part of a name in the ZOLLIB_TMP folder, so
// that another user who can write there cannot take the names ahead of us.
constexpr int UGN_RANDOM_CHARS = 8;
// The source of those characters' bytes: plt_RandomBytes (tests may fix it). 0, or the
// errno value of a failure.
extern int (*ugn__RandomBytes)(void *buffer, size_t size);

// The value stored in name's alias entry when there is one and it is set, otherwise the
// environment's value.
char *ugn__AliasValue(const char *name);
// Compare of the alias table: the key is a name (or a record, whose name comes first).
int ugn__CompareAlias(const void *key, const void *record);
