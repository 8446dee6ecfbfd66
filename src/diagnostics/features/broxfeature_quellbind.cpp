// The MAC security (Quellbind) offload test: with the adapter's MAC
// security offload on, every frame sent in loopback must come back with
// its security tag processed (descriptor bit 0x1000) and, tag and check
// value removed again, equal to what was sent.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint32_t kRounds = 100;

// The failure lines of a round and what came back.
void ReportFailure(const BROX_FEATURE_BUFFERS &Buffers, uint32_t Received, uint32_t Category, const char *Line,
                   uint32_t Descriptor)
{
    if (Received != 0) {
        KepDebugPrint(Category, "Received Packet:\n");
        _BroxDumpPacket(Buffers.Receive, Received);
    }
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Line);
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Receive Flags %d\n", Descriptor);
}

KEP_STATUS RunRounds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     int32_t *StopFlag)
{
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t round = 0; round < kRounds; round++) {
        const uint32_t length =
            _BroxBuildOffloadTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
        KepDebugPrint(BROX_DEBUG_ENGINE, "Packet to be Tx'd: \n");
        _BroxDumpPacket(Buffers->Transmit, length);
        uint32_t options = 1;
        uint32_t received = 0;
        uint32_t descriptor = 0;
        result = _BroxFeatureSendAndCatch(Node, Parameters, Buffers, length, &options, &received, StopFlag,
                                          &descriptor);
        if (result == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "No packet received in Quellbind offload test.\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if ((descriptor & BROX_RX_MAC_SECURITY_PROCESSED) == 0) {
            ReportFailure(*Buffers, received, BROX_DEBUG_ENGINE, "Quellbind offload failure.\n", descriptor);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if (!_BroxComparePacketSegment(Node, Buffers->Transmit, length, Buffers->Receive, received)) {
            ReportFailure(*Buffers, received, BROX_DEBUG_ENGINE_FAILURE,
                          "Quellbind offload failure: Packet Match failed.\n", descriptor);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    return result;
}
} // namespace

KEP_STATUS _BroxGenericTestQuellbindOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Parameters->DontResetAdapter != 0) {
        (void)KepStartAdapter(handle);
    } else {
        (void)KepResetAdapter(handle);
    }
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    _BroxFeatureLinkSetup(Node, Parameters, LinkSettings, StopFlag);
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        KepDebugPrint(BROX_DEBUG_ENGINE, "Starting MacSec Support in HW test\n");
        const uint32_t saved = KepGetOffloadMode(handle);
        (void)KepSetOffloadMode(handle, 0);
        (void)KepSetOffloadMode(handle, BROX_OFFLOAD_MAC_SECURITY);
        result = buffers.Allocated() ? RunRounds(Node, Parameters, &buffers, StopFlag) : KEP_STATUS_NOT_ENOUGH_SPACE;
        (void)KepSetOffloadMode(handle, saved);
        (void)KepStopAdapter(handle);
    }
    return result;
}
