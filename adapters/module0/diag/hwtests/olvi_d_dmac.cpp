// The DMA coalescing test of MAC ids 70 and 72: with coalescing switched on
// the library's queue transmit test sends 100 packets in MAC loopback,
// paced by the coalescing watchdog, and its status is the test's.
#include "broxdiag_msi.h"
#include "broxentries.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_hwtests.h"

namespace {

constexpr uint32_t kDmaCoalescing = 0x2508;
constexpr uint32_t kWatchdogMask = 0x3FFFu;       // bits 13-0, in 64 us steps
constexpr uint32_t kWatchdogStepUs = 64;
constexpr uint32_t kCoalescingEnable = 0x80000000u;
constexpr uint32_t kCoalescingCounter = 0x3F1C;
constexpr uint32_t kLinkSettingsBytes = 36;
constexpr uint32_t kGigabitFullDuplex = 0x20;
constexpr uint32_t kPacketsToSend = 100;
constexpr uint64_t kPacketFormat = 0xFF010000u;

} // namespace

KEP_STATUS _BroxQ70TestDmac(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_LINK_SETTINGS settings = {};
    settings.Size = kLinkSettingsBytes;
    settings.AutoNegAdvertisedSpeedDuplex = kGigabitFullDuplex;
    settings.ForcedSpeedDuplex = kGigabitFullDuplex;
    settings.LoopbackMode = KEP_LOOPBACK_MAC;
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = kPacketsToSend;
    parameters.PacketFormat = kPacketFormat;
    const uint32_t coalescing = _BroxReadTestRegister(Node->AdapterHandle, kDmaCoalescing);
    parameters.PacketPacingMicrosecondValue = (coalescing & kWatchdogMask) * kWatchdogStepUs;
    parameters.IgnoreLinkStatus = 1;
    parameters.DontResetAdapter = 1;
    parameters.DontStartAdapter = 1;
    (void)KepWriteMacRegister32(Node->AdapterHandle, kDmaCoalescing, coalescing | kCoalescingEnable);
    // The coalescing counter is read around the traffic, as the hardware
    // expects of a coalescing run; the test does not judge it.
    (void)_BroxReadTestRegister(Node->AdapterHandle, kCoalescingCounter);
    int32_t stop = 0;
    const KEP_STATUS status = BroxTestTransmitOnQueues(Node, &settings, nullptr, 0, 0, &stop, parameters);
    if (status == KEP_SUCCESS) {
        (void)_BroxReadTestRegister(Node->AdapterHandle, kCoalescingCounter);
    }
    return status;
}
