// Tests of models: slots, paging files, the current model, named parameters, entity
// numbers and the table, the walk over entities, paged arrays and type lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "mda_test_support.h"
#include "olm.h"

namespace {
using namespace mda_test;

// The base fixture starts the library, and the tests open their models through its Open helper. A
// test may leave models open when its body ends, so anything handed to a model by address has to
// outlive the body.
class MdaModel : public Library {
protected:
    // Paging files this process holds open in the folder; none may have a name there.
    size_t PagingFiles() const
    {
        // The check is an EXPECT, because an ASSERT returns without a value and cannot be used in
        // a function that returns one. The count still comes back after a failure, and the calling
        // test goes on.
        EXPECT_TRUE(folder_.Files().empty()) << "a paging file left its name in the folder";
        return folder_.HeldOpen();
    }
};

// ---- slots and paging files ----

TEST_F(MdaModel, SixteenSlotsThenNoMoreModelAndFreedSlotReused)
{
    // Slots are numbered from 1 and handed out lowest first, so the i-th open must give model i.
    // That is why the loops over mda_Models here run from 1 up to and including MDA_MAX_MODELS.
    std::vector<int> models;
    for (int i = 1; i <= MDA_MAX_MODELS; ++i) {
        const int model = Open();
        ASSERT_EQ(model, i);
        models.push_back(model);
        EXPECT_EQ(PagingFiles(), static_cast<size_t>(i)) << "one paging file per open model";
    }
    // The record is filled by hand here because the test needs the status and the output value of
    // a refused open.
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.ddf = &test_ddf;
    // Starting from -1 shows that the failed open itself writes 0 to the output.
    int model = -1;
    EXPECT_EQ(mda_OpenModel(0, &parms, &model), MDA_NO_MORE_MODEL);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(mpm_LastCode(), MDA_NO_MORE_MODEL);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_EQ(PagingFiles(), 16u);

    // With all sixteen slots taken, closing model 3 leaves one free slot, so the next open can
    // only succeed by reusing number 3.
    EXPECT_EQ(mda_CloseModel(0, 3), 0);
    EXPECT_EQ(PagingFiles(), 15u);
    EXPECT_EQ(Open(), 3);

    EXPECT_EQ(mda_CloseAllModels(0), 0);
    EXPECT_TRUE(PagingFiles() == 0);
    for (int i = 1; i <= MDA_MAX_MODELS; ++i)
        EXPECT_EQ(mda_Models[i].in_use, 0);
}

TEST_F(MdaModel, MemoryModelHasNoPagingFile)
{
    // A memory model keeps its pages out of any file, which shows both as no file held open and as
    // a cache size of 0.
    const int model = Open(MDA_OPEN_MEMORY_MODEL);
    ASSERT_NE(model, 0);
    EXPECT_TRUE(PagingFiles() == 0);
    EXPECT_EQ(mda_Models[model].cache_size, 0);
    EXPECT_EQ(mda_CloseModel(0, model), 0);
}

TEST_F(MdaModel, OpenWithoutDefinitionIsRefusedBeforeAnything)
{
    mda_ModelParms parms;
    // The initialised record has a null ddf, so it is refused with the same code as a null record.
    // The refusal comes before a slot, a paging file or the current model is touched, which the
    // checks below confirm one by one.
    mda_InitModelParms(0, &parms);
    int model = -1;
    EXPECT_EQ(mda_OpenModel(0, &parms, &model), MDA_NO_DDF);
    EXPECT_EQ(mda_OpenModel(0, nullptr, &model), MDA_NO_DDF);
    EXPECT_EQ(model, 0);
    EXPECT_TRUE(PagingFiles() == 0);
    EXPECT_EQ(mda_CurrentModel, 0);
    EXPECT_EQ(Open(), 1) << "slot 1 is still free";
}

TEST_F(MdaModel, FailedOpenAfterThePagingFileLeavesNothing)
{
    const int first = Open();
    ASSERT_EQ(first, 1);
    ASSERT_EQ(mda_CurrentModel, first);
    // A definition whose type count is negative fails when the type lists are made,
    // after the paging file exists.
    static const DDF broken = MakeDefinition("broken", -1);
    // Model 1 stays open throughout, so the failing open has a previous current model to give back
    // and one paging file that must survive. The count of 1 afterwards is the file of model 1.
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.ddf = &broken;
    int model = -1;
    EXPECT_NE(mda_OpenModel(0, &parms, &model), 0);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(PagingFiles(), 1u) << "the failed model's paging file is removed";
    EXPECT_EQ(mda_CurrentModel, first) << "the previous current model is current again";
    EXPECT_EQ(mda_CurrentModelRec, &mda_Models[first]);
    // The slot itself must be wiped as well: a page pointer left in slot 2 would outlive the
    // failed model.
    EXPECT_EQ(mda_Models[2].pages, nullptr);
    EXPECT_EQ(Open(), 2) << "the slot is free";
}

TEST_F(MdaModel, FailedPagingFileOpenLeavesNoSlotCurrent)
{
    // The folder named here does not exist, so no paging file can be created in it. The variable
    // is set back before the last open, which would otherwise fail in the same way.
    setenv("ZOLLIB_TMP", (folder_.path() + "/missing/folder").c_str(), 1);
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.ddf = &test_ddf;
    int model = -1;
    const int status = mda_OpenModel(0, &parms, &model);
    EXPECT_NE(status, 0);
    // The exact code is left open; what must hold is that the returned status and the last message
    // agree.
    EXPECT_EQ(status, mpm_LastCode());
    EXPECT_EQ(model, 0);
    EXPECT_EQ(mda_CurrentModel, 0);
    EXPECT_EQ(mda_CurrentModelRec, nullptr);
    EXPECT_EQ(mda_Models[1].in_use, 0);
    EXPECT_EQ(mda_Models[1].pages, nullptr);
    setenv("ZOLLIB_TMP", folder_.path().c_str(), 1);
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(PagingFiles(), 1u);
}

TEST_F(MdaModel, CloseOfAFreeSlotIsRefused)
{
    // These are the ways to miss an open model: 0 lies below the first slot, 1 is in range but not
    // open, 17 is one past the last slot, and -1 is negative.
    for (int model : {0, 1, 17, -1}) {
        // Each refusal may queue a message, so the queue is emptied before every round.
        mpm_DiscardPending(0);
        EXPECT_EQ(mda_CloseModel(0, model), MDA_INVALID_MODEL) << model;
    }
    const int model = Open();
    EXPECT_EQ(mda_CloseModel(0, model), 0);
    EXPECT_EQ(mda_CloseModel(0, model), MDA_INVALID_MODEL) << "closing twice";
}

TEST_F(MdaModel, LibraryStopClosesOpenModels)
{
    ASSERT_NE(Open(), 0);
    ASSERT_NE(Open(), 0);
    ASSERT_EQ(PagingFiles(), 2u);
    // Stopping the library must close models that the caller left open. It is started again at the
    // end so that the fixture is torn down with the library running.
    zox_Terminate(0);
    EXPECT_TRUE(PagingFiles() == 0);
    EXPECT_EQ(mda_Models[1].in_use, 0);
    EXPECT_EQ(mda_Models[2].in_use, 0);
    ASSERT_EQ(zox_Init(0), 0);
}

// ---- the current model and callbacks ----

struct CallbackLog {
    std::vector<std::string> events;
};
// The callbacks are plain functions without a user argument, so they can only reach the log as a
// global. It outlives a single test and has to be cleared before use.
CallbackLog callback_log;

// This runs before the slot is marked in use, so mda_DefineModelParm must accept a model whose
// in_use is still 0. A non-zero return reports that the definition failed.
int OnOpen(int flags, int model)
{
    callback_log.events.push_back("open " + std::to_string(flags) + " " + std::to_string(model) + " in_use " +
                                  std::to_string(mda_Models[model].in_use));
    // Parameters are defined while the model is opening.
    return mda_DefineModelParm(model, "FROM_OPEN", 0.5) ? 0 : 1;
}
// Reading the parameter here shows that a model's parameters still exist when its close callback
// runs. std::to_string prints six decimals, so 0.5 is logged as 0.500000.
int OnClose(int flags, int model)
{
    callback_log.events.push_back("close " + std::to_string(flags) + " " + std::to_string(model) + " parm " +
                                  std::to_string(mda_GetModelParm(model, "FROM_OPEN")));
    return 0;
}
int OnCurrent(int model)
{
    callback_log.events.push_back("current " + std::to_string(model));
    return 0;
}

TEST_F(MdaModel, CallbacksAndTheCurrentModel)
{
    callback_log.events.clear();
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.ddf = &test_ddf;
    parms.open_cb = OnOpen;
    parms.close_cb = OnClose;
    parms.set_current_cb = OnCurrent;
    int a = 0, b = 0;
    ASSERT_EQ(mda_OpenModel(0, &parms, &a), 0);
    EXPECT_EQ(mda_CurrentModel, a);
    EXPECT_EQ(ddf_CurDDF, &test_ddf);
    EXPECT_EQ(mda_GetModelParm(a, "FROM_OPEN"), 0.5);

    // Flag 1 keeps model a current.
    ASSERT_EQ(mda_OpenModel(MDA_OPEN_KEEP_CURRENT, &parms, &b), 0);
    // Model b was current for a moment while it opened. The flag makes the open switch back to a,
    // which is seen as a further "current 1" event after the open callback of b.
    EXPECT_EQ(mda_CurrentModel, a);
    EXPECT_EQ(mda_CurrentModelRec, &mda_Models[a]);

    EXPECT_EQ(mda_SetCurrentModel(b), 0);
    EXPECT_EQ(mda_SetCurrentModel(b), 0); // already current: no callback
    // Model 0 means no current model. Clearing it succeeds and calls no callback, since there is
    // no model whose callback could be called.
    EXPECT_EQ(mda_SetCurrentModel(0), 0);
    EXPECT_EQ(mda_CurrentModel, 0);
    EXPECT_EQ(mda_CurrentModelRec, nullptr);
    // Number 9 is within the slot range but not open; the refusal leaves the current model as it
    // was.
    EXPECT_EQ(mda_SetCurrentModel(9), MDA_INVALID_MODEL);
    EXPECT_EQ(mda_CurrentModel, 0);

    EXPECT_EQ(mda_SetCurrentModel(b), 0);
    EXPECT_EQ(mda_CloseModel(7, b), 0);
    EXPECT_EQ(mda_CurrentModel, 0) << "closing the current model clears it";

    // The order is part of the contract: a model becomes current before its open callback runs.
    // The first "current 2" on the second row is the explicit switch to b, whose repetition logs
    // nothing; the next follows the clearing to 0. Closing b logs only the close event, with no
    // "current 0" for the clearing.
    const std::vector<std::string> expected = {
        "current 1", "open 0 1 in_use 0",           "current 2", "open 1 2 in_use 0", "current 1",
        "current 2", "current 2", "close 7 2 parm 0.500000",
    };
    EXPECT_EQ(callback_log.events, expected);
}

// ---- named parameters ----

TEST_F(MdaModel, NamedParametersAndTheirDefault)
{
    const int model = Open();
    // Nothing is defined yet, so this is the default, 2 to the power -52, written once in decimal
    // and once exactly. The getter returns it for any unknown name, so a caller cannot tell an
    // undefined parameter from one defined with that value.
    EXPECT_EQ(mda_GetModelParm(model, "MODEL_SPACE_PNT_TOL"), 2.220446049250313e-16);
    EXPECT_EQ(mda_GetModelParm(model, "MODEL_SPACE_PNT_TOL"), 0x1p-52);
    mda_ModelParm *parm = mda_DefineModelParm(model, "MODEL_SPACE_PNT_TOL", 0.001);
    ASSERT_NE(parm, nullptr);
    EXPECT_STREQ(parm->name, "MODEL_SPACE_PNT_TOL");
    EXPECT_EQ(mda_GetModelParm(model, "MODEL_SPACE_PNT_TOL"), 0.001);
    // Defining a name again changes the value in place and returns the same node, so the first
    // pointer still refers to the parameter.
    EXPECT_EQ(mda_DefineModelParm(model, "MODEL_SPACE_PNT_TOL", 0.25), parm) << "the same node";
    EXPECT_EQ(mda_GetModelParm(model, "MODEL_SPACE_PNT_TOL"), 0.25);
    EXPECT_EQ(mda_GetModelParm(model, "MODEL_SPACE_PNT"), 0x1p-52) << "no prefix match";

    // 31 characters fit; 32 are refused rather than cut short.
    const std::string longest(31, 'A');
    const std::string too_long(32, 'A');
    ASSERT_NE(mda_DefineModelParm(model, longest.c_str(), 3.0), nullptr);
    EXPECT_EQ(mda_DefineModelParm(model, too_long.c_str(), 4.0), nullptr);
    EXPECT_EQ(mda_GetModelParm(model, longest.c_str()), 3.0);
    // The stored name is the first 31 characters of this one. A lookup that cut its argument to
    // fit would find it and return 3.0 instead of the default.
    EXPECT_EQ(mda_GetModelParm(model, too_long.c_str()), 0x1p-52);

    // Parameters belong to their model.
    const int other = Open();
    EXPECT_EQ(mda_GetModelParm(other, "MODEL_SPACE_PNT_TOL"), 0x1p-52);
    // A model number out of range gives the default when read, but a null pointer when a parameter
    // is defined.
    EXPECT_EQ(mda_GetModelParm(17, "MODEL_SPACE_PNT_TOL"), 0x1p-52);
    EXPECT_EQ(mda_DefineModelParm(17, "X", 1.0), nullptr);
}

TEST_F(MdaModel, ModelInfo)
{
    // The model keeps the address of its definition, as info.ddf shows below, and it is still open
    // when the body ends. The definition is therefore static.
    static const DDF named = MakeDefinition("a_definition_name_longer_than_thirty_nine_characters", 2);
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    std::memset(parms.name, 'N', sizeof parms.name); // no terminator in the record
    parms.ddf = &named;
    parms.keep_backptrs = 1;
    int user = 0;
    parms.user_data = &user;
    int model = 0;
    ASSERT_EQ(mda_OpenModel(0, &parms, &model), 0);
    AddPoint(model, 1);
    AddPoint(model, 2);
    mda_ModelInfo info;
    ASSERT_EQ(mda_GetModelInfo(model, &info), 0);
    // The info record holds at most 39 characters of a name. The unterminated model name and the
    // overlong definition name are both cut there, so the copy must be bounded by length and not
    // rely on finding a terminator.
    EXPECT_EQ(std::string(info.name), std::string(39, 'N'));
    EXPECT_EQ(std::string(info.ddf_name), std::string("a_definition_name_longer_than_thirty_ni"));
    EXPECT_EQ(info.ddf, &named);
    EXPECT_EQ(info.keep_backptrs, 1);
    EXPECT_EQ(info.ddf_version, 402);
    EXPECT_EQ(info.user_data, &user);
    EXPECT_EQ(info.live_count, 2);
    ASSERT_NE(info.type_lists, nullptr);
    EXPECT_EQ(info.type_lists->count[PointIndex()], 2);
    EXPECT_EQ(info.type_lists->count[HolderIndex()], 0);
    EXPECT_EQ(mda_GetModelInfo(model + 1, &info), MDA_INVALID_MODEL);
}

TEST_F(MdaModel, InitModelParmsDefaults)
{
    mda_ModelParms parms;
    // The record is first filled with a non-zero pattern, so a field that the initialisation
    // forgets does not pass as zero by luck.
    std::memset(&parms, 0x5A, sizeof parms);
    EXPECT_EQ(mda_InitModelParms(0, &parms), 0);
    EXPECT_EQ(parms.name[0], '\0');
    EXPECT_EQ(parms.ddf, nullptr);
    EXPECT_EQ(parms.keep_backptrs, 0);
    EXPECT_EQ(parms.paging_stats, 0);
    EXPECT_EQ(parms.page_buffers, 16);
    EXPECT_EQ(parms.block_size, 4096);
    EXPECT_EQ(parms.user_data, nullptr);
    EXPECT_EQ(parms.user_words[0], 0);
    EXPECT_EQ(parms.user_words[1], 0);
    EXPECT_EQ(parms.user_word, 0);
    EXPECT_EQ(parms.open_cb, nullptr);
    EXPECT_EQ(parms.before_restore_cb, nullptr);
    EXPECT_EQ(parms.after_restore_cb, nullptr);
    EXPECT_EQ(parms.close_cb, nullptr);
    EXPECT_EQ(parms.set_current_cb, nullptr);
}

// ---- numbers and the entity table ----

TEST_F(MdaModel, FirstEntityAndReusedNumbers)
{
    const int model = Open(MDA_OPEN_MEMORY_MODEL);
    std::vector<db_ptr> h;
    for (int i = 1; i <= 12; ++i)
        h.push_back(AddPoint(model, i));
    // A handle is the model number shifted left by 27 bits with the entity number below it. For
    // model 1 and entity 1 this is 134217728 + 1 = 134217729.
    EXPECT_EQ(h[0], (static_cast<db_ptr>(model) << 27) | 1u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(mda_PtrNumber(h[i]), i + 1);
    ASSERT_EQ(mda_DeleteEntity(0, h[4]), 0); // number 5
    ASSERT_EQ(mda_DeleteEntity(0, h[8]), 0); // number 9
    // Freed numbers are reused last in, first out: 5 and then 9 were freed, so 9 comes back first
    // and then 5. Only when none is left does the next fresh number, 13, follow.
    EXPECT_EQ(mda_PtrNumber(AddPoint(model, 100)), 9);
    EXPECT_EQ(mda_PtrNumber(AddPoint(model, 101)), 5);
    EXPECT_EQ(mda_PtrNumber(AddPoint(model, 102)), 13);
}

TEST_F(MdaModel, TableGrowsByPagesWithoutMovingEntries)
{
    const int model = Open(MDA_OPEN_MEMORY_MODEL);
    mda_Model *m = &mda_Models[model];
    // One page has 2048 entries, numbers 0 to 2047. Number 0 is reserved, so the first page is
    // full after 2047 entities and the 2048th needs another.
    EXPECT_EQ(m->last_covered, 2047);
    EXPECT_EQ(m->next_number, 1);
    EXPECT_EQ(m->dir_capacity, 1024);
    db_ptr first = AddPoint(model, 1.0);
    const mda_EntityEntry *entry = Entry(first);
    db_ptr last = MDA_NULL_PTR;
    for (int i = 2; i <= 2048; ++i)
        last = AddPoint(model, i);
    EXPECT_EQ(mda_PtrNumber(last), 2048);
    EXPECT_EQ(m->last_covered, 4095) << "number 2048 starts the second page";
    EXPECT_EQ(Entry(first), entry) << "entries do not move";
    EXPECT_EQ(PointX(first), 1.0);
    EXPECT_EQ(PointX(last), 2048.0);

    // Number 1024 x 2048 needs page 1024: the directory doubles.
    ASSERT_EQ(mda__CoverNumber(m, 1024 * 2048), 0);
    EXPECT_EQ(m->dir_capacity, 2048);
    EXPECT_EQ(m->last_covered, 1025 * 2048 - 1);
    // Growing the directory must not move the pages themselves, so entry pointers taken earlier
    // stay usable.
    EXPECT_EQ(Entry(first), entry);
    EXPECT_EQ(PointX(first), 1.0);
}

TEST_F(MdaModel, NoMoreNumbersBeyondTwoToThe27)
{
    const int model = Open(MDA_OPEN_MEMORY_MODEL);
    mda_Model *m = &mda_Models[model];
    // Pretend every number below 2^27 was handed out (the pages stay unallocated).
    const int32_t saved_next = m->next_number;
    // A number has 27 bits in a handle, so 2^27 is the first that would run into the model number.
    m->next_number = 1 << 27;
    db_ptr h = MDA_NULL_PTR;
    EXPECT_EQ(mda__NewNumber(model, &h), MDA_NO_MORE_PTR);
    EXPECT_EQ(h, MDA_NULL_PTR);
    m->next_number = saved_next;
    // And the directory cannot pass 65536 pages.
    const int32_t saved_capacity = m->dir_capacity, saved_covered = m->last_covered;
    m->dir_capacity = MDA_MAX_DIRECTORY;
    // 65536 pages of 2048 entries make exactly 2^27 numbers, so the directory limit and the handle
    // limit meet at the same number. The number asked for next would start page 65536, one past
    // the last allowed.
    m->last_covered = MDA_MAX_DIRECTORY * 2048 - 1;
    EXPECT_EQ(mda__CoverNumber(m, MDA_MAX_DIRECTORY * 2048), MDA_NO_MORE_PTR);
    m->dir_capacity = saved_capacity;
    m->last_covered = saved_covered;
}

TEST_F(MdaModel, ValidHandles)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1), b = AddPoint(model, 2);
    ASSERT_EQ(mda_DeleteEntity(0, b), 0);
    const db_ptr c = AddPoint(model, 3);
    // A handle holds only the model and the number, so c equals the old b. A stale handle becomes
    // valid again once its number is reused, and it then refers to the new entity.
    ASSERT_EQ(mda_PtrNumber(c), mda_PtrNumber(b));
    const db_ptr d = AddPoint(model, 4);
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_RESERVE, d), 0);
    const db_ptr e = AddPoint(model, 5);
    ASSERT_EQ(mda_DeleteEntity(0, e), 0);
    struct Case {
        db_ptr handle;
        int valid;
    };
    const Case cases[] = {
        {MDA_NULL_PTR, 0},
        {a, 1},
        {c, 1},
        {mda_MakePtr(model, 0), 0},      // number 0 is reserved
        {d, 0},                          // RESERVED
        {e, 0},                          // DELETED
        {mda_MakePtr(model, 6), 0},      // not handed out yet
        {mda_MakePtr(model, 2047), 0},
        {mda_MakePtr(model + 1, 1), 0},  // model not open
        {mda_MakePtr(17, 1), 0},
        {mda_MakePtr(31, 1), 0},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(mda_IsValidPtr(k.handle), k.valid) << std::hex << k.handle;
        // Asking for the type of an invalid handle gives MDA_NO_TYPE, so the type query can be
        // made without checking the handle first.
        EXPECT_EQ(mda_GetEntityTF(k.handle), k.valid ? kPointTF : MDA_NO_TYPE) << std::hex << k.handle;
    }
}

std::vector<db_ptr> visited;
int stop_at = 0;
// The handle is recorded before the stop is decided, so the entity that ends a walk is also in the
// list. A stop_at of 0 lets the walk run to its end, because no entity has number 0.
int Visit(db_ptr handle)
{
    visited.push_back(handle);
    return mda_PtrNumber(handle) == stop_at ? 1 : 0;
}

TEST_F(MdaModel, ForEachEntitySkipsReservedAndDeleted)
{
    const int model = Open();
    std::vector<db_ptr> h;
    for (int i = 1; i <= 6; ++i)
        h.push_back(AddPoint(model, i));
    ASSERT_EQ(mda_DeleteEntity(0, h[1]), 0);                  // 2 deleted
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_RESERVE, h[4]), 0); // 5 reserved
    stop_at = 0;
    visited.clear();
    EXPECT_EQ(mda_ForEachEntity(0, model, Visit), 0);
    EXPECT_EQ(visited, (std::vector<db_ptr>{h[0], h[2], h[3], h[5]}));
    visited.clear();
    EXPECT_EQ(mda_ForEachEntity(MDA_FOREACH_DESCENDING, model, Visit), 0);
    EXPECT_EQ(visited, (std::vector<db_ptr>{h[5], h[3], h[2], h[0]}));
    visited.clear();
    // The walk passes 1 and 3, then ends at 4 by the visitor's non-zero return, so 6 is not
    // visited. The caller learns of it through MDA_WALK_STOP.
    stop_at = 4;
    EXPECT_EQ(mda_ForEachEntity(0, model, Visit), MDA_WALK_STOP);
    EXPECT_EQ(visited, (std::vector<db_ptr>{h[0], h[2], h[3]}));
    visited.clear();
    // Walking a model that is not open counts as an empty walk, not as an error.
    EXPECT_EQ(mda_ForEachEntity(0, model + 1, Visit), 0);
    EXPECT_TRUE(visited.empty());
}

// ---- paged arrays ----

TEST_F(MdaModel, PagedArrayPagesOnFirstTouch)
{
    mda_PagedArray *a = nullptr;
    // A new array has a directory but no pages, hence a last page of -1. Each page takes 12 x 2048
    // = 24576 bytes and is made when an element on it is first put.
    ASSERT_EQ(mda__CreatePagedArray(MDA_PAGED_ZERO, 12, &a), 0);
    EXPECT_EQ(a->capacity, 1024);
    EXPECT_EQ(a->per_page, 2048);
    EXPECT_EQ(a->page_bytes, 12 * 2048);
    EXPECT_EQ(a->last_page, -1);
    std::map<int32_t, int32_t> reference;
    // The numbers are picked by page: 1 and 2047 lie on page 0, 2048 starts page 1, 5000 is on
    // page 2 and 3 x 2048 + 7 on page 3. Page 1024 then forces the directory from 1024 to 2048,
    // and page 3000 forces it to 4096.
    const int32_t numbers[] = {1, 2047, 2048, 5000, 3 * 2048 + 7, 1024 * 2048 + 3, 3000 * 2048};
    for (int32_t n : numbers) {
        // The three words differ, so an element written with a wrong size or offset is noticed
        // when it is read back.
        const int32_t value[3] = {n, -n, n ^ 0x5555};
        ASSERT_EQ(mda__PagedArrayPut(a, n, value), 0) << n;
        reference[n] = n;
    }
    EXPECT_EQ(a->capacity, 4096) << "the directory doubled to cover page 3000";
    EXPECT_EQ(a->last_page, 3000);
    for (int32_t n : numbers) {
        void *element = nullptr;
        ASSERT_EQ(mda__PagedArrayGet(a, n, &element), 0);
        const auto *value = static_cast<const int32_t *>(element);
        EXPECT_EQ(value[0], n);
        EXPECT_EQ(value[1], -n);
        EXPECT_EQ(value[2], n ^ 0x5555);
    }
    // Untouched elements of a touched page are zero; an untouched page does not exist.
    const auto *zero = static_cast<const int32_t *>(mda__PagedArrayPeek(a, 2049));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero[0] | zero[1] | zero[2], 0);
    EXPECT_EQ(mda__PagedArrayPeek(a, 10 * 2048), nullptr);
    // Number 0 is ignored by a put.
    const int32_t value[3] = {9, 9, 9};
    // The put reports success but must leave element 0 zero, although its page exists since number
    // 1 was put.
    EXPECT_EQ(mda__PagedArrayPut(a, 0, value), 0);
    const auto *element0 = static_cast<const int32_t *>(mda__PagedArrayPeek(a, 0));
    ASSERT_NE(element0, nullptr);
    EXPECT_EQ(element0[0] | element0[1] | element0[2], 0);
    // Beyond 65536 pages.
    EXPECT_EQ(mda__PagedArrayAddPage(a, 65536), MDA_NO_MORE_PTR);
    EXPECT_EQ(mda__FreePagedArray(a), 0);
    EXPECT_EQ(mda__FreePagedArray(nullptr), MDA_NULL_MEMPTR);
}

// ---- type lists ----

// Runs a sequence of appends (+n) and removes (-n) on type 1 against a std::list.
void CheckTypeListSequence(const std::vector<int> &steps)
{
    mda_TypeLists *lists = nullptr;
    ASSERT_EQ(mda__CreateTypeLists(0, 3, &lists), 0);
    std::list<db_ptr> reference;
    // Type 1 is the middle of three, so an update that lands on a neighbouring type shows in the
    // counts of types 0 and 2.
    const int t = 1;
    for (int step : steps) {
        const db_ptr p = mda_MakePtr(1, step > 0 ? step : -step);
        if (step > 0) {
            ASSERT_EQ(mda__TypeListAppend(lists, t, p), 0);
            reference.push_back(p);
        } else {
            ASSERT_EQ(mda__TypeListRemove(lists, t, p), 0);
            // std::list::remove does nothing when the value is absent, which matches the success
            // expected from the library for the same case.
            reference.remove(p);
        }
        // Forwards and backwards through the links, and the bookkeeping.
        std::vector<db_ptr> forward, backward;
        // The links lie in a paged array indexed by entity number, and each holds the full handles
        // of its neighbours, with 0 at either end. The backward walk inserts at the front, so both
        // walks must give the same order.
        for (db_ptr q = lists->first[t]; q != 0;
             q = static_cast<mda_TypeLink *>(mda__PagedArrayPeek(lists->links, mda_PtrNumber(q)))->next)
            forward.push_back(q);
        for (db_ptr q = lists->last[t]; q != 0;
             q = static_cast<mda_TypeLink *>(mda__PagedArrayPeek(lists->links, mda_PtrNumber(q)))->prev)
            backward.insert(backward.begin(), q);
        const std::vector<db_ptr> expected(reference.begin(), reference.end());
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(lists->count[t], static_cast<int32_t>(reference.size()));
        // The list also keeps the member before its last one. For 1, 3, 4 this is 3; after 4 is
        // removed it is 1, and with fewer than two members it is 0.
        const db_ptr last_but_one = reference.size() >= 2 ? *std::next(reference.rbegin()) : 0;
        EXPECT_EQ(lists->last_but_one[t], last_but_one);
        EXPECT_EQ(lists->count[0] + lists->count[2], 0);
    }
    mda__FreeTypeLists(lists);
}

TEST_F(MdaModel, TypeListsAgainstAReferenceList)
{
    // The sequences remove from the front, the back and the middle, empty the list and append
    // removed members again. The fourth goes 1 2 3, then 1 3, 1 3 4, 1 3, 3, 3 5, 5 and empty.
    const std::vector<std::vector<int>> sequences = {
        {1, -1},
        {1, 2, 3, -1, -2, -3},
        {1, 2, 3, -3, -2, -1},
        {1, 2, 3, -2, 4, -4, -1, 5, -3, -5},
        {1, 2, -2, 2, 3, -1, 1},
        {7, 8, 9, 10, -9, -10, 11, -7, -11, -8},
        {1, -5, 2, -5}, // removing a member that is not there changes nothing
    };
    for (const auto &sequence : sequences) {
        SCOPED_TRACE(testing::PrintToString(sequence));
        CheckTypeListSequence(sequence);
    }
}

TEST_F(MdaModel, TypeListCursorMovesOffARemovedEntity)
{
    mda_TypeLists *lists = nullptr;
    ASSERT_EQ(mda__CreateTypeLists(0, 1, &lists), 0);
    for (int n = 1; n <= 3; ++n)
        mda__TypeListAppend(lists, 0, mda_MakePtr(1, n));
    // The cursor is set by the first append and does not follow later ones. Removing the entity
    // under it must move it to the next member, or it would point at something no longer in the
    // list.
    EXPECT_EQ(lists->cursor[0], mda_MakePtr(1, 1));
    mda__TypeListRemove(lists, 0, mda_MakePtr(1, 1));
    EXPECT_EQ(lists->cursor[0], mda_MakePtr(1, 2));
    mda__FreeTypeLists(lists);
}

TEST_F(MdaModel, DuplicateTypeListEntryIsRefusedAndPrinted)
{
    mda_TypeLists *lists = nullptr;
    ASSERT_EQ(mda__CreateTypeLists(0, 2, &lists), 0);
    const db_ptr p = mda_MakePtr(1, 4), q = mda_MakePtr(1, 6);
    ASSERT_EQ(mda__TypeListAppend(lists, 0, p), 0);
    // The only member, whose link is still empty, and a member in the middle.
    testing::internal::CaptureStderr();
    // An only member has no neighbours, so its link looks like that of an entity in no list. The
    // duplicate check therefore cannot rest on the link alone.
    EXPECT_EQ(mda__TypeListAppend(lists, 0, p), MDA_DUPLICATE_ENTLIST_ENTRY);
    ASSERT_EQ(mda__TypeListAppend(lists, 0, q), 0);
    ASSERT_EQ(mda__TypeListAppend(lists, 0, mda_MakePtr(1, 9)), 0);
    EXPECT_EQ(mda__TypeListAppend(lists, 0, q), MDA_DUPLICATE_ENTLIST_ENTRY);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("MDA_DUPLICATE_ENTLIST_ENTRY"), std::string::npos) << printed;
    EXPECT_NE(printed.find("is already defined in the current entity list"), std::string::npos) << printed;
    EXPECT_EQ(mpm_PendingCount(), 0) << "printed at once, not queued";
    // The members are 4, 6 and 9; neither refused append was counted.
    EXPECT_EQ(lists->count[0], 3);
    mda__FreeTypeLists(lists);
}

TEST_F(MdaModel, EntitiesJoinAndLeaveTheirTypeList)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1), b = AddPoint(model, 2), c = AddPoint(model, 3);
    const mda_TypeLists *lists = mda_Models[model].type_lists;
    EXPECT_EQ(lists->count[PointIndex()], 3);
    EXPECT_EQ(lists->first[PointIndex()], a);
    EXPECT_EQ(lists->last[PointIndex()], c);
    // Removing the first member makes its successor b the new first. The type count and the
    // model's live count are kept separately and must both fall from 3 to 2.
    ASSERT_EQ(mda_DeleteEntity(0, a), 0);
    EXPECT_EQ(lists->count[PointIndex()], 2);
    EXPECT_EQ(lists->first[PointIndex()], b);
    EXPECT_EQ(mda_Models[model].live_count, 2);
}

} // namespace
