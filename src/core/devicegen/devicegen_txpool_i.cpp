// The reference-counted pool of transmit buffers of an adapter. Every change
// of a count, an owner or the next index happens under the adapter mutex.
#include <cstring>

#include "device_priv_i.h"
#include "devicegen_ops_i.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_thread.h"
#include "keposspec.h"

namespace {

constexpr uint32_t kDmaLog = 0x200000;
constexpr uint32_t kMinimumKept = 8;

KEP_DMA_ALLOCATOR g_allocate = nullptr;
KEP_DMA_RELEASER g_release = nullptr;

void *AllocateDma(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Size, uint32_t Alignment, uint64_t *Physical)
{
    return g_allocate != nullptr ? g_allocate(Adapter, Size, Alignment, Physical)
                                 : _KepOsSpecAllocateDeviceDmaMemory(Adapter, Size, Alignment, Physical);
}

void ReleaseDma(KEP_ADAPTER_STRUCTURE *Adapter, void *Address)
{
    if (g_release != nullptr) {
        g_release(Adapter, Address);
    } else {
        _KepOsSpecFreeDeviceDmaMemory(Adapter, Address);
    }
}

// A buffer of the OS allocator is kernel memory, cleared through the
// kernel access driver; a test allocator's is the process's own.
void ZeroDma(void *Buffer, uint32_t Size)
{
    if (g_allocate != nullptr) {
        std::memset(Buffer, 0, Size);
    } else {
        (void)KepKMemset(Buffer, 0, Size);
    }
}

KEP_TRANSMIT_BUFFER *List(KEP_ADAPTER_STRUCTURE *Adapter)
{
    return static_cast<KEP_TRANSMIT_BUFFER *>(Adapter->TransmitPoolList);
}

void FreeBuffers(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Count)
{
    KEP_TRANSMIT_BUFFER *list = List(Adapter);
    for (uint32_t i = 0; list != nullptr && i < Count; i++) {
        if (list[i].VirtualAddress != 0) {
            ReleaseDma(Adapter, reinterpret_cast<void *>(static_cast<uintptr_t>(list[i].VirtualAddress)));
        }
    }
    KEP_FREE(Adapter->TransmitPoolList);
    KEP_FREE(Adapter->TransmitPoolMemory);
    Adapter->TransmitPoolList = nullptr;
    Adapter->TransmitPoolMemory = nullptr;
    Adapter->TransmitPoolCount = 0;
    Adapter->TransmitPoolNext = 0;
}

// The checks that adding and releasing a reference share.
bool OwnedBy(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Index, uint32_t Queue)
{
    return List(Adapter) != nullptr && Index < Adapter->TransmitPoolCount && List(Adapter)[Index].Owner == Queue + 1;
}

} // namespace

void _KepSetTransmitBufferAllocatorForTest(KEP_DMA_ALLOCATOR Allocate, KEP_DMA_RELEASER Release)
{
    g_allocate = Allocate;
    g_release = Release;
}

KEP_STATUS _KepAllocateTransmitBuffers(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint32_t Size, uint32_t Alignment)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KEP_STATUS status = KEP_SUCCESS;
    if (adapter->TransmitPoolList == nullptr) {
        adapter->TransmitPoolList = KEP_ALLOCATE(static_cast<uint64_t>(Count) * sizeof(KEP_TRANSMIT_BUFFER));
        if (adapter->TransmitPoolList == nullptr) {
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        KEP_TRANSMIT_BUFFER *list = List(adapter);
        std::memset(list, 0, static_cast<size_t>(Count) * sizeof(KEP_TRANSMIT_BUFFER));
        for (uint32_t i = 0; i < Count; i++) {
            uint64_t physical = 0;
            void *buffer = AllocateDma(adapter, Size, Alignment, &physical);
            if (buffer == nullptr) {
                KepDebugPrint(kDmaLog, "_KepAllocateTransmitBuffers: Buffer allocation Failed\n");
                if (i >= kMinimumKept) {
                    KepDebugPrint(kDmaLog,
                                  "_KepAllocateTransmitBuffers: Buffer allocation partially failed. Only allocated "
                                  "%d buffers\n",
                                  i);
                    Count = i;
                    status = KEP_STATUS_PARTIAL_ALLOCATION;
                } else {
                    FreeBuffers(adapter, i);
                    Count = 0;
                    status = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
                }
                break;
            }
            ZeroDma(buffer, Size);
            list[i].PhysicalAddress = physical;
            list[i].VirtualAddress = reinterpret_cast<uintptr_t>(buffer);
        }
    }
    adapter->TransmitPoolCount = Count;
    adapter->TransmitPoolBufferSize = Size;
    adapter->TransmitPoolNext = 0;
    return status;
}

KEP_STATUS _KepFreeTransmitBuffers(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr || !KepIsAdapterHandleValid(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kDmaLog, "_KepFreeTransmitBuffers Freeing TX buffers.\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    FreeBuffers(adapter, adapter->TransmitPoolCount);
    return KEP_SUCCESS;
}

uint32_t KepAcquireTransmitBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_TRANSMIT_BUFFER_NONE;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    if (KepAcquireMutex(&adapter->AdapterMutex) != KEP_SUCCESS) {
        return KEP_TRANSMIT_BUFFER_NONE;
    }
    uint32_t taken = KEP_TRANSMIT_BUFFER_NONE;
    const uint32_t count = adapter->TransmitPoolCount;
    KEP_TRANSMIT_BUFFER *list = List(adapter);
    if (list != nullptr && count != 0) {
        const uint32_t start = adapter->TransmitPoolNext % count;
        for (uint32_t step = 0; step < count; step++) {
            const uint32_t index = (start + step) % count;
            if (list[index].ReferenceCount == 0) {
                list[index].Owner = Queue + 1;
                list[index].ReferenceCount = 1;
                taken = index;
                break;
            }
        }
        adapter->TransmitPoolNext = (adapter->TransmitPoolNext + 1) % count;
    }
    KepReleaseMutex(&adapter->AdapterMutex);
    return taken;
}

KEP_STATUS KepAddTransmitBufferReference(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Queue)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KEP_STATUS status = KepAcquireMutex(&adapter->AdapterMutex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KEP_INVALID_PARAMETER;
    if (OwnedBy(adapter, Index, Queue)) {
        List(adapter)[Index].ReferenceCount++;
        status = KEP_SUCCESS;
    }
    KepReleaseMutex(&adapter->AdapterMutex);
    return status;
}

KEP_STATUS KepReleaseTransmitBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t *Index, uint32_t Queue)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Index == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KEP_STATUS status = KepAcquireMutex(&adapter->AdapterMutex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KEP_INVALID_PARAMETER;
    if (OwnedBy(adapter, *Index, Queue)) {
        KEP_TRANSMIT_BUFFER &entry = List(adapter)[*Index];
        if (entry.ReferenceCount != 0) {
            entry.ReferenceCount--;
            if (entry.ReferenceCount == 0) {
                entry.Owner = 0;
            }
            *Index = KEP_TRANSMIT_BUFFER_NONE;
        }
        status = KEP_SUCCESS;
    }
    KepReleaseMutex(&adapter->AdapterMutex);
    return status;
}

KEP_STATUS KepResetTransmitBuffers(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KEP_STATUS status = KepAcquireMutex(&adapter->AdapterMutex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_TRANSMIT_BUFFER *list = List(adapter);
    for (uint32_t i = 0; list != nullptr && i < adapter->TransmitPoolCount; i++) {
        list[i].ReferenceCount = 0;
        list[i].Owner = 0;
    }
    adapter->TransmitPoolNext = 0;
    status = (list == nullptr || adapter->TransmitPoolCount == 0) ? KEP_STATUS_ADAPTER_START_REQUIRED : KEP_SUCCESS;
    KepReleaseMutex(&adapter->AdapterMutex);
    return status;
}

uint32_t _KepCountFreeTransmitBuffers(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return 0;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    if (KepAcquireMutex(&adapter->AdapterMutex) != KEP_SUCCESS) {
        return 0;
    }
    uint32_t free = 0;
    KEP_TRANSMIT_BUFFER *list = List(adapter);
    for (uint32_t i = 0; list != nullptr && i < adapter->TransmitPoolCount; i++) {
        free += list[i].ReferenceCount == 0 ? 1 : 0;
    }
    KepReleaseMutex(&adapter->AdapterMutex);
    return free;
}

KEP_STATUS KepGetAvailableTransmitResourcesOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t descriptors = 0;
    KEP_STATUS status = KepGetTransmitDescriptorCountOnQueue(Handle, Queue, &descriptors);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t buffers = _KepCountFreeTransmitBuffers(Handle);
    *Count = buffers < descriptors ? buffers : descriptors;
    return KEP_SUCCESS;
}
