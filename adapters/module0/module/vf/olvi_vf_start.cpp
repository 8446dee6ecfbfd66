// Start, stop, reset and hardware initialization of a 1-gigabit
// virtual-function adapter, and the defaults of its receive queues.
#include "devicegen_i.h"
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepmemoryaccess.h"
#include "keptxrx.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_reg_rw.h"
#include "olvi_reset.h"
#include "olvi_txrx.h"
#include "olvi_vf_adapter.h"
#include "olvi_vf_pf.h"

namespace {
constexpr uint32_t kStopSettleMs = 500;
constexpr uint32_t kResetSettleMs = 5;
constexpr uint32_t kSplitBufferUnit = 2048;
constexpr uint32_t kSplitBufferShift = 10;
constexpr uint32_t kSplitClear = 0x3F00u | 0x06000000u;   // bits 8-13, 25 and 26
constexpr uint32_t kSplitTypeShift = 25;
constexpr uint32_t kSplitDropEnable = 0x80000000u;

KEP_STATUS SetUpRings(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_ADAPTER_INTERFACE *Interface)
{
    if (_KepOlviAllocateTransmitResourcesAllQueues(Handle, OLVI_DEFAULT_COUNT, _KepOlviBufferSize()) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviVirtStartAdapter failed to allocate TX resources\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    for (uint32_t q = 0; q < Interface->RxQueueCount; q++) {
        if (_KepOlviAllocateReceiveResources(Handle, OLVI_DEFAULT_COUNT, q) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviVirtStartAdapter failed to allocate RX resources\n");
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
    }
    for (uint32_t q = 0; q < Interface->TxQueueCount; q++) {
        Interface->TxQueues[q].DescriptorType = OLVI_DESCRIPTOR_ADVANCED;
    }
    for (uint32_t q = 0; q < Interface->RxQueueCount; q++) {
        Interface->RxQueues[q].DescriptorType = OLVI_DESCRIPTOR_ADVANCED;
    }
    const KEP_STATUS status = _KepOlviSetupTransmitReceiveStructures(_KepOlviAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviStartAdapter setup TX and RX resources\n");
    }
    return status;
}
} // namespace

bool _KepOlviVirtInitHardware(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Entering _KepOlviVirtInitHardware\n");
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return false;
    }
    if (vf->Base.HardwareInitialized != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Initialization skipped because NIC is already initialized.\n");
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Reading MAC Address from shared code\n");
    (void)_KepOlviVirtReadAdapterMacAddress(Handle, vf->Base.Hw.mac.addr);
    (void)fumo_reset_hw(&vf->Base.Hw);
    KepDelayMilliseconds(kResetSettleMs);
    (void)_KepOlviResetTransmitBuffers(Handle);
    uint32_t level = 0;
    const bool pushed = KepPushDebugMaskIfEnabled(KEP_DEBUG_INIT, KEP_DEBUG_MAC_WRITE, &level, false) == KEP_SUCCESS;
    (void)fumo_init_hw(&vf->Base.Hw);
    if (pushed) {
        (void)KepPopDebugMaskIfEnabled(KEP_DEBUG_INIT, level);
    }
    vf->Base.Hw.bus.func = static_cast<uint16_t>(vf->VfIndex);
    vf->Base.HardwareInitialized = 1;
    return true;
}

void _KepOlviVirtSetRxQueueDefaults(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr || Queue >= vf->Base.RxQueueCount) {
        return;
    }
    const uint32_t largest = KepGetMaximumDmaBufferSize();
    const uint32_t buffer = largest < OLVI_LARGEST_BUFFER ? largest : OLVI_LARGEST_BUFFER;
    uint32_t split = OlviRead32(Handle, OLVI_VF_SRRCTL(Queue));
    if (buffer > kSplitBufferUnit) {
        split |= buffer >> kSplitBufferShift;
    }
    split &= ~kSplitClear;
    split |= vf->Base.RxQueues[Queue].DescriptorType << kSplitTypeShift;
    split |= kSplitDropEnable;
    (void)OlviWrite32(Handle, OLVI_VF_SRRCTL(Queue), split);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Wrote 0x%08x to the SRRCTL%d\n", split, static_cast<int>(Queue));
    const uint32_t offload = OlviRead32(Handle, OLVI_REG_VMOLR(Queue)) | OLVI_VMOLR_DEFAULTS;
    (void)OlviWrite32(Handle, OLVI_REG_VMOLR(Queue), offload);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Wrote 0x%08x to the VMOLR\n", offload);
}

KEP_STATUS _KepOlviVirtStartAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviVirtStartAdapter: Begin ");
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (vf->Base.AdapterStopped == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Adapter is already started, exiting _KepOlviStartAdapter\n");
        return KEP_SUCCESS;
    }
    (void)KepStopAdapter(Handle);
    const uint32_t flags = _KepOlviAdapter(Handle)->InitFlags;
    const bool initialized = (flags & OLVI_VF_INIT_HARDWARE) != 0 && _KepOlviVirtInitHardware(Handle);
    if ((flags & OLVI_VF_INIT_TXRX) == 0) {
        vf->Base.AdapterStopped = 0;
        return KEP_SUCCESS;
    }
    const KEP_STATUS status = SetUpRings(Handle, &vf->Base);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (initialized) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Setting up tx/rx defaults by writing to several tx and rx registers\n");
        _KepOlviVirtSetRxQueueDefaults(Handle, 0);
    }
    vf->Base.AdapterStopped = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtStopAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviVirtStopAdapter: Begin ");
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Stopping the transmit unit, receive unit, and masking off interrupts\n");
    (void)KepSetTransmitUnit(Handle, false);
    (void)KepSetReceiveUnit(Handle, false);
    (void)KepEnableInterrupts(Handle, false);
    vf->Base.AdapterStopped = 1;
    KepDelayMilliseconds(kStopSettleMs);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtResetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)_KepOlviVirtStopAdapter(Handle);
    _KepOlviResetLinkSettings(_KepOlviAdapter(Handle));
    vf->Base.HardwareInitialized = 0;
    return KepStartAdapter(Handle);
}
