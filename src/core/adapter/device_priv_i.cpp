// The adapter handle table: 128 record pointers, the lowest empty entry taken
// by each new record, emptied again when the record is freed.
//
// Every entry point checks its handle, so the check must not walk the table:
// beside it an open-addressed index keyed by the record address (twice the
// table's size, probed linearly from a hash of the address) gives each
// record's entry in a step or two, without ever reading the record a handle
// points to (a released or forged handle may point anywhere).
#include "device_priv_i.h"

#include <cstring>

#include "device_records_i.h"
#include "kepos_memory.h"

namespace {
constexpr uint32_t kIndexSize = 2 * KEP_ADAPTER_HANDLE_TABLE_SIZE; // a power of two
static_assert((kIndexSize & (kIndexSize - 1)) == 0, "the index is probed with a mask");
constexpr uint8_t kIndexEmpty = 0xFF; // the table has fewer entries
static_assert(KEP_ADAPTER_HANDLE_TABLE_SIZE < kIndexEmpty, "an entry number fits a byte beside the empty mark");

KEP_ADAPTER_STRUCTURE *g_handles[KEP_ADAPTER_HANDLE_TABLE_SIZE] = {};
// Each slot holds the number of a used entry of g_handles, or kIndexEmpty.
uint8_t g_index[kIndexSize];
bool g_indexReady = false;

uint32_t HomeSlot(const void *Record)
{
    // Fibonacci hashing of the address without its alignment bits.
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Record)) >> 4;
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 56) & (kIndexSize - 1);
}

void PrepareIndex()
{
    if (!g_indexReady) {
        std::memset(g_index, kIndexEmpty, sizeof g_index);
        g_indexReady = true;
    }
}

// The slot the last lookup found: every register access checks the same
// handle two or three times, and the slot itself says whether it still
// holds that record's entry.
uint32_t g_lastSlot = 0;

// The slot holding Record's entry, or kIndexSize when it has none.
uint32_t FindSlot(const void *Record)
{
    PrepareIndex();
    if (g_index[g_lastSlot] != kIndexEmpty && g_handles[g_index[g_lastSlot]] == Record) {
        return g_lastSlot;
    }
    for (uint32_t slot = HomeSlot(Record), probes = 0; probes < kIndexSize;
         slot = (slot + 1) & (kIndexSize - 1), probes++) {
        if (g_index[slot] == kIndexEmpty) {
            return kIndexSize;
        }
        if (g_handles[g_index[slot]] == Record) {
            g_lastSlot = slot;
            return slot;
        }
    }
    return kIndexSize;
}

void IndexEntry(uint32_t Entry)
{
    PrepareIndex();
    uint32_t slot = HomeSlot(g_handles[Entry]);
    while (g_index[slot] != kIndexEmpty) {
        slot = (slot + 1) & (kIndexSize - 1);
    }
    g_index[slot] = static_cast<uint8_t>(Entry);
}

// Empties Slot and moves later members of its probe run back, so that no
// lookup meets an empty slot before the entry it looks for.
void UnindexSlot(uint32_t Slot)
{
    uint32_t hole = Slot;
    g_index[hole] = kIndexEmpty;
    for (uint32_t next = (hole + 1) & (kIndexSize - 1); g_index[next] != kIndexEmpty;
         next = (next + 1) & (kIndexSize - 1)) {
        const uint32_t home = HomeSlot(g_handles[g_index[next]]);
        // The member may fill the hole when its home does not lie between
        // the hole (exclusive) and its own slot (inclusive), going round.
        const bool homeAfterHole = ((home - hole - 1) & (kIndexSize - 1)) < ((next - hole) & (kIndexSize - 1));
        if (!homeAfterHole) {
            g_index[hole] = g_index[next];
            g_index[next] = kIndexEmpty;
            hole = next;
        }
    }
}
} // namespace

KEP_ADAPTER_HANDLE _KepLastFoundAdapterHandle = nullptr;

bool _KepIsAdapterHandleInTable(KEP_ADAPTER_HANDLE Handle)
{
    if (FindSlot(Handle) == kIndexSize) {
        return false;
    }
    _KepLastFoundAdapterHandle = Handle;
    return true;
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
    IndexEntry(index);
    record->PrivateFunctionTable = static_cast<KEP_PRIVATE_FUNCTION_TABLE *>(
        KEP_ALLOCATE(KEP_PRIVATE_FUNCTION_SLOT_COUNT * sizeof(void *)));
    if (record->PrivateFunctionTable == nullptr) {
        if (_KepLastFoundAdapterHandle == record) {
            _KepLastFoundAdapterHandle = nullptr;
        }
        UnindexSlot(FindSlot(record));
        g_handles[index] = nullptr;
        KEP_FREE(record);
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
    const uint32_t slot = FindSlot(Adapter);
    if (_KepLastFoundAdapterHandle == Adapter) {
        _KepLastFoundAdapterHandle = nullptr; // the entry goes now
    }
    if (slot != kIndexSize) {
        g_handles[g_index[slot]] = nullptr;
        UnindexSlot(slot);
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
