// mda_SaveModel - writes a model's live entities (or the selection of mda_SaveEntities)
// as saved-model text.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ddf_private.h"
#include "mda_private.h"
#include "mda_text_private.h"
#include "mpm.h"
#include "otm.h"

otm_Tree *mda__SaveSelection = nullptr;

namespace {

// The writer's state; one save runs at a time (a save started from inside one keeps
// the outer state aside).
struct SaveState {
    FILE *file = nullptr;
    int model = 0;
    const DDF *ddf = nullptr;
    otm_Tree *selection = nullptr;
    int status = 0;
    std::string line;   // text of the current entity not yet written
    int32_t values = 0; // values written for the current entity
    int32_t column = 0; // characters on the current line, plus one
    db_ptr entity = MDA_NULL_PTR;
    std::vector<mda__StructLevel> stack;
};
SaveState *current_save = nullptr;

// Writes what the line buffer holds.
void mda__SaveFlushLine()
{
    SaveState &s = *current_save;
    if (!s.line.empty()) {
        std::fwrite(s.line.data(), 1, s.line.size(), s.file);
        s.line.clear();
    }
}

// One value other than a string: behind a "," unless it is the entity's first; when the
// line would pass the column limit, the line ends with the "," and the value continues
// the statement on a line of its own, three blanks in.
void save_value(const char *text)
{
    SaveState &s = *current_save;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    if (s.values == 0) {
        s.line += text;
        s.column += length;
    } else if (s.column + length + 1 > MDA__SAVE_COLUMNS) {
        s.line += ",\n   ";
        s.line += text;
        s.column = length + 4;
    } else {
        s.line += ',';
        s.line += text;
        s.column += length + 1;
    }
    ++s.values;
}

void mda__SaveInt(long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    save_value(text);
}

// The blank of a member without elements.
void save_blank() { save_value(" "); }

// "%#.16g" with trailing zeros removed (when there is no exponent) down to one digit
// behind the point; 17 significant digits where 16 do not read back to the same bits.
void mda__SaveReal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%#.16g", value);
    if (std::isfinite(value)) {
        const double back = std::strtod(text, nullptr);
        if (std::memcmp(&back, &value, sizeof value) != 0)
            std::snprintf(text, sizeof text, "%#.17g", value);
    }
    if (!std::strchr(text, 'e') && std::strchr(text, '.')) {
        size_t end = std::strlen(text);
        while (end > 1 && text[end - 1] == '0' && text[end - 2] != '.')
            --end;
        text[end] = '\0';
    }
    save_value(text);
}

// A string on a line of its own, in double quotes, with a backslash before every double
// quote and backslash; null is written as "".
void mda__SaveString(const char *string, size_t length)
{
    SaveState &s = *current_save;
    if (s.values > 0)
        s.line += ',';
    s.line += "\n   ";
    std::string quoted = "\"";
    for (size_t i = 0; string && i < length; ++i) {
        if (string[i] == '"' || string[i] == '\\')
            quoted += '\\';
        quoted += string[i];
    }
    quoted += '"';
    s.line += quoted;
    s.column = 4 + static_cast<int32_t>(quoted.size());
    ++s.values;
}

// A handle: "model:entity", or NULL for none, for a handle into another model (with
// CROSS_MODEL_PTR) and for one that names no entity.
void save_ptr(db_ptr handle)
{
    SaveState &s = *current_save;
    if (handle == MDA_NULL_PTR) {
        save_value("NULL");
        return;
    }
    if (mda_PtrModel(handle) != s.model) {
        mpm_IssueMessage(0, MDA_CROSS_MODEL_PTR, MPM_WARNING, s.entity, s.entity, handle, handle);
        save_value("NULL");
        return;
    }
    if (!mda_IsValidPtr(handle)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Entity #%d:%ld references #%d:%ld, which does not exist; the pointer is written as NULL.\n",
                      s.model, static_cast<long>(mda_PtrNumber(s.entity)), s.model,
                      static_cast<long>(mda_PtrNumber(handle)));
        mpm_IssueMessage(MPM_OPTIONS, MDA_INVALID_PTR, MPM_WARNING, MPM_TAG_TEXT, strdup(text), MPM_TAG_END);
        save_value("NULL");
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%ld", s.model, static_cast<long>(mda_PtrNumber(handle)));
    save_value(text);
}

// One element of a field of the given type.
void save_element(int type, const char *at, const ddf_FieldDesc *desc)
{
    switch (type) {
    case DDF_T_SHORT: mda__SaveInt(ddf__Load<int16_t>(at)); break;
    case DDF_T_INT:
    case DDF_T_LONG:
    case DDF_T_COUNT: mda__SaveInt(ddf__Load<int32_t>(at)); break;
    case DDF_T_FLOAT: mda__SaveReal(ddf__Load<float>(at)); break;
    case DDF_T_DOUBLE: mda__SaveReal(ddf__Load<double>(at)); break;
    case DDF_T_CHAR: mda__SaveInt(ddf__Load<signed char>(at)); break;
    case DDF_T_FSTRING: {
        const int32_t length = ddf__ElemSize(desc);
        mda__SaveString(at, length > 0 ? strnlen(at, static_cast<size_t>(length)) : 0);
        break;
    }
    case DDF_T_VSTRING: {
        const char *string = ddf__Load<const char *>(at);
        mda__SaveString(string, string ? std::strlen(string) : 0);
        break;
    }
    case DDF_T_PTR: save_ptr(ddf__Load<db_ptr>(at)); break;
    default: break;
    }
}

// Per field: values in walk order; struct and union openings push the field once for
// all its elements (an UNSIZED array writes its element count first, a union each
// element's tag), closings pop it after the last element.
int mda__SaveFieldCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    SaveState &s = *current_save;
    switch (type) {
    case DDF_T_ENDENT:
    case DDF_T_SUBENT:
        return 0;
    case DDF_T_STRUCT:
    case DDF_T_UNION: {
        if (count == 0 || address == nullptr) {
            if (desc && (desc->flags & DDF_UNSIZED))
                mda__SaveInt(0);
            save_blank();
            s.stack.push_back({desc, 0});
            mda__SaveFlushLine();
            return 0;
        }
        if (s.stack.empty() || s.stack.back().desc != desc || s.stack.back().remaining <= 0) {
            int32_t n = 1;
            if (desc->flags & DDF_ARRAY)
                n = ddf__FieldCount(desc, (desc->flags & DDF_UNSIZED) ? ddf_CurFieldAddr : nullptr);
            if (desc->flags & DDF_UNSIZED)
                mda__SaveInt(n);
            s.stack.push_back({desc, n > 0 ? n : 1});
        }
        if (type == DDF_T_UNION)
            mda__SaveInt(ddf__Load<int16_t>(address));
        mda__SaveFlushLine();
        return 0;
    }
    case DDF_T_ENDSTRUCT:
    case DDF_T_ENDUNION:
        return mda__CloseStructLevel(s.stack, "mda_SaveModel", &s.status);
    case DDF_T_COUNT:
        mda__SaveInt(ddf__Load<int32_t>(address));
        mda__SaveFlushLine();
        return 0;
    default:
        break;
    }
    if (!ddf__IsValueType(type))
        return 0;
    if (desc->flags & DDF_UNSIZED)
        mda__SaveInt(address ? count : 0);
    if (count == 0 || address == nullptr) {
        save_blank();
        mda__SaveFlushLine();
        return 0;
    }
    return ddf__ForEachElement(desc, count, address, [&](const char *at, int64_t) {
        save_element(type, at, desc);
        mda__SaveFlushLine();
        return 0;
    });
}

// Per entity: "#number = name(", the values, ");". A failure stops the save.
int mda__SaveEntityCB(db_ptr handle)
{
    SaveState &s = *current_save;
    if (s.selection && !otm_Find(OTM_SILENT, s.selection, &handle))
        return 0;
    void *record = nullptr;
    if (int rc = mda_Lock(0, handle, &record)) {
        s.status = rc;
        return 1;
    }
    const auto *header = static_cast<const mda_EntityHeader *>(record);
    const int index = mda__RecordTypeIndex(s.ddf, header);
    int status = 0;
    if (index < 0) {
        status = mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    } else {
        s.values = 0;
        s.entity = handle;
        char head[64];
        std::snprintf(head, sizeof head, "#%ld = ", static_cast<long>(mda_PtrNumber(handle)));
        s.line = head;
        s.line += s.ddf->ent_names[index];
        s.line += '(';
        s.column = static_cast<int32_t>(s.line.size()) + 1;
        const int rc = mda_TraverseEntity(0, record, mda__SaveFieldCB);
        if (rc == MDA_WALK_STOP || rc == MDA_UNKNOWN_TYPE)
            status = s.status ? s.status : mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
        else
            status = rc;
        s.line += ");\n";
        mda__SaveFlushLine();
    }
    const int unlocked = mda_Unlock(0, handle);
    s.status = status ? status : unlocked;
    return s.status ? 1 : 0;
}

} // namespace

int mda_SaveModel(int flags, const char *path, int /*reserved*/, int model)
{
    otm_Tree *selection = mda__SaveSelection;
    mda__SaveSelection = nullptr;
    if (flags & MDA_SAVE_DISABLE)
        return 0;
    if (path == nullptr || *path == '\0')
        return mpm_IssueMessage(0, ZOX_BAD_FILENAME, MPM_ERROR);
    mda_Model *m = mda__ModelRec(model);
    if (!m || !m->in_use || !m->ddf)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);

    // Without the overwrite flag the file is created exclusively: an existing file (or
    // link) is never opened.
    const bool overwrite = (flags & MDA_SAVE_OVERWRITE) != 0;
    errno = 0;
    FILE *file = std::fopen(path, overwrite ? "w" : "wx");
    if (!file) {
        if (!overwrite && errno == EEXIST)
            return mpm_IssueMessage(0, MDA_FILE_EXISTS, MPM_ERROR);
        return mpm_IssueMessage(0, MDA_OPEN_ERR, MPM_ERROR, path);
    }

    SaveState state;
    state.file = file;
    state.model = model;
    state.ddf = m->ddf;
    state.selection = selection;
    SaveState *outer = current_save;
    current_save = &state;
    const int previous = mda_CurrentModel;
    mda_SetCurrentModel(model);

    std::fprintf(file, "BEGIN_MODEL %d %.127s %d %d\n", model, state.ddf->name, static_cast<int>(state.ddf->version),
                 static_cast<int>(state.ddf->release));
    mda_ForEachEntity(0, model, mda__SaveEntityCB);
    std::fprintf(file, "END_MODEL %d\n", model);
    if (state.status == 0 && !state.stack.empty())
        state.status = mpm_IssueMessage(0, MDA_INTERNAL_ERR, MPM_FATAL, "mda_SaveModel");

    const bool write_failed = std::ferror(file) != 0;
    const int saved_errno = errno;
    const bool close_failed = std::fclose(file) != 0;
    if (state.status == 0 && (write_failed || close_failed)) {
        std::string text = "Writing the saved model file failed: ";
        text += std::strerror(write_failed ? saved_errno : errno);
        text += ".\n";
        state.status =
            mpm_IssueMessage(MPM_OPTIONS, ZOX_CLOSE_ERROR, MPM_ERROR, MPM_TAG_TEXT, strdup(text.c_str()), MPM_TAG_END, path);
    }
    // A file that does not hold the whole model is not left behind.
    if (state.status != 0)
        std::remove(path);

    current_save = outer;
    if (mda__ModelRec(previous) || previous == 0)
        mda_SetCurrentModel(previous);
    return state.status;
}
