// Setting a QAV test up: the link settings and shaper configuration of each
// test, the transmit buffers and rings for its queues, the adapter started
// in loopback and the shaper programmed.
#include "broxdiag_engine.h"
#include "broxdiag_msi.h"
#include "broxtestids.h"
#include "devicegen_ops_i.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "olvi_d_qav.h"

namespace {
constexpr uint32_t kConfigCategory = 0x100000u;
constexpr uint32_t kLinkSettingsSize = 36;
constexpr uint32_t kForced1000Full = 0x20;
constexpr uint32_t kForced100Full = 0x8;
constexpr uint32_t kMacLoopback = 1;
constexpr uint32_t kPhyLoopback = 2;
constexpr uint32_t kTestPacketSize = 4096;
constexpr uint32_t kFullSlope = 0xEE6A;
constexpr uint32_t kSlowSlope = 0x17D7;
constexpr uint32_t kQueue0Credit = 0x81DCD000u;
constexpr uint32_t kQueue1Credit = 0x81C9C000u;
constexpr uint32_t kTotalBuffer = 20;
constexpr uint32_t kQueue1Buffer = 10;
constexpr uint32_t kShortRing = 32;
constexpr uint32_t kPriorityRing = 384;
constexpr uint32_t kLargestTxBuffer = 16384;
constexpr uint32_t kAfterConfiguration = 0xB640;
constexpr uint32_t kBufferAlignment = 64;

// The idle slope of a share in percent; the MAC id 72 counts its slope
// against its 2.5-gigabit line.
uint32_t Slope(uint64_t MacId, uint32_t Full, uint32_t Percent)
{
    const uint32_t slope = Full * Percent / 100;
    return MacId == KEP_MAC_TYPE_1G_72 ? slope * 2 / 5 : slope;
}

KEP_STATUS Fail(const char *Message)
{
    KepDebugPrint(kConfigCategory, "%s", Message);
    return BROX_QAV_OUT_OF_RANGE;
}
} // namespace

KEP_STATUS _BroxConfigureQavTest(BROX_ADAPTER_NODE *Node, uint32_t TestId, KEP_LINK_SETTINGS *LinkSettings,
                                 BROX_QAV_CONFIGURATION *Configuration)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t mac = KepGetMacType(handle);
    KepDebugPrint(kConfigCategory, "Entering _BroxConfigureQavTest function .....\n");
    _BroxOlviSaveQavRegisters(Node, BROX_QAV_SAVE);
    (void)KepSetTxDescriptorType(handle, 0);
    (void)KepSetRxDescriptorType(handle, 0);
    if (LinkSettings == nullptr) {
        return Fail("Link settings pointer doesn't point to valid object !\n");
    }
    *LinkSettings = {};
    LinkSettings->Size = kLinkSettingsSize;
    LinkSettings->ForcedSpeedDuplex = kForced1000Full;
    LinkSettings->LoopbackMode = kMacLoopback;
    BROX_QAV_CONFIGURATION &c = *Configuration;
    if (c.Queues == nullptr) {
        return Fail("TxControl points to NULL !\n");
    }
    c.MaxPacketSize = kTestPacketSize;
    c.QavModeActive = 1;
    c.FetchingPolicy = 1;
    c.LaunchPolicy = 1;
    c.FetchTimerEnabled = 0;
    c.LaunchTimerEnabled = 0;
    const uint32_t full = LinkSettings->ForcedSpeedDuplex == kForced100Full ? kSlowSlope : kFullSlope;
    for (uint32_t q = 0; q < c.QueueCount; q++) {
        c.Queues[q] = {};
        c.Queues[q].IdleSlope = full;
    }
    uint32_t descriptors = kShortRing;
    BROX_QAV_QUEUE_CONFIGURATION &q0 = c.Queues[0];
    switch (TestId) {
    case BROX_TEST_QAV_BANDWIDTH_2Q:
    case BROX_TEST_QAV_BANDWIDTH_1Q:
        if (TestId == BROX_TEST_QAV_BANDWIDTH_2Q && c.QueueCount > 1) {
            BROX_QAV_QUEUE_CONFIGURATION &q1 = c.Queues[1];
            q1.Enabled = 1;
            q1.TxBufferSize = kQueue1Buffer;
            q1.SrModeEnabled = 1;
            q1.IdleSlope = Slope(mac, q1.IdleSlope, 12);
            q1.CreditMax = kQueue1Credit;
        }
        q0.Enabled = 1;
        q0.SrModeEnabled = 1;
        q0.IdleSlope = Slope(mac, q0.IdleSlope, 25);
        q0.CreditMax = kQueue0Credit;
        q0.TxBufferSize = kTotalBuffer - (c.QueueCount > 1 ? c.Queues[1].TxBufferSize : 0);
        break;
    case BROX_TEST_QAV_PRIORITY:
        LinkSettings->AutoNegEnabled = 1;
        LinkSettings->AutoNegAdvertisedSpeedDuplex = kForced100Full;
        LinkSettings->ForcedSpeedDuplex = kForced100Full;
        LinkSettings->LoopbackMode = kPhyLoopback;
        c.LaunchPolicy = 0;
        for (uint32_t q = 0; q < c.QueueCount; q++) {
            c.Queues[q].Enabled = 1;
            c.Queues[q].TxBufferSize = kTotalBuffer / c.QueueCount;
            if (q < 2) {
                c.Queues[q].SrModeEnabled = 1;
                c.Queues[q].CreditMax = kQueue0Credit;
                c.Queues[q].IdleSlope = 0;
            }
        }
        descriptors = kPriorityRing;
        break;
    case BROX_TEST_QAV_FETCH_CONST_TIME:
        q0.Enabled = 1;
        q0.TxBufferSize = kTotalBuffer;
        q0.SrModeEnabled = 1;
        q0.IdleSlope = Slope(mac, q0.IdleSlope, 100);
        q0.CreditMax = kQueue0Credit;
        c.FetchTimerEnabled = 1;
        break;
    default:
        return Fail("Unknown QAV test !\n");
    }
    (void)KepFreeTransmitResources(handle);
    const uint32_t largest = KepGetMaximumDmaBufferSize();
    const uint32_t size = largest < kLargestTxBuffer ? largest : kLargestTxBuffer;
    if (_KepAllocateTransmitBuffers(handle, descriptors * c.QueueCount, size, kBufferAlignment) != KEP_SUCCESS ||
        KepAllocateTransmitResources(handle, descriptors, size) != KEP_SUCCESS) {
        return BROX_QAV_OUT_OF_RANGE;
    }
    BROX_TXRX_PARAMETERS parameters = {};
    KEP_STATUS status = _BroxStartAdapterForTest(Node, &parameters, LinkSettings, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _BroxSetQavConfigurationGlobalParameters(Node, &c);
    for (uint32_t q = 0; q < c.QueueCount && status == KEP_SUCCESS; q++) {
        status = _BroxSetQavConfigurationQueueParameters(Node, q, &c);
    }
    (void)KepWriteMacRegister32(handle, kAfterConfiguration, 0);
    return status;
}
