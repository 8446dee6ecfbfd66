// The multiple receive queue test of the 10-gigabit MACs after J21: with
// the receive pools on and each pool's queues shared by RSS, the two test
// flows sent to the address of pool m must arrive on the pool's first
// queue plus the queue the redirection table gives the flow's hash, for
// 256 rounds over the receive addresses.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxeng_thread.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "tesk_d_features.h"

namespace {

constexpr uint32_t kRssOffload = 0x1000000u;
constexpr uint32_t kRssQueuesPerPool = 2;  // the Qorvix/RSS configuration's RSS mode
constexpr uint64_t kTcpFormat = 0xFF030001u;
constexpr uint32_t kRounds = 256;
constexpr uint32_t kFlows = 2;             // entries 0 and 1 of the RSS flow table
constexpr uint32_t kTransmitQueue = 0;

struct PoolGeometry {
    uint32_t Addresses;
    uint32_t Pools;
    uint32_t Stride;
    bool StrideFlag;
};

KEP_STATUS Receive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                   uint32_t Queue, int32_t *StopFlag)
{
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    uint32_t length = BROX_FEATURE_BUFFER_BYTES;
    uint32_t descriptor = 0;
    return _BroxPollForAndReceivePacket(Node, Parameters, Queue, Buffers->Receive, &length, StopFlag, &descriptor);
}

// One flow's packet to a pool's address, caught on its expected queue; 0
// or 0x486B701A.
KEP_STATUS SendFlow(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                    const PoolGeometry &Geometry, uint32_t Address, uint32_t Flow, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint8_t destination[6];
    _BroxQorvixPoolAddress(Node->MacAddress, Address, destination);
    const auto *flows = reinterpret_cast<const uint8_t *>(BroxRssTestTable);
    const uint32_t length = _BroxBuildRssTestPacket(Node, Parameters, flows, Flow, destination, Buffers->Transmit);
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    (void)_BroxSendOnePacket(Node, Parameters, kTransmitQueue, Buffers->Transmit, length, &options);
    const uint32_t pool = Address % Geometry.Pools;
    const uint32_t expected = (Geometry.StrideFlag ? pool * Geometry.Stride : pool) +
                              KepGetRssRedirectionEntry(handle, BroxRssTestTable[Flow].Hash);
    if (Receive(Node, Parameters, Buffers, expected, StopFlag) == KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                  "Packet was not received or bad packet on expected queue in Qorvix test.\n");
    if (expected > 0 && Receive(Node, Parameters, Buffers, expected - 1, StopFlag) == KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet erroneously received in queue %d in MRQ test\n",
                      static_cast<int>(expected - 1));
    }
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}

KEP_STATUS SendRounds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                      const PoolGeometry &Geometry, int32_t *StopFlag)
{
    for (uint32_t r = 0; r < kRounds; r++) {
        for (uint32_t flow = 0; flow < kFlows; flow++) {
            const KEP_STATUS status =
                SendFlow(Node, Parameters, Buffers, Geometry, r % Geometry.Addresses, flow, StopFlag);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Mutiple receive queue test passed. - All queues tested using Qorvix and RSS\n");
    return KEP_SUCCESS;
}

// The adapter started with RSS on, looped and linked, the units on; then
// the rounds; the units off and the adapter stopped after them.
KEP_STATUS RunRounds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                     const PoolGeometry &Geometry, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running Multiple RX queue support test using Qorvix and RSS\n");
    (void)KepStartAdapter(handle);
    (void)KepSetOffloadMode(handle, kRssOffload);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    KEP_STATUS result = KEP_STATUS_NOT_ENOUGH_SPACE;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (buffers.Allocated()) {
            result = SendRounds(Node, Parameters, &buffers, Geometry, StopFlag);
        }
    }
    (void)KepSetTransmitUnit(handle, false);
    (void)KepSetReceiveUnit(handle, false);
    (void)KepSetOffloadMode(handle, 0);
    (void)KepStopAdapter(handle);
    return result;
}

} // namespace

KEP_STATUS _BroxTeskTestMultipleRxQueues(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                         KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Parameters->EnableOffloads = kRssOffload;
    const KEP_QORVIX_RSS_CONFIGURATION rss = {1, kRssQueuesPerPool, 0};
    (void)KepSetQorvixRssConfiguration(handle, &rss);
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(handle);
    }
    PoolGeometry geometry = {KepGetReceiveAddressCount(handle), 0, 0, false};
    (void)KepGetQorvixPoolInfo(handle, &geometry.Pools, &geometry.Stride, &geometry.StrideFlag);
    if (geometry.Addresses == 0) {
        (void)_BroxConfigureQorvix(Node, nullptr, 0, false);
        return BROX_STATUS_TXRX_INIT_FAILED;
    }
    // Every pool's second queue first; the pool set-up selects the first ones.
    KEP_STATUS selected = KEP_SUCCESS;
    for (uint32_t j = 0; j < geometry.Pools; j++) {
        selected = KepSetCurrentRxQueue(handle, ((j % geometry.Addresses) % geometry.Pools) * geometry.Stride + 1);
    }
    if (geometry.Pools != 0) {
        (void)_BroxConfigureQorvix(Node, nullptr, geometry.Addresses, true);
        Parameters->PacketFormat = kTcpFormat;
        if (selected != KEP_SUCCESS) {
            (void)_BroxConfigureQorvix(Node, nullptr, geometry.Addresses, false);
            return selected;
        }
    }
    geometry.Pools = geometry.Pools == 0 ? 1 : geometry.Pools;
    const KEP_STATUS result = RunRounds(Node, Parameters, LinkSettings, geometry, StopFlag);
    (void)_BroxConfigureQorvix(Node, nullptr, geometry.Addresses, false);
    return result;
}
