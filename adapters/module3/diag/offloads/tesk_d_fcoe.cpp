// The FCoE transmit CRC test of J23 and later: FCoE frames handed to the
// adapter without their Fibre Channel CRC and end-of-frame trailer must
// come back with the CRC the library's builder expects.
#include <cstring>
#include <memory>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxpacket_types.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"
#include "tesk_d_offloads.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint32_t kPacketsPerPass = 1000;
constexpr uint32_t kBufferBytes = BROX_FEATURE_BUFFER_BYTES;
constexpr uint32_t kLargestSent = 16380;
constexpr uint32_t kTrailerBytes = 8;  // the FC CRC and the end-of-frame trailer the adapter adds
constexpr uint16_t kFcoeProtocolFlags = 0x80;
constexpr uint32_t kReceiveQueue = 0;
constexpr uint32_t kDescriptorWords = 4;

struct FcoePass {
    uint32_t HeaderType;
    uint64_t PacketFormat;
};
constexpr FcoePass kPasses[] = {{BROX_PACKET_FCOE_64_SOF13, 0xFF170001ull}, {BROX_PACKET_FCOE_64, 0xFF0B0001ull}};

struct Freer {
    void operator()(uint8_t *Block) const { KEP_FREE(Block); }
};
using Buffer = std::unique_ptr<uint8_t, Freer>;

Buffer Allocate() { return Buffer(static_cast<uint8_t *>(KEP_ALLOCATE(kBufferBytes))); }

void SetProtocolFlags(KEP_ADAPTER_HANDLE Handle)
{
    uint8_t context[KEP_PACKET_CONTEXT_SIZE] = {};
    (void)KepGetPacketContextInfo(Handle, context);
    KepPutLe16(context, kFcoeProtocolFlags);
    (void)KepUpdatePacketContextInfo(Handle, reinterpret_cast<char *>(context));
}

// Receives on the queue until the packet addressed to the node arrives;
// false when none does.
bool ReceiveOwnPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Receive, uint32_t Expected)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t waiting = _BroxPollForReceivedPackets(Node, kReceiveQueue, BROX_RECEIVE_POLL_TIMEOUT);
    for (uint32_t n = 0; n < waiting; n++) {
        uint32_t length = kBufferBytes;
        uint32_t descriptor[kDescriptorWords] = {};
        const KEP_STATUS status =
            KepReceiveDataAndDescriptorOnQueue(handle, kReceiveQueue, Receive, &length, descriptor, nullptr);
        KepDebugPrint(KEP_DEBUG_DIAG, "Expected Crc = %08X\n", Expected);
        if (status != KEP_SUCCESS) {
            return false;
        }
        if (_BroxCheckPacketAddresses(Node, Receive, Parameters, kReceiveQueue)) {
            return true;
        }
    }
    return false;
}

KEP_STATUS OnePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const FcoePass &Pass,
                     uint8_t *Transmit, uint8_t *Receive)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)BroxClearPacketHeaders(Node);
    BROX_PACKET_HEADER *header = BroxAddPacketHeader(Node, Pass.HeaderType);
    if (header != nullptr) {
        BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendFcCrc = 0;
        BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendCrc = 0;
    }
    uint32_t expected = 0;
    const uint32_t built = _BroxBuildFcoeFrame(Node, Parameters, &expected, Transmit);
    SetProtocolFlags(handle);
    if (built < kTrailerBytes || built - kTrailerBytes > kLargestSent) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    const uint32_t length = built - kTrailerBytes;
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Transmit, length, &options);
    std::memset(Receive, 0, kBufferBytes);
    if (!ReceiveOwnPacket(Node, Parameters, Receive, expected)) {
        KepDebugPrint(KEP_DEBUG_DIAG, "\nNo packet received in FCoE Tx checksum offload test.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    // The CRC stands most significant byte first.
    const uint8_t crc[4] = {static_cast<uint8_t>(expected >> 24), static_cast<uint8_t>(expected >> 16),
                            static_cast<uint8_t>(expected >> 8), static_cast<uint8_t>(expected)};
    if (std::memcmp(Receive + length, crc, sizeof(crc)) != 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "\nFcoe Crc does not match.\n");
        for (uint32_t j = 0; j < sizeof(crc); j++) {
            KepDebugPrint(KEP_DEBUG_DIAG, "FcCrcExpected[%d]=%02X, RxBuffer[%d+%d]=%02X\n", j, crc[j], length, j,
                          Receive[length + j]);
        }
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    return KEP_SUCCESS;
}
}  // namespace

KEP_STATUS _BroxTeskTestFcoeTxCrc(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                  KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    KepDebugPrint(KEP_DEBUG_DIAG, "LoopBack Mode in fcoe test= %d\n", Node->PreferredLoopbackMode);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    KepDebugPrint(KEP_DEBUG_DIAG, "Testing FCOE TX CRC offload.\n");
    KEP_STATUS status = KEP_STATUS_NOT_ENOUGH_SPACE;
    {
        Buffer transmit = Allocate(), receive = Allocate(), spare = Allocate();
        if (transmit != nullptr && receive != nullptr && spare != nullptr) {
            status = KEP_SUCCESS;
            for (const FcoePass &pass : kPasses) {
                Parameters->PacketFormat = pass.PacketFormat;
                for (uint32_t packet = 0; packet < kPacketsPerPass && status == KEP_SUCCESS; packet++) {
                    status = OnePacket(Node, Parameters, pass, transmit.get(), receive.get());
                }
                if (status != KEP_SUCCESS) {
                    break;
                }
            }
        }
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)KepStopAdapter(handle);
    return status;
}
