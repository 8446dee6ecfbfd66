// Kernel memory copies, non-paged memory and device DMA memory: all of it
// exists only through the Mox driver. The non-paged device memory table
// remembers what each allocation needs for its release.
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"


namespace {
void *AsPointer(uint64_t Address) { return reinterpret_cast<void *>(static_cast<uintptr_t>(Address)); }
uint64_t AsAddress(const void *Pointer) { return reinterpret_cast<uintptr_t>(Pointer); }

bool Connected(const char *Line)
{
    if (_KepIsMoxDriverConnected()) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_OS, "%s", Line);
    return false;
}
} // namespace

void *KepKMemset(void *KernelDestination, uint32_t Value, uint32_t Length)
{
    if (!Connected("KepKMemset: Mox driver is not connected\n")) {
        return nullptr;
    }
    return AsPointer(_KepMoxKernelMemset(AsAddress(KernelDestination), Value, Length));
}

void *KepKtoUMemcpy(void *Destination, const void *KernelSource, uint32_t Length)
{
    if (!Connected("KepKtoUMemcpy: Mox driver is not connected\n")) {
        return nullptr;
    }
    return AsPointer(_KepMoxKernelToUserCopy(Destination, AsAddress(KernelSource), Length));
}

void *KepKtoKMemcpy(void *KernelDestination, const void *KernelSource, uint32_t Length)
{
    if (!Connected("KepKtoKMemcpy: Mox driver is not connected\n")) {
        return nullptr;
    }
    return AsPointer(_KepMoxKernelToKernelCopy(AsAddress(KernelDestination), AsAddress(KernelSource), Length));
}

void *KepUtoKMemcpy(void *KernelDestination, const void *Source, uint32_t Length)
{
    if (!Connected("KepUtoKMemcpy: Mox driver is not connected \n")) {
        return nullptr;
    }
    return AsPointer(_KepMoxUserToKernelCopy(AsAddress(KernelDestination), Source, Length));
}

uint32_t KepGetMaximumDmaBufferSize(void) { return KEP_MAX_NON_PAGED_BLOCK; }

void *_KepAllocateMemoryNonPaged(uint32_t Size, uint32_t Alignment, uint64_t *PhysicalAddress)
{
    if (Size > KEP_MAX_NON_PAGED_BLOCK) {
        return nullptr;
    }
    if (!Connected("_KepAllocateMemoryNonPaged: Allocation non paged memory is not possible without Mox driver\n")) {
        return nullptr;
    }
    return AsPointer(_KepMoxAllocateNonPaged(Size, Alignment, PhysicalAddress));
}

void _KepFreeMemoryNonPaged(void *Address)
{
    if (Address == nullptr) {
        return;
    }
    if (Connected("_KepFreeMemoryNonPaged: Release non paged memory is not possible without Mox driver\n")) {
        _KepMoxFreeNonPaged(AsAddress(Address));
    }
}

void *_KepAllocateMemoryNonPagedPci(uint64_t DevicePointer, uint32_t Size, uint32_t Alignment,
                                    uint64_t *PhysicalAddress, const char *, int)
{
    if (!Connected("_KepAllocateMemoryNonPagedPci: Allocation memory without Mox driver is not possible\n")) {
        return nullptr;
    }
    if (Size > KEP_MAX_NON_PAGED_BLOCK) {
        return nullptr;
    }
    KEP_NON_PAGED_ENTRY *entry = nullptr;
    for (auto &candidate : _KepOsState().NonPaged) {
        if (candidate.Used == 0) {
            entry = &candidate;
            break;
        }
    }
    if (entry == nullptr) {
        return nullptr;
    }
    KepDebugPrint(KEP_DEBUG_OS, "_KepAllocateMemoryNonPagedPci: PDev = %p\n", AsPointer(DevicePointer));
    uint64_t physical = 0;
    uint64_t address = _KepMoxDriverAllocateDeviceMemory(DevicePointer, Size, Alignment, &physical);
    if (address == 0) {
        return nullptr;
    }
    entry->Address = address;
    entry->DriverAddress = address;
    entry->PhysicalAddress = physical;
    entry->Size = Size;
    entry->Used = 1;
    if (PhysicalAddress != nullptr) {
        *PhysicalAddress = physical;
    }
    return AsPointer(address);
}

void _KepFreeMemoryNonPagedPci(uint64_t DevicePointer, void *Address)
{
    if (!Connected("_KepFreeMemoryNonPagedPci: Release memory without Mox driver is not possible\n") ||
        Address == nullptr) {
        return;
    }
    for (auto &entry : _KepOsState().NonPaged) {
        if (entry.Used != 0 && entry.Address == AsAddress(Address)) {
            (void)KepUnmapAddress(Address, 0, 0);
            _KepMoxDriverFreeDeviceMemory(DevicePointer, entry.DriverAddress, entry.PhysicalAddress, entry.Size);
            entry = KEP_NON_PAGED_ENTRY{};
            return;
        }
    }
}

void *_KepOsSpecAllocateDeviceDmaMemory(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Size, uint32_t Alignment,
                                        uint64_t *PhysicalAddress)
{
    if (Adapter == nullptr || Adapter->OsContext == nullptr) {
        return nullptr;
    }
    return _KepAllocateMemoryNonPagedPci(Adapter->OsContext->OwnDriverDevicePointer, Size, Alignment,
                                         PhysicalAddress, __FILE__, __LINE__);
}

void _KepOsSpecFreeDeviceDmaMemory(KEP_ADAPTER_STRUCTURE *Adapter, void *Address)
{
    if (Adapter != nullptr && Adapter->OsContext != nullptr) {
        _KepFreeMemoryNonPagedPci(Adapter->OsContext->OwnDriverDevicePointer, Address);
    }
}
