// The NFS packet identification test of J21 to J46: NFS packets must come
// back with the NFS packet-type bit of the advanced receive descriptor,
// other packets without it.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_d_offloads.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint32_t kFilterControl = 0x5008;
// The mask covers bits 9-8, and 0x200 sets them to binary 10.
constexpr uint32_t kNfsVersionMask = 0x300, kNfsVersionIdentified = 0x200;
constexpr uint32_t kNfsPacketType = 0x800;  // descriptor word 0
constexpr uint32_t kPacketsPerPass = 20000;
constexpr uint32_t kDescriptorWords = 4;

struct NfsPass {
    uint64_t PacketFormat;
    bool Nfs;  // the packets are NFS packets
};
// The positive pass runs first; the second repeats the same traffic with another format and
// expects the bit clear.
constexpr NfsPass kPasses[] = {{0xFF280001ull, true}, {0xFF030001ull, false}};

// Sends one packet to the node's own address and receives on Queue until the packet addressed to the
// node arrives; false when none does.
bool SendAndReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                    uint32_t Queue, uint32_t *Descriptor)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // Using the node's own address as the destination lets _BroxCheckPacketAddresses pick this
    // packet out from others on the queue.
    const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options);
    const uint32_t waiting = _BroxPollForReceivedPackets(Node, Queue, BROX_RECEIVE_POLL_TIMEOUT);
    // Tries no more packets than the poll reported, so a queue with nothing waiting returns false
    // at once.
    for (uint32_t n = 0; n < waiting; n++) {
        // Passed by address to the receive call, so the full buffer size is set again for each
        // attempt.
        uint32_t received = BROX_FEATURE_BUFFER_BYTES;
        // Cleared for each attempt so that a type bit from an earlier packet cannot be taken for
        // this one's.
        std::memset(Descriptor, 0, kDescriptorWords * sizeof(uint32_t));
        if (KepReceiveDataAndDescriptorOnQueue(handle, Queue, Buffers->Receive, &received, Descriptor, nullptr) !=
            KEP_SUCCESS) {
            // A failed receive uses up one of the counted attempts; it does not end the search.
            continue;
        }
        // On a match Descriptor still holds this packet's words, which is what RunPasses judges.
        if (_BroxCheckPacketAddresses(Node, Buffers->Receive, Parameters, Queue)) {
            return true;
        }
    }
    return false;
}

// Stops at the first missing packet or wrong bit. Parameters->PacketFormat is overwritten and
// keeps the format of the last pass that ran.
KEP_STATUS RunPasses(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     uint32_t Queue)
{
    for (const NfsPass &pass : kPasses) {
        Parameters->PacketFormat = pass.PacketFormat;
        for (uint32_t packet = 0; packet < kPacketsPerPass; packet++) {
            uint32_t descriptor[kDescriptorWords] = {};
            if (!SendAndReceive(Node, Parameters, Buffers, Queue, descriptor)) {
                KepDebugPrint(KEP_DEBUG_DIAG, "No packet received in NFS test.\n");
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
            const bool marked = (descriptor[0] & kNfsPacketType) != 0;
            // Both directions count: word 0 with 0x800 set passes for the first format and fails
            // for the second, and a clear bit does the reverse.
            if (marked != pass.Nfs) {
                KepDebugPrint(KEP_DEBUG_DIAG, pass.Nfs ? "NFS packet did not set NFS packet type bit correctly.\n"
                                                       : "Non-NFS packet set NFS packet type bit incorrectly.\n");
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
            KepDebugPrint(KEP_DEBUG_DIAG,
                          "NFS Bit was set correctly, or NFS Bit was not on during negative test case.\n");
        }
    }
    return KEP_SUCCESS;
}
}  // namespace

// Brings the adapter up in a fixed order: descriptor type, start, loopback, link, address, filter
// control, then the transmit and receive units. The passes depend on all of it, since they need
// looped packets and advanced descriptors. StopFlag goes only to the link poll.
KEP_STATUS _BroxTeskTestNfsPacketIdentification(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(handle);
    }
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    // Chosen once, so that every packet of both passes is polled for on the same queue.
    const uint32_t queue = KepGetCurrentRxQueue(handle);
    (void)KepStartAdapter(handle);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    // Only bits 9-8 are changed and the rest of the register is kept: 0x1302 becomes 0x1202.
    uint32_t control = 0;
    (void)KepReadMacRegister32(handle, kFilterControl, &control);
    (void)KepWriteMacRegister32(handle, kFilterControl, (control & ~kNfsVersionMask) | kNfsVersionIdentified);
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    // Stands as the result when the buffers cannot be had, since only RunPasses replaces it.
    KEP_STATUS status = KEP_STATUS_NOT_ENOUGH_SPACE;
    {
        // The inner block ends the buffers' lifetime before the units are switched off and the
        // adapter is stopped.
        BROX_FEATURE_BUFFERS buffers;
        if (buffers.Allocated()) {
            KepDebugPrint(KEP_DEBUG_DIAG, "Starting NFS packet type identification test.\n");
            status = RunPasses(Node, Parameters, &buffers, queue);
        }
    }
    (void)KepSetTransmitUnit(handle, false);
    (void)KepSetReceiveUnit(handle, false);
    (void)KepStopAdapter(handle);
    // Reached with the units off and the adapter stopped whether the passes succeeded, failed or
    // never ran.
    return status;
}
