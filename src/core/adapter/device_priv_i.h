// The process-wide table of the 128 adapter handles and the creation and
// destruction of the adapter records it holds.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kepstatus.h"

#define KEP_ADAPTER_HANDLE_TABLE_SIZE 128u

// What KepInitializeAdapter answers when no record can be created.
#define KEP_NO_SLOT_AVAILABLE 0xFFFFFFFFu

// The record of a handle (the handle is the record's address).
inline KEP_ADAPTER_STRUCTURE *_KepGetAdapterStructure(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
}

// The handle the table's lookup found last, or null once its entry is
// emptied: every register access checks the same handle two or three times.
extern KEP_ADAPTER_HANDLE _KepLastFoundAdapterHandle;
// The table's lookup of a non-null handle.
bool _KepIsAdapterHandleInTable(KEP_ADAPTER_HANDLE Handle);

// True when the handle is non-null and one of the table's entries.
inline bool KepIsAdapterHandleValid(KEP_ADAPTER_HANDLE Handle)
{
    return Handle != nullptr && (Handle == _KepLastFoundAdapterHandle || _KepIsAdapterHandleInTable(Handle));
}

// Takes the lowest empty entry and puts a new zero-filled record with its
// private operation table into it, with the location stored.
// KEP_STATUS_ADAPTER_INITIALIZATION_FAILED when all entries are in use;
// KEP_STATUS_RESOURCE_ALLOCATION_FAILED when an allocation fails (the entry
// then stays empty).
[[nodiscard]] KEP_STATUS _KepCreateAdapterHandle(const KEP_DEVICE_LOCATION *Location, KEP_ADAPTER_STRUCTURE **Adapter);

// Frees the record and its private operation table and empties its entry.
void _KepDestroyAdapterHandle(KEP_ADAPTER_STRUCTURE *Adapter);

// Empties all 471 operation slots.
void _KepClearAdapterFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter);

// Test support: the number of entries in use, and a table emptied as in a
// new process (records still held are freed).
uint32_t _KepGetAdapterHandleCountForTest(void);
void _KepResetAdapterHandleTableStateForTest(void);
