// The DMA coalescing test of the later 10-gigabit generations: coalescing
// switched on (bit 31 of register 0x2400, which stays set), then the
// library's queue transmit test sends 100 packets in MAC loopback on queue
// pair 0/0, paced by the coalescing watchdog; its status is the test's.
#include "broxentries.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_alarms.h"

namespace {

constexpr uint32_t kDmaCoalescing = 0x2400;
constexpr uint32_t kCoalescingEnable = 0x80000000u;
constexpr uint32_t kWatchdogMask = 0xFFFFu;  // the watchdog, in 64 us steps
constexpr uint32_t kWatchdogShift = 6;
constexpr uint32_t kLinkSettingsBytes = 36;
constexpr uint32_t kTenGigabit = 0x80;
constexpr uint32_t kPacketsToSend = 100;
constexpr uint64_t kPacketFormat = 0xFF010000u;

} // namespace

KEP_STATUS _BroxTeskTestDmac(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t coalescing = 0;
    (void)KepReadMacRegister32(Node->AdapterHandle, kDmaCoalescing, &coalescing);
    (void)KepWriteMacRegister32(Node->AdapterHandle, kDmaCoalescing, coalescing | kCoalescingEnable);
    KEP_LINK_SETTINGS settings = {};
    settings.Size = kLinkSettingsBytes;
    settings.AutoNegAdvertisedSpeedDuplex = kTenGigabit;
    settings.ForcedSpeedDuplex = kTenGigabit;
    settings.LoopbackMode = KEP_LOOPBACK_MAC;
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = kPacketsToSend;
    parameters.PacketFormat = kPacketFormat;
    parameters.PacketPacingMicrosecondValue = (coalescing & kWatchdogMask) << kWatchdogShift;
    parameters.IgnoreLinkStatus = 1;
    int32_t stop = 0;
    return BroxTestTransmitOnQueues(Node, &settings, nullptr, 0, 0, &stop, parameters);
}
