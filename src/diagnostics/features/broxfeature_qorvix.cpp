// The Qorvix pool test and the generic Qorvix set-up: one receive pool per
// receive address; packets sent to each address in turn must land on the
// queue of the address's pool.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxeng_thread.h"
#include "broxeng_txrx_i.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kPackets = 256;
constexpr uint32_t kTransmitQueue = 0;

uint32_t PoolQueue(uint32_t Pool, uint32_t Stride, bool StrideFlag) { return StrideFlag ? Pool * Stride : Pool; }

// Sends the 256 packets, each to the next receive address, and catches
// each on the queue of the address's pool.
KEP_STATUS SendToPools(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                       uint32_t Addresses, uint32_t Pools, uint32_t Stride, bool StrideFlag, int32_t *StopFlag)
{
    for (uint32_t n = 0; n < kPackets; n++) {
        const uint32_t a = n % Addresses;
        uint8_t destination[6];
        _BroxQorvixPoolAddress(Node->MacAddress, a, destination);
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, destination, 0, nullptr, Buffers->Transmit);
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        KEP_STATUS status = _BroxSendOnePacket(Node, Parameters, kTransmitQueue, Buffers->Transmit, length, &options);
        if (status == KEP_SUCCESS) {
            std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
            uint32_t received = BROX_FEATURE_BUFFER_BYTES;
            status = _BroxPollForAndReceivePacket(Node, Parameters, PoolQueue(a % Pools, Stride, StrideFlag),
                                                  Buffers->Receive, &received, StopFlag, nullptr);
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "Packet was not received or bad packet on expected queue in Qorvix test.\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Qorvix support test passed.\n");
    return KEP_SUCCESS;
}

// The test's run with Qorvix configured: the per-pool records
// live only while the packets run.
KEP_STATUS RunPools(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                    int32_t *StopFlag, uint32_t Addresses, uint32_t Pools, uint32_t Stride, bool StrideFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepStartAdapter(handle);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    const uint32_t records = Pools * Stride;
    auto *pool = static_cast<BROX_PER_QUEUE_THREAD_DATA *>(KEP_ALLOCATE(sizeof(BROX_PER_QUEUE_THREAD_DATA) * records));
    if (pool == nullptr) {
        KepDebugPrint(BROX_DEBUG_FEATURE_RESOURCE, "Can't allocate the per-pool records of the Qorvix test.\n");
        (void)KepStopAdapter(handle);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memset(pool, 0, sizeof(BROX_PER_QUEUE_THREAD_DATA) * records);
    for (uint32_t p = 0; p < Pools; p++) {
        _BroxQorvixPoolAddress(Node->MacAddress, p, pool[p].MacAddress);
    }
    Node->PerQueueThreadData = pool;
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    KEP_STATUS result = KEP_STATUS_NOT_ENOUGH_SPACE;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (buffers.Allocated()) {
            result = SendToPools(Node, Parameters, &buffers, Addresses, Pools, Stride, StrideFlag, StopFlag);
        }
        (void)KepSetTransmitUnit(handle, false);
        (void)KepSetReceiveUnit(handle, false);
        (void)KepStopAdapter(handle);
        Node->PerQueueThreadData = nullptr;
        KEP_FREE(pool);
    }
    return result;
}
} // namespace

void _BroxQorvixPoolAddress(const uint8_t *MacAddress, uint32_t Index, uint8_t *Address)
{
    BroxOffsetMacAddress(MacAddress, Index, Address);
}

KEP_STATUS _BroxGenericSetupQorvix(BROX_ADAPTER_NODE *Node, uint32_t *AddressCount, uint32_t *PoolCount,
                                   uint32_t *QueueStride, bool *StrideFlag, uint8_t Enable)
{
    if (Node == nullptr || AddressCount == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Enable == 0) {
        return _BroxConfigureQorvix(Node, nullptr, *AddressCount, false);
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    *AddressCount = KepGetReceiveAddressCount(handle);
    const KEP_STATUS status = _BroxConfigureQorvix(Node, nullptr, *AddressCount, true);
    if (status == KEP_SUCCESS) {
        (void)KepGetQorvixPoolInfo(handle, PoolCount, QueueStride, StrideFlag);
    }
    return status;
}

KEP_STATUS _BroxGenericTestQorvix(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                  KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running Qorvix support test\n");
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(Node->AdapterHandle);
    }
    // The geometry's defaults when the set-up reports none.
    uint32_t addresses = 1;
    uint32_t pools = 1;
    uint32_t stride = 1;
    bool strideFlag = true;
    KEP_STATUS result = BroxSetupQorvixForTest(Node, &addresses, &pools, &stride, &strideFlag, 1);
    if (result == KEP_SUCCESS) {
        addresses = addresses == 0 ? 1 : addresses;
        pools = pools == 0 ? 1 : pools;
        stride = stride == 0 ? 1 : stride;
        result = RunPools(Node, Parameters, LinkSettings, StopFlag, addresses, pools, stride, strideFlag);
        if (BroxSetupQorvixForTest(Node, &addresses, &pools, &stride, &strideFlag, 0) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Can't reconfigure device after Qorvix test.\n");
        }
    }
    _BroxFeatureLinkRestore(Node);
    return result;
}
