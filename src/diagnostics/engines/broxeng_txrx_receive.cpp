// The receive-only engines: receiving and validating until stopped, and
// counting received packets up to a number.
#include <cstring>

#include "broxeng_txrx_i.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
// The destination of the packet a receive test expects.
constexpr uint8_t kExpectedDestination[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
constexpr uint32_t kReceiveCountSettleMs = 1000;
// The stop flag while the count runs; the caller raises it to 1 to stop.
constexpr int32_t kReceiveCountRunning = 4;

// The receive-count loop after the adapter is ready; raises the stop flag
// where it ends by count or failure.
KEP_STATUS CountReceivedPackets(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint64_t &received = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED];
    while (!BroxStopRequested(StopFlag)) {
        // The periodic callback is the caller's way in while the test waits:
        // the OS layer runs a test to its end on the caller's thread.
        _BroxDetermineAndRunTxRxCallback(Node);
        uint32_t waiting = 0;
        uint32_t amount = 0;
        if (KepGetReceiveResourceCount(handle, &waiting) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "KepGetReceiveResourceCount failed\n");
            *StopFlag = BROX_STOP_NOW;
            return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        }
        if (KepGetRxResourceAllocationAmount(handle, &amount) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "KepGetRxResourceAllocationAmount failed\n");
            *StopFlag = BROX_STOP_NOW;
            return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        }
        if (waiting > amount) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Too large number of Rx packets\n");
            return BROX_STATUS_UNEXPECTED_PACKET;
        }
        for (uint32_t i = 0; i < waiting; i++) {
            uint32_t length = 0;
            if (KepReceiveData(handle, nullptr, &length, nullptr) != KEP_SUCCESS) {
                continue;
            }
            received++;
            if (received >= Parameters->PacketsToReceive) {
                *StopFlag = BROX_STOP_NOW;
                return KEP_SUCCESS;
            }
        }
        if (waiting == 0) {
            // Nothing waiting: let the clock run rather than spin.
            KepDelayMicroseconds(1);
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, void *Unused,
                                   uint32_t Size, const uint8_t *Payload, int32_t *StopFlag)
{
    (void)Unused;
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepStartAdapter(handle);
    (void)KepSetReceiveUnit(handle, true);
    (void)KepSetOffloadMode(handle, Parameters->EnableOffloads);
    Node->TestProgress = BROX_PROGRESS_RECEIVING;
    return _BroxReceive(Node, Parameters, Size, Payload, StopFlag);
}

KEP_STATUS _BroxReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Size,
                        const uint8_t *Payload, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxReceive: Quitting because no link.\n");
        return KEP_STATUS_NO_LINK;
    }
    BroxBuffer buffer = BroxAllocateBuffer();
    BroxBuffer expected;
    uint32_t expectedLength = 0;
    if (!buffer) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (Parameters->VerifyReceiveData) {
        expected = BroxAllocateBuffer();
        if (!expected) {
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        expectedLength = BroxBuildTestPacket(Node, Parameters, kExpectedDestination, Size, Payload, expected.get());
    }
    _BroxDetermineAndRunTxRxCallback(Node);
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    while (!BroxStopRequested(StopFlag)) {
        _BroxSelectTestQueue(Node, Parameters, false);
        uint32_t length = BROX_ENGINE_BUFFER_SIZE;
        uint32_t descriptor = 0;
        if (KepReceiveData(handle, buffer.get(), &length, &descriptor) == KEP_SUCCESS &&
            !_BroxValidateReceivedPacket(Node, Parameters, buffer.get(), length, expected.get(), expectedLength) &&
            Parameters->VerifyReceiveData && !Parameters->ContinueAfterVerifyError) {
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        _BroxDetermineAndRunTxRxCallback(Node);
        KepDelayMicroseconds(1);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxGenericTestReceiveCount(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                        BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Invalid adapter node\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (!KepIsAdapterHandleValid(handle)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Invalid adapter handle\n");
        return KEP_INVALID_PARAMETER;
    }
    if (StopFlag == nullptr || Parameters == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Invalid event pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    if (KepStartAdapter(handle) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Adapter can not be started\n");
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    KEP_STATUS status = BroxClearStatistics(Node);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Adapter statistics can not be zeroed\n");
    } else if (KepResetLink(handle, LinkSettings, nullptr) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Adapter link can not be reset\n");
        status = BROX_STATUS_HW_CONFIGURATION_FAILURE;
    } else if (KepSetReceiveUnit(handle, true) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Adapter receive unit can not be set\n");
        status = BROX_STATUS_HW_CONFIGURATION_FAILURE;
    } else {
        *StopFlag = kReceiveCountRunning;
        status = CountReceivedPackets(Node, Parameters, StopFlag);
    }
    KepDelayMilliseconds(kReceiveCountSettleMs);
    (void)KepStopAdapter(handle);
    return status;
}
