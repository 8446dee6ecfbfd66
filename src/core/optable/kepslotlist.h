// The machinery a family module fills its operation table with: the family
// lists its slots as rows (index, operation, condition, implementation) in
// a .inc file, and the module expands that list once to check every index
// against its operation's slot at compile time and once more into an array
// of fill rows, which one runner walks over the facts of a run. A row
// writes its implementation into its slot when its condition holds; a later
// row of the same run overwrites an earlier one, and a slot no row writes
// keeps what it held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepprivatetable.h"

// The compile-time check of one row: its index is its operation's slot.
#define KEP_SLOT_LIST_CHECK(Index, Operation) \
    static_assert((Index) == KEP_SLOT_##Operation, #Operation " is not slot " #Index);
// The same for a row of the private operation table.
#define KEP_PRIVATE_SLOT_LIST_CHECK(Index, Operation)                                          \
    static_assert(offsetof(KEP_PRIVATE_FUNCTION_TABLE, Operation) == (Index) * sizeof(void *), \
                  #Operation " is not private slot " #Index);

// Stores an implementation in the adapter's slot; the assignment checks its
// type against the slot's.
template <auto Member, auto Function>
void KepSlotListPut(KEP_ADAPTER_STRUCTURE *Adapter)
{
    Adapter->FunctionTable.*Member = Function;
}
// Empties the slot of an implementation not built yet: its public operation
// answers "Not Implemented".
template <auto Member>
void KepSlotListEmpty(KEP_ADAPTER_STRUCTURE *Adapter)
{
    Adapter->FunctionTable.*Member = nullptr;
}
template <auto Member, auto Function>
void KepSlotListPutPrivate(KEP_PRIVATE_FUNCTION_TABLE *Table)
{
    Table->*Member = Function;
}
template <auto Member>
void KepSlotListEmptyPrivate(KEP_PRIVATE_FUNCTION_TABLE *Table)
{
    Table->*Member = nullptr;
}

// One fill row over the facts a family's conditions read.
template <typename FACTS>
struct KEP_SLOT_LIST_ROW {
    uint32_t Slot;
    bool (*Condition)(const FACTS *Facts);
    void (*Write)(KEP_ADAPTER_STRUCTURE *Adapter);
    bool Built;
    const char *Implementation;
};

// The fill row of a list line: KEP_SLOT_LIST_ROW_OF(index, operation,
// condition, implementation), and the row that empties its slot.
#define KEP_SLOT_LIST_ROW_OF(Index, Operation, Condition, Implementation) \
    {Index, Condition, KepSlotListPut<&KEP_ADAPTER_FUNCTION_TABLE::Operation, Implementation>, true, #Implementation},
#define KEP_SLOT_LIST_EMPTY_ROW_OF(Index, Operation, Condition, Implementation) \
    {Index, Condition, KepSlotListEmpty<&KEP_ADAPTER_FUNCTION_TABLE::Operation>, false, #Implementation},

// One fill row of the private operation table, which a family writes at
// every run: the row of a list line KEP_PRIVATE_SLOT_LIST_ROW_OF(index,
// operation, implementation), and the row that empties its slot.
struct KEP_PRIVATE_SLOT_LIST_ROW {
    uint32_t Slot;
    void (*Write)(KEP_PRIVATE_FUNCTION_TABLE *Table);
    bool Built;
    const char *Implementation;
};
#define KEP_PRIVATE_SLOT_LIST_ROW_OF(Index, Operation, Implementation) \
    {Index, KepSlotListPutPrivate<&KEP_PRIVATE_FUNCTION_TABLE::Operation, Implementation>, true, #Implementation},
#define KEP_PRIVATE_SLOT_LIST_EMPTY_ROW_OF(Index, Operation, Implementation) \
    {Index, KepSlotListEmptyPrivate<&KEP_PRIVATE_FUNCTION_TABLE::Operation>, false, #Implementation},

// Writes every private row into the adapter's private table, when it has
// one.
inline void KepRunPrivateSlotList(const KEP_PRIVATE_SLOT_LIST_ROW *Rows, uint32_t Count,
                                  KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter->PrivateFunctionTable == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < Count; i++) {
        Rows[i].Write(Adapter->PrivateFunctionTable);
    }
}

// Runs the rows in order over the facts of one run.
template <typename FACTS>
void KepRunSlotList(const KEP_SLOT_LIST_ROW<FACTS> *Rows, uint32_t Count, const FACTS *Facts,
                    KEP_ADAPTER_STRUCTURE *Adapter)
{
    for (uint32_t i = 0; i < Count; i++) {
        if (Rows[i].Condition(Facts)) {
            Rows[i].Write(Adapter);
        }
    }
}
