// StartAdapter, StopAdapter and the interrupt mask of a 1-gigabit adapter.
#include "kepdebugcategories.h"
#include "olvi_reset.h"

#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_phy.h"
#include "olvi_standins.h"
#include "olvi_txrx.h"

namespace {

constexpr uint32_t kInitHardwareFlags = 0x7F000000u;   // bits 24..30
constexpr uint32_t kInitTopByte = 0xFF000000u;
constexpr uint32_t kInitTopByteSkip = 0xD0000000u;
constexpr uint32_t kStopWaitMs = 500u;
constexpr uint32_t kMaskSet = 0xD0u;
constexpr uint32_t kMaskClear = 0xD8u;
constexpr uint32_t kMaskAll = 0xFFFFFFFFu;
constexpr uint32_t kMaskAllButLinkQ17 = 0xFFFFFFF7u;
constexpr uint32_t kExtendedMaskClear = 0x1528u;
constexpr uint32_t kMiscMask = 0x5B68u;
constexpr uint32_t kMiscMaskQ39 = 31u;
constexpr uint32_t kMiscMaskQ60 = 0x3FFu;
constexpr uint32_t kMiscMaskNewer = 0x1FFFFFFu;
constexpr uint32_t kCauseMaskQ60 = 0xC0000F0Fu;

} // namespace

KEP_STATUS _KepOlviStopAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Stopping the transmit unit, receive unit, and masking off interrupts\n");
    (void)KepSetTransmitUnit(Handle, false);
    (void)KepSetReceiveUnit(Handle, false);
    (void)_KepOlviEnableInterrupts(Handle, false);
    interface->AdapterStopped = 1;
    KepDelayMilliseconds(kStopWaitMs);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviStartAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->AdapterStopped == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Adapter is already started, exiting _KepOlviStartAdapter\n");
        return KEP_SUCCESS;
    }
    (void)_KepOlviStopAdapter(Handle);
    const uint32_t flags = adapter->InitFlags;
    bool initialized = false;
    if ((flags & kInitHardwareFlags) != 0 && (flags & kInitTopByte) != kInitTopByteSkip) {
        (void)_KepOlviInitHardware(adapter);
        initialized = true;
    }
    if ((flags & OLVI_INIT_TXRX) == 0) {
        interface->AdapterStopped = 0;
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KepAllocateTransmitResources(Handle, 0, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviStartAdapter failed to allocate TX resources\n");
        return status;
    }
    status = KepAllocateReceiveResources(Handle, 0, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviStartAdapter failed to allocate RX resources\n");
        return status;
    }
    _KepOlviApplyChipsetStartSettings(Handle);
    status = _KepOlviSetupTransmitReceiveStructures(adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviStartAdapter setup TX and RX resources\n");
        return status;
    }
    if (initialized) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Setting up tx/rx defaults by writing to several tx and rx registers\n");
        _KepOlviSetTransmitReceiveDefaults(adapter);
        _KepOlviSetupReceiveControl(adapter, 0);
    }
    interface->AdapterStopped = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Enable) {
        (void)KepWriteMacRegister32(Handle, kMaskSet, kMaskAll);
        return KEP_SUCCESS;
    }
    const uint64_t macId = adapter->MacType;
    (void)KepWriteMacRegister32(Handle, kMaskClear, macId == KEP_MAC_TYPE_1G_1 ? kMaskAllButLinkQ17 : kMaskAll);
    if (macId == KEP_MAC_TYPE_1G_31) {
        (void)KepWriteMacRegister32(Handle, kMiscMask, kMiscMaskQ39);
    } else if (macId == KEP_MAC_TYPE_1G_63) {
        (void)KepWriteMacRegister32(Handle, kExtendedMaskClear, kMaskAll);
        (void)KepWriteMacRegister32(Handle, kMiscMask, kMiscMaskQ60);
    } else if (macId >= KEP_MAC_TYPE_1G_64) {
        (void)KepWriteMacRegister32(Handle, kExtendedMaskClear, kMaskAll);
        (void)KepWriteMacRegister32(Handle, kMiscMask, kMiscMaskNewer);
    }
    return KEP_SUCCESS;
}

uint32_t _KepOlviGetInterruptCauseMask(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    const uint64_t macId = adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_63) {
        return kCauseMaskQ60;
    }
    if (macId == KEP_MAC_TYPE_1G_31 || macId > KEP_MAC_TYPE_1G_69) {
        return kMiscMaskQ39;
    }
    if (macId >= KEP_MAC_TYPE_1G_64) {
        return kMiscMaskNewer;
    }
    return 0;
}
