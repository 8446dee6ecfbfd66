// The DCE arbiter test of the 10-gigabit MACs after J21: with the
// multi-class DCE mode on, each class's packet (tagged with the class as
// its priority) goes out on the first transmit queue of the class and must
// come back on the first receive queue of the class (16 a class), for 500
// rounds over every class.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "tesk_d_features.h"

namespace {

constexpr uint32_t kRounds = 500;
constexpr uint32_t kRxQueuesPerClass = 16;

// The first transmit queue of a class: 32 a class for the first two, 16
// for the next two, 8 for the rest.
uint32_t TxQueueOfClass(uint32_t Class)
{
    return Class < 2 ? 32 * Class : Class < 4 ? 16 * Class + 32 : 8 * Class + 64;
}

KEP_STATUS RunRounds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     uint32_t Classes, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Parameters->ConfirmEveryTransmit = 1;
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    for (uint32_t round = 0; round < kRounds; round++) {
        for (uint32_t i = 0; i < Classes; i++) {
            const uint32_t length = _BroxBuildDceClassPacket(Node, Parameters, i, Buffers->Transmit);
            (void)KepSetCurrentTxQueue(handle, TxQueueOfClass(i));
            const KEP_STATUS sent =
                _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options);
            if (sent != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Unable to transmit error 0x%d.\n", sent);
            }
            const uint32_t queue = kRxQueuesPerClass * i;
            const KEP_STATUS status = _BroxReceiveDceClassPacket(Node, Parameters, Buffers, queue, StopFlag);
            if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
            if (status != KEP_SUCCESS) {
                return status;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE, "Packet WAS received on expected queue in DCE arbiter test.\n");
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _BroxTeskTestDceArbiters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return _BroxRunDceArbiterTest(Node, Parameters, LinkSettings, StopFlag, RunRounds);
}
