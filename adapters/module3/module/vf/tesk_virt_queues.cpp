// A VF's queue settings: the descriptor types (a VF has advanced
// descriptors only) and the receive buffer control of a queue with the
// parent's pool offload bits.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_txrx.h"
#include "tesk_vf.h"
#include "tesk_virt.h"

namespace {
constexpr uint32_t kAdvanced = 1;
constexpr uint32_t kSizeMask = 0x3Fu;            // bits 5-0: buffer size in KB
constexpr uint32_t kHeaderSizeMask = 0x3F00u;    // bits 13-8
constexpr uint32_t kTypeMask = 0x07C00000u;      // bits 26-22
constexpr uint32_t kTypeShift = 25;
constexpr uint32_t kOddSizeCode = 2;
constexpr uint32_t kKilobyte = 1024;
constexpr uint32_t kVmolr = 0xF000;
constexpr uint32_t kVmolrBits = 0x19000000u;

TESK_ADAPTER_INTERFACE *InterfaceOf(KEP_ADAPTER_HANDLE Handle)
{
    return _KepTeskVirtGetState(Handle) != nullptr ? _KepTeskGetInterface(Handle) : nullptr;
}
} // namespace

KEP_STATUS _KepTeskVirtSetupReceiveBufferControl(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_VF_STATE *vf = _KepTeskVirtGetState(Handle);
    TESK_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    if (vf == nullptr || interface == nullptr || Queue >= interface->RxQueueCount) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t size = vf->ReceiveBufferSize;
    const uint32_t code = size % kKilobyte != 0 ? kOddSizeCode : size / kKilobyte;
    uint32_t value = 0;
    (void)_KepTeskVirtReadMacRegister32(Handle, TESK_VFSRRCTL(Queue), &value);
    value &= ~(kSizeMask | kHeaderSizeMask | kTypeMask);
    value |= (code & kSizeMask) | interface->RxQueues[Queue].DescriptorType << kTypeShift;
    (void)_KepTeskVirtWriteMacRegister32(Handle, TESK_VFSRRCTL(Queue), value);
    KepDebugPrint(KEP_DEBUG_INIT, "Wrote 0x%08x to the VF SRRCTL%d\n", value, static_cast<int>(Queue));
    const uint32_t vmolr = kVmolr + 4 * _KepTeskVirtNumber(vf);
    uint32_t pool = 0;
    (void)KepReadMacRegister32(vf->ParentHandle, vmolr, &pool);
    pool |= kVmolrBits;
    (void)KepWriteMacRegister32(vf->ParentHandle, vmolr, pool);
    KepDebugPrint(KEP_DEBUG_INIT, "Wrote 0x%08x to the VMOLR\n", pool);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    TESK_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Type != kAdvanced) {
        KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtSetTxDescriptorType forcing advanced descriptor type. %d was requested.\n",
                      static_cast<int>(Type));
    }
    for (uint32_t q = 0; q < interface->TxQueueCount; q++) {
        if (interface->TxQueues[q].DescriptorType != kAdvanced) {
            KepDebugPrint(KEP_DEBUG_INIT, "Setting TX descriptor type %d\n", static_cast<int>(kAdvanced));
            interface->TxQueues[q].DescriptorType = kAdvanced;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    TESK_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Type != kAdvanced) {
        KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtSetRxDescriptorType forcing advanced descriptor type. %d was requested.\n",
                      static_cast<int>(Type));
    }
    for (uint32_t q = 0; q < interface->RxQueueCount; q++) {
        TESK_RX_QUEUE &queue = interface->RxQueues[q];
        if (queue.DescriptorType != kAdvanced) {
            queue.DescriptorType = kAdvanced;
            if (queue.Ring != nullptr) {
                (void)_KepTeskVirtSetupReceiveBufferControl(Handle, q);
            }
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return _KepTeskSetCurrentTxQueue(Handle, Queue);
}

KEP_STATUS _KepTeskVirtSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return _KepTeskSetCurrentRxQueue(Handle, Queue);
}
