// KEP_ADAPTER_FUNCTION_TABLE: the 471 operation slots of an adapter record,
// which its family module fills, and the thin public entry points that reach
// them. Everything here is derived from the one slot list, kepslots.inc, so
// the table order, the slot signatures and the generated entry points cannot
// drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device_i.h"
#include "kepdevicelocation.h"
#include "kepflashinfo.h"
#include "kephandle.h"
#include "kepstatus.h"

// Progress of a long flash, PHY-flash or EEPROM operation: percent 0-100.
typedef void (*KEP_PROGRESS_CALLBACK)(uint32_t Percent);
// Progress of a module verification: percent done, the module data, the
// remainder of the percentage's division and the module size.
typedef void (*KEP_MODULE_PROGRESS_CALLBACK)(uint64_t Percent, const char *Data, uint64_t Remainder,
                                             uint64_t Size);

// A time quantity: Value x 1000^Exponent of the clock's base unit.
typedef struct {
    uint64_t Value;
    uint32_t Exponent;
} KEP_TIME_QUANTITY;

// The type of the life-cycle slots that take only the handle.
typedef KEP_STATUS (*KEP_ADAPTER_OPERATION)(KEP_ADAPTER_HANDLE Handle);

typedef struct {
#define KEP_SLOT(Index, Operation, Entry, Kind, Result, Invalid, Empty, ...) Result (*Operation)(__VA_ARGS__);
#include "kepslots.inc"
#undef KEP_SLOT
} KEP_ADAPTER_FUNCTION_TABLE;

#define KEP_ADAPTER_FUNCTION_SLOT_COUNT 471u
// Slots 0-6 belong to the adapter life cycle.
#define KEP_ADAPTER_LIFECYCLE_SLOT_COUNT 7u
static_assert(sizeof(KEP_ADAPTER_FUNCTION_TABLE) == KEP_ADAPTER_FUNCTION_SLOT_COUNT * sizeof(void *),
              "every slot is one pointer");

// Slot indices by operation name (KEP_SLOT_ReadEeprom16 == 102, ...).
enum KEP_SLOT_INDEX : uint32_t {
#define KEP_SLOT(Index, Operation, Entry, Kind, Result, Invalid, Empty, ...) KEP_SLOT_##Operation = Index,
#include "kepslots.inc"
#undef KEP_SLOT
};

// Each line's index is its slot's position in the table.
#define KEP_SLOT(Index, Operation, Entry, Kind, Result, Invalid, Empty, ...)                           \
    static_assert(offsetof(KEP_ADAPTER_FUNCTION_TABLE, Operation) == (Index) * sizeof(void *), \
                  #Operation " is not at its index");
#include "kepslots.inc"
#undef KEP_SLOT

// The adapter's operation table, or null when the handle is not one of the
// registered handles.
KEP_ADAPTER_FUNCTION_TABLE *_KepGetFunctionTable(KEP_ADAPTER_HANDLE Handle);

// The plain entry-point pattern: Invalid for an unregistered handle, Empty
// for an empty slot, otherwise the slot's result unchanged.
template <auto Slot, typename Result, typename... Arguments>
Result _KepCallSlot(Result Invalid, Result Empty, KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return Invalid;
    }
    auto function = table->*Slot;
    if (function == nullptr) {
        return Empty;
    }
    return function(Handle, Args...);
}

// The common status entry point with an argument check:
// KEP_STATUS_ADAPTER_HANDLE_INVALID for an unregistered handle, 1 when
// ArgumentsValid is false, KEP_STATUS_NOT_IMPLEMENTED for an empty slot,
// otherwise the slot's status.
template <auto Slot, typename... Arguments>
[[nodiscard]] KEP_STATUS _KepCallStatusSlot(KEP_ADAPTER_HANDLE Handle, bool ArgumentsValid, Arguments... Args)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!ArgumentsValid) {
        return KEP_INVALID_PARAMETER;
    }
    auto function = table->*Slot;
    if (function == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return function(Handle, Args...);
}

// Calls a slot of a table already taken from a valid handle;
// KEP_STATUS_NOT_IMPLEMENTED when the slot is empty. The fallbacks of the
// entry points start on that status, whether the slot was empty or answered
// it.
template <auto Slot, typename... Arguments>
[[nodiscard]] KEP_STATUS _KepCallFamilySlot(KEP_ADAPTER_FUNCTION_TABLE *Table, KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    if (Table->*Slot == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return (Table->*Slot)(Handle, Args...);
}

// Declarations of the generated entry points.
#define KEP_DECLARE_GEN(Entry, Result, ...) Result Entry(__VA_ARGS__);
#define KEP_DECLARE_HAND(Entry, Result, ...)
#define KEP_DECLARE_NONE(Entry, Result, ...)
#define KEP_SLOT(Index, Operation, Entry, Kind, Result, Invalid, Empty, ...) \
    KEP_DECLARE_##Kind(Entry, Result, __VA_ARGS__)
#include "kepslots.inc"
#undef KEP_SLOT
#undef KEP_DECLARE_GEN
#undef KEP_DECLARE_HAND
#undef KEP_DECLARE_NONE
