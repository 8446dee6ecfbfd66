// The adapter handle table: 128 record pointers, the lowest empty entry taken
// by each new record, emptied again when the record is freed.
#include "device_priv_i.h"

#include <cstring>

#include "device_records_i.h"
#include "kepos.h"

namespace {
KEP_ADAPTER_STRUCTURE *g_handles[KEP_ADAPTER_HANDLE_TABLE_SIZE] = {};
}

KEP_ADAPTER_STRUCTURE *_KepGetAdapterStructure(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
}

bool KepIsAdapterHandleValid(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        return false;
    }
    for (KEP_ADAPTER_STRUCTURE *entry : g_handles) {
        if (entry == Handle) {
            return true;
        }
    }
    return false;
}

KEP_STATUS _KepCreateAdapterHandle(const KEP_DEVICE_LOCATION *Location, KEP_ADAPTER_STRUCTURE **Adapter)
{
    if (Location == nullptr || Adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t index = 0;
    while (index < KEP_ADAPTER_HANDLE_TABLE_SIZE && g_handles[index] != nullptr) {
        index++;
    }
    if (index == KEP_ADAPTER_HANDLE_TABLE_SIZE) {
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    auto *record = static_cast<KEP_ADAPTER_STRUCTURE *>(KEP_ALLOCATE(sizeof(KEP_ADAPTER_STRUCTURE)));
    if (record == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    g_handles[index] = record;
    record->PrivateFunctionTable = static_cast<KEP_PRIVATE_FUNCTION_TABLE *>(
        KEP_ALLOCATE(KEP_PRIVATE_FUNCTION_SLOT_COUNT * sizeof(void *)));
    if (record->PrivateFunctionTable == nullptr) {
        KEP_FREE(record);
        g_handles[index] = nullptr;
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    record->DeviceLocation = *Location;
    *Adapter = record;
    return KEP_SUCCESS;
}

void _KepDestroyAdapterHandle(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr) {
        return;
    }
    for (KEP_ADAPTER_STRUCTURE *&entry : g_handles) {
        if (entry == Adapter) {
            entry = nullptr;
        }
    }
    _KepReleaseAdapterRecords(Adapter);
    KEP_FREE(Adapter->PrivateFunctionTable);
    KEP_FREE(Adapter);
}

void _KepClearAdapterFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter != nullptr) {
        std::memset(&Adapter->FunctionTable, 0, sizeof(Adapter->FunctionTable));
    }
}

uint32_t _KepGetAdapterHandleCountForTest(void)
{
    uint32_t count = 0;
    for (KEP_ADAPTER_STRUCTURE *entry : g_handles) {
        count += entry != nullptr ? 1 : 0;
    }
    return count;
}

void _KepResetAdapterHandleTableStateForTest(void)
{
    for (KEP_ADAPTER_STRUCTURE *entry : g_handles) {
        if (entry != nullptr) {
            _KepDestroyAdapterHandle(entry);
        }
    }
}
