// Device DMA memory with its allocation trace, and the interrupt entry
// points of the own kernel access driver.
#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "keposspec.h"
#include "keptxrx.h"

namespace {
constexpr const char kFreeName[] = "_KepFreeDeviceDmaMemory";
// Source line of the previous allocation (process-wide).
uint32_t g_lastAllocationLine;
} // namespace

void *_KepAllocateDeviceDmaMemory(KEP_ADAPTER_HANDLE Handle, uint32_t Bytes, uint32_t Alignment,
                                  uint64_t *PhysicalAddress, const char *File, uint32_t Line)
{
    // Families allocate while they initialize, before the handle is registered.
    KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(Handle);
    if (record == nullptr) {
        return nullptr;
    }
    if (Line != g_lastAllocationLine) {
        g_lastAllocationLine = Line;
        KepDebugPrint(KEP_DEBUG_MEMORY, "Device DMA memory allocation called from file %s line %d\n", File,
                      static_cast<int>(Line));
    }
    uint64_t local = 0;
    uint64_t *physical = PhysicalAddress != nullptr ? PhysicalAddress : &local;
    void *address = _KepOsSpecAllocateDeviceDmaMemory(record, Bytes, Alignment, physical);
    if (address == nullptr) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "Allocation failed\n");
        return nullptr;
    }
    KepDebugPrint(KEP_DEBUG_MEMORY, "Physical: 0x%08x'%08x, Virtual: 0x%p, bytes: %d, Alignment: %d\n",
                  static_cast<uint32_t>(*physical >> 32), static_cast<uint32_t>(*physical), address,
                  static_cast<int>(Bytes), static_cast<int>(Alignment));
    return address;
}

void _KepFreeDeviceDmaMemory(KEP_ADAPTER_HANDLE Handle, void *Address, const char *File, uint32_t Line)
{
    if (Address == nullptr) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "%s called from %s:%u - ERROR: Address is NULL\n", kFreeName, File, Line);
        return;
    }
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "%s called from %s:%u - ERROR: Invalid adapter handle\n", kFreeName, File, Line);
        return;
    }
    KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(Handle);
    if (record == nullptr) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "%s called from %s:%u - ERROR: Invalid adapter structure\n", kFreeName, File, Line);
        return;
    }
    KepDebugPrint(KEP_DEBUG_MEMORY, "%s called from %s:%u, Freeing virtual address %p\n", kFreeName, File, Line, Address);
    _KepOsSpecFreeDeviceDmaMemory(record, Address);
}

void _KepResetDeviceDmaTraceStateForTest(void) { g_lastAllocationLine = 0; }

KEP_STATUS KepInitializeInterrupts(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? KEP_INVALID_PARAMETER : _KepOsSpecInitializeInterrupts(record);
}

KEP_STATUS KepUninitializeInterrupts(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? KEP_INVALID_PARAMETER : _KepOsSpecUninitializeInterrupts(record);
}

bool KepHasInterruptOccurred(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record != nullptr && _KepOsSpecHasInterruptOccurred(record) != 0;
}
