// mda_savedmodel_support.h - helpers for the saved-model text tests: a library started
// for one test with a folder for paging and saved files, models of any definition,
// file helpers, the newest pending message, and a flat image of an entity's values
// (taken with the field walk alone) to compare records across models.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ddf.h"
#include "mda.h"
#include "mda_private.h"
#include "mpm.h"
#include "mpm_state.h"
#include "olm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace savedmodel {

class Library : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
    }
    void TearDown() override
    {
        mda_CloseAllModels(0);
        zox_Terminate(0);
    }

    static int Open(const DDF *ddf, char keep_backptrs = 1, int flags = 0)
    {
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "saved");
        parms.ddf = ddf;
        parms.keep_backptrs = keep_backptrs;
        int model = 0;
        EXPECT_EQ(mda_OpenModel(flags, &parms, &model), 0);
        return model;
    }
    std::string Path(const std::string &name) const { return folder_.path() + "/" + name; }

    zolqa_test::ScratchFolder folder_{"mda_saved"};
};

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
inline bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// The text of the newest pending message ("" when there is none) and its code.
inline std::string NewestText()
{
    if (!mpm_state || !mpm_state->pending)
        return "";
    if (mpm_state->pending->count == 0)
        return "";
    const auto *msg = static_cast<const mpm_PendingMsg *>(olm_Get(0, mpm_state->pending, OLM_HEAD));
    return msg && msg->text ? msg->text : "";
}
inline mpm_MsgCode NewestCode()
{
    if (!mpm_state || !mpm_state->pending)
        return 0;
    if (mpm_state->pending->count == 0)
        return 0;
    const auto *msg = static_cast<const mpm_PendingMsg *>(olm_Get(0, mpm_state->pending, OLM_HEAD));
    return msg ? msg->code : 0;
}
// Every pending message's code, newest first.
inline std::vector<mpm_MsgCode> PendingCodes()
{
    std::vector<mpm_MsgCode> codes;
    if (!mpm_state || !mpm_state->pending)
        return codes;
    const int count = mpm_state->pending->count;
    for (int i = 1; i <= count; ++i)
        if (const auto *msg = static_cast<const mpm_PendingMsg *>(olm_Get(0, mpm_state->pending, i)))
            codes.push_back(msg->code);
    return codes;
}

// ---- flat image of an entity ----

// Appends what the walk reports: the type and count of every callback, the bytes of
// numbers, strings by their contents, handles by entity number (the model left out),
// and a union's tag.
inline std::string *flat_out = nullptr;
inline int FlatCB(void *, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    std::string &s = *flat_out;
    char head[32];
    std::snprintf(head, sizeof head, "[%d:%d]", type, static_cast<int>(count));
    s += head;
    if (!address)
        return 0;
    const char *at = static_cast<const char *>(address);
    switch (type) {
    case DDF_T_SHORT: s.append(at, 2 * static_cast<size_t>(count)); break;
    case DDF_T_INT:
    case DDF_T_LONG:
    case DDF_T_COUNT:
    case DDF_T_FLOAT: s.append(at, 4 * static_cast<size_t>(count)); break;
    case DDF_T_DOUBLE: s.append(at, 8 * static_cast<size_t>(count)); break;
    case DDF_T_CHAR: s.append(at, static_cast<size_t>(count)); break;
    case DDF_T_FSTRING: {
        const int32_t length = desc->dims[desc->ndims - 1].a;
        for (int32_t i = 0; i < count; ++i)
            s += std::string(at + i * length, strnlen(at + i * length, static_cast<size_t>(length))) + "|";
        break;
    }
    case DDF_T_VSTRING:
        for (int32_t i = 0; i < count; ++i) {
            const char *p = nullptr;
            std::memcpy(&p, at + i * sizeof p, sizeof p);
            s += p ? std::string("\"") + p + "\"" : std::string("null");
        }
        break;
    case DDF_T_PTR:
        for (int32_t i = 0; i < count; ++i) {
            db_ptr h = 0;
            std::memcpy(&h, at + i * sizeof h, sizeof h);
            s += std::to_string(mda_PtrNumber(h)) + (h && mda_PtrModel(h) == 0 ? "?" : "") + ",";
        }
        break;
    case DDF_T_UNION: s.append(at, 2); break;
    default: break;
    }
    return 0;
}
// The image of a stored entity, or "" when it cannot be locked.
inline std::string Flatten(db_ptr handle)
{
    void *record = nullptr;
    if (mda_Lock(0, handle, &record) != 0)
        return "";
    std::string s;
    const auto *header = static_cast<const mda_EntityHeader *>(record);
    s = "tf" + std::to_string(header->tf) + ":";
    flat_out = &s;
    const int rc = mda_TraverseEntity(0, record, FlatCB);
    flat_out = nullptr;
    mda_Unlock(0, handle);
    if (rc != 0)
        return "walk failed " + std::to_string(rc);
    return s;
}

// The parents of an entity by number, in recording order.
inline std::vector<int32_t> ParentNumbers(db_ptr handle)
{
    int count = 0;
    db_ptr *parents = nullptr;
    std::vector<int32_t> numbers;
    if (mda_GetParents(0, handle, &count, &parents) == 0)
        for (int i = 0; i < count; ++i)
            numbers.push_back(mda_PtrNumber(parents[i]));
    std::free(parents);
    return numbers;
}

// An entity's table status, its number's state as "live", "reserved" or "deleted".
inline std::string NumberState(int model, int32_t number)
{
    const mda_Model *m = &mda_Models[model];
    if (number >= m->next_number)
        return "unused";
    const uint32_t status = m->pages[number >> MDA_TABLE_PAGE_SHIFT][number & MDA_TABLE_SLOT_MASK].status;
    if (status & MDA_RESERVED)
        return "reserved";
    if (status & MDA_DELETED)
        return "deleted";
    return "live";
}

} // namespace savedmodel
