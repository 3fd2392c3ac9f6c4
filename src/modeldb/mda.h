// mda.h - the model database: handles and type forms, memory blocks, data-definition
// driven field walks, models, entities, locks, cache, paging and back-references.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t MDA_MODULE_ID = 9;

// Entity handle: model number in the top 5 bits, entity number in the low 27 bits.
using db_ptr = uint32_t;
constexpr db_ptr MDA_NULL_PTR = 0;
constexpr int MDA_MODEL_SHIFT = 27;
constexpr db_ptr MDA_ENTITY_MASK = 0x7FFFFFF;
constexpr int mda_PtrModel(db_ptr p) { return static_cast<int>(p >> MDA_MODEL_SHIFT); }
constexpr int32_t mda_PtrNumber(db_ptr p) { return static_cast<int32_t>(p & MDA_ENTITY_MASK); }
constexpr db_ptr mda_MakePtr(int model, int32_t number) {
    return (static_cast<db_ptr>(model) << MDA_MODEL_SHIFT) | (static_cast<db_ptr>(number) & MDA_ENTITY_MASK);
}

// Type-form id: entity type << 16 | form (form signed 16 bits).
using TF = int32_t;
constexpr int32_t MDA_ANY = 16001;         // any type or any form
constexpr TF MDA_NO_TYPE = 0x3e803e80;     // 16000:16000, no type
constexpr TF mda_MakeTF(int type, int form) { return static_cast<TF>((static_cast<uint32_t>(type) << 16) | (static_cast<uint32_t>(form) & 0xFFFF)); }
constexpr int mda_TFType(TF tf) { return static_cast<int>(static_cast<uint32_t>(tf) >> 16); }
constexpr int mda_TFForm(TF tf) { return static_cast<int16_t>(static_cast<uint32_t>(tf) & 0xFFFF); }

// A data-definition name paired with a type form.
struct DTF {
    const char *name;
    TF tf;
};

// ---- memory blocks ----

// ---- data definitions and field walks ----

// ---- models, entities, cache, paging, back-references ----
