// Building blocks of the hand-written entry points: the entry-point pattern
// with the argument checks and defaults that an entry point adds.
#pragma once

#include <cstdint>
#include <type_traits>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepstatus.h"

// Pointer to the table member of an operation, e.g. KEP_SLOT_OF(SendAdminQCmd).
#define KEP_SLOT_OF(Operation) &KEP_ADAPTER_FUNCTION_TABLE::Operation

// The slot's function for a registered handle; null for an unregistered
// handle or an empty slot.
template <auto Slot>
auto _KepSlotFunction(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    using Function = std::remove_reference_t<decltype(table->*Slot)>;
    return table == nullptr ? Function{} : table->*Slot;
}

// The pattern with an argument check: Invalid for an unregistered handle,
// Refused when the arguments failed their check, Empty for an empty slot,
// otherwise the slot's result unchanged.
template <auto Slot, typename Result, typename... Arguments>
Result _KepCallSlotChecked(Result Invalid, bool ArgumentsValid, Result Refused, Result Empty,
                           KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return Invalid;
    }
    if (!ArgumentsValid) {
        return Refused;
    }
    auto function = _KepSlotFunction<Slot>(Handle);
    if (function == nullptr) {
        return Empty;
    }
    return function(Handle, Args...);
}

// The common status form: a failed check gives 1, an empty slot
// KEP_STATUS_NOT_IMPLEMENTED.
template <auto Slot, typename... Arguments>
[[nodiscard]] KEP_STATUS _KepForwardChecked(KEP_STATUS Invalid, bool ArgumentsValid, KEP_ADAPTER_HANDLE Handle,
                              Arguments... Args)
{
    return _KepCallSlotChecked<Slot, KEP_STATUS>(Invalid, ArgumentsValid, KEP_INVALID_PARAMETER,
                                                 KEP_STATUS_NOT_IMPLEMENTED, Handle, Args...);
}

// The slot's status for a handle already validated;
// KEP_STATUS_NOT_IMPLEMENTED when empty.
template <auto Slot, typename... Arguments>
[[nodiscard]] KEP_STATUS _KepCallStatusSlot(KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    auto function = _KepSlotFunction<Slot>(Handle);
    return function == nullptr ? KEP_STATUS_NOT_IMPLEMENTED : function(Handle, Args...);
}

// The record of a registered handle, or null.
inline KEP_ADAPTER_STRUCTURE *_KepRegisteredRecord(KEP_ADAPTER_HANDLE Handle)
{
    return KepIsAdapterHandleValid(Handle) ? _KepGetAdapterStructure(Handle) : nullptr;
}
