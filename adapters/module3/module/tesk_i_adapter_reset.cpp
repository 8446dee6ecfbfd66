// The 10-gigabit adapter reset: the MAC reset through the shared code, the
// module's queue and packet-buffer bookkeeping put back, the adapter
// started again and put into the loopback mode its link settings ask for;
// a MAC reset that failed is reported as the reset's failure.
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_loopback.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kControl = 0x00000u;
constexpr uint32_t kLinkResetBit = 0x8u;
constexpr uint32_t kLinkResetPolls = 10;
constexpr uint32_t kLinkResetSettleMs = 50;
constexpr uint32_t kPhyType7 = 7;
constexpr uint32_t kPhyType7Speeds = 0xA0u; // 1 and 10 Gb/s
constexpr uint32_t kFpgaResetWaitMs = 1000;
constexpr uint32_t kPostResetWaitMs = 80;
constexpr uint32_t kRxPacketBufferJ21J23 = 0x80000u;
constexpr uint32_t kDoubleVlanOffloads = 0x70000000u; // bits 30-28

void ResetLinkJ21J23(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, kControl, &value);
    (void)KepWriteMacRegister32(Handle, kControl, value | kLinkResetBit);
    KepDelayMilliseconds(1);
    for (uint32_t poll = 0; poll < kLinkResetPolls; poll++) {
        if (KepReadMacRegister32(Handle, kControl, &value) != KEP_SUCCESS || (value & kLinkResetBit) == 0) {
            break;
        }
        KepDelayMicroseconds(1);
    }
    KepDelayMilliseconds(kLinkResetSettleMs);
    (void)_KepTeskInitializePhy(Handle);
}
} // namespace

KEP_STATUS _KepTeskResetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (adapter == nullptr || interface == nullptr || !KEP_IS_ADAPTER_VALID(adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = &interface->Hw;
    const uint64_t mac = adapter->MacType;
    if (mac == KEP_MAC_TYPE_10G_J21 || mac == KEP_MAC_TYPE_10G_J23) {
        ResetLinkJ21J23(Handle);
    } else if (mac == KEP_MAC_TYPE_10G_J63 && interface->LoopbackMode == KEP_LOOPBACK_PHY) {
        KEP_LINK_SETTINGS settings = {};
        _KepTeskInitializeLinkSettings(Handle, &settings);
        (void)KepResetLink(Handle, &settings, nullptr);
    }
    const int32_t reset = tesk_reset_hw(hw);
    if (hw->phy.type == kPhyType7) {
        (void)tesk_setup_phy_link_speed(hw, kPhyType7Speeds, false);
    }
    if (hw->mac.fpga_platform) {
        KepDelayMilliseconds(kFpgaResetWaitMs);
    }
    (void)_KepTeskResetTransmitBufferIndexes(Handle);
    adapter->PostResetWait = kPostResetWaitMs;
    (void)KepSetCurrentTxQueue(Handle, 0);
    (void)KepSetCurrentRxQueue(Handle, 0);
    if ((adapter->InitFlags & TESK_INIT_START) != 0) {
        _KepTeskSetExtendedControlBit28(Handle, true);
    }
    interface->CurrentTxQueue = 0;
    interface->CurrentRxQueue = 0;
    interface->TxFifoLayout = 0;
    interface->RxFifoLayout = 0;
    interface->TxPacketBufferSize = mac == KEP_MAC_TYPE_10G_J21 ? TESK_TX_PACKET_BUFFER_J21 : TESK_TX_PACKET_BUFFER;
    interface->RxPacketBufferSize = mac == KEP_MAC_TYPE_10G_J21 || mac == KEP_MAC_TYPE_10G_J23
                                        ? kRxPacketBufferJ21J23
                                        : TESK_RX_PACKET_BUFFER_J46_AND_LATER;
    const KEP_STATUS started = KepStartAdapter(Handle);
    // The settings are built again from the hardware; the loopback mode
    // asked for is the caller's and survives the rebuild.
    const uint32_t requested = adapter->LinkSettings.LoopbackMode;
    _KepTeskInitializeLinkSettings(Handle, &adapter->LinkSettings);
    adapter->LinkSettings.LoopbackMode = requested;
    if (_KepTeskApplyLoopbackSettings(Handle, &adapter->LinkSettings) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Applying the loopback mode after the reset failed\n");
    }
    if ((KepGetOffloadCapabilities(Handle) & kDoubleVlanOffloads) != 0) {
        (void)KepSetDoubleVlan(Handle, false);
    }
    // A MAC reset that did not complete is the caller's failure, whatever
    // the start after it answered; a generation without a MAC reset of its
    // own reports the start.
    if (reset != TESK_SUCCESS && reset != TESK_NOT_IMPLEMENTED) {
        KepDebugPrint(KEP_DEBUG_FLASH, "The MAC reset failed with %d\n", static_cast<int>(reset));
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    return started;
}
