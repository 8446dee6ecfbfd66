// The transmit checksum offload test: three passes (IPv4 header, TCP, UDP)
// whose offload word accumulates; every packet is built with the field the
// adapter must fill, its checksum computed in software, and what comes back
// in loopback must carry that checksum with no checksum-error bit.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxpacket_i.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint32_t kLegacyDescriptors = 0;
constexpr int32_t kProgressSending = 7;
constexpr uint32_t kPasses = 3;
constexpr uint32_t kPacketContextBytes = 64;
constexpr uint32_t kContextHeaderLengthByte = 2;  // the packet context's MAC header length

struct PassRow {
    const char *Message;
    uint64_t CtsL2Format, CtsL3Format, SiaFormat, PlainFormat;
    uint32_t L4Bits;  // the checksum bit the pass adds beside a variant's bit
};

constexpr PassRow kPassRows[kPasses] = {
    {"Testing IPv4 TX checksum offload.\n", 0xFF2D0001u, 0xFF2E0001u, 0xFF2F0001u, 0xFF1F0001u, 0},
    {"Testing IPv4/TCP TX checksum offload.\n", 0xFF130001u, 0xFF140001u, 0xFF150001u, 0xFF060001u,
     BROX_OFFLOAD_TCP_CHECKSUM},
    {"Testing IPv4/UDP TX checksum offload.\n", 0xFF300001u, 0xFF320001u, 0xFF330001u, 0xFF080001u,
     BROX_OFFLOAD_UDP_CHECKSUM},
};

// The pass's packet format, and the bits it adds to the offload word. The
// variant columns are tried in order; pass 0 takes CTS L3 only when it is
// the one bit asked for.
uint32_t ChoosePass(uint32_t Pass, BROX_TXRX_PARAMETERS *Parameters)
{
    const PassRow &row = kPassRows[Pass];
    const uint32_t f = Parameters->EnableOffloads;
    if ((f & BROX_OFFLOAD_VARIANT_CTS_L2) != 0) {
        Parameters->PacketFormat = row.CtsL2Format;
        return BROX_OFFLOAD_VARIANT_CTS_L2 | row.L4Bits;
    }
    const bool ctsL3 = Pass == 0 ? f == BROX_OFFLOAD_VARIANT_CTS_L3 : (f & BROX_OFFLOAD_VARIANT_CTS_L3) != 0;
    if (ctsL3) {
        Parameters->PacketFormat = row.CtsL3Format;
        return BROX_OFFLOAD_VARIANT_CTS_L3 | row.L4Bits;
    }
    if (f == BROX_OFFLOAD_VARIANT_SIA) {
        Parameters->PacketFormat = row.SiaFormat;
        return BROX_OFFLOAD_VARIANT_SIA | row.L4Bits;
    }
    Parameters->PacketFormat = row.PlainFormat;
    return row.L4Bits;
}

// The checksum the adapter must insert, computed over the packet as built
// (turned to host order and back); Position gets the field's offset. Pass 0
// also clears the IPv4 checksum field for the adapter to fill.
uint16_t ExpectedChecksum(BROX_ADAPTER_NODE *Node, uint32_t Pass, uint32_t OffloadWord, uint8_t *Packet,
                          uint32_t Length, uint32_t *Position)
{
    uint32_t tcpLength = Length;
    if ((OffloadWord & BROX_OFFLOAD_VARIANT_CTS_L3) != 0) {
        uint8_t context[kPacketContextBytes] = {};
        (void)KepGetPacketContextInfo(Node->AdapterHandle, context);
        tcpLength -= context[kContextHeaderLengthByte];
    }
    const uint32_t count = _BroxGetPacketHeaderCount(BroxListOf(Node));
    (void)_BroxConvertPacketByteOrderBack(Node, count, Packet);
    uint16_t expected = 0;
    if (Pass == 0) {
        expected = _BroxComputeIpv4HeaderChecksum(Node, Packet, Position);
        Packet[*Position] = 0;
        Packet[*Position + 1] = 0;
    } else if (Pass == 1) {
        expected = _BroxComputeTcpChecksum(Node, Packet, Position, BROX_TCP_CHECKSUM_FULL, tcpLength);
    } else {
        expected = _BroxComputeUdpChecksum(Node, Packet, Position, 0);
    }
    (void)_BroxConvertPacketByteOrder(Node, count, Packet);
    return expected;
}

KEP_STATUS RunPasses(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting TX checksum offload (checksum insertion) test.\n");
    uint32_t offloads = BROX_OFFLOAD_IP_CHECKSUM;
    for (uint32_t pass = 0; pass < kPasses; pass++) {
        (void)KepSetOffloadMode(handle, 0);
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s", kPassRows[pass].Message);
        offloads |= ChoosePass(pass, Parameters);
        (void)KepSetOffloadMode(handle, offloads);
        Node->TestProgress = kProgressSending;
        for (uint64_t n = 0; n < Parameters->PacketsToSend; n++) {
            const uint32_t length =
                _BroxBuildOffloadTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
            if (length == 0) {
                // Nothing to send: an empty frame would compare equal to the
                // zeroed receive buffer and pass unchecked.
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
            uint32_t position = 0;
            const uint16_t expected = ExpectedChecksum(Node, pass, offloads, Buffers->Transmit, length, &position);
            uint32_t options = 1;
            uint32_t received = 0;
            uint32_t descriptor = 0;
            const KEP_STATUS status = _BroxFeatureSendAndCatch(Node, Parameters, Buffers, length, &options,
                                                               &received, StopFlag, &descriptor);
            if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "No packet received in TX checksum offload test.\n");
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
            const uint8_t high = position + 1 < BROX_FEATURE_BUFFER_BYTES ? Buffers->Receive[position] : 0;
            const uint8_t low = position + 1 < BROX_FEATURE_BUFFER_BYTES ? Buffers->Receive[position + 1] : 0;
            const bool errorBit = (descriptor & (BROX_RX_L4_CHECKSUM_ERROR | BROX_RX_IP_CHECKSUM_ERROR)) != 0;
            if (errorBit || (static_cast<uint16_t>(high << 8 | low)) != expected) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "TX Checksum offload failure.\n");
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Checksum = 0x%02X%02X.  Expected checksum = 0x%04X.\n",
                              high, low, expected);
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestTxChecksumOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                             KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kLegacyDescriptors);
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(handle);
    }
    (void)KepStartAdapter(handle);
    _BroxFeatureLinkSetup(Node, Parameters, LinkSettings, StopFlag);
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            KepDebugPrint(BROX_DEBUG_FEATURE_RESOURCE, "Can't allocate Tx or Rx packet buffer.\n");
            result = BROX_STATUS_NO_TRANSMIT_RESOURCE;
        } else {
            result = RunPasses(Node, Parameters, &buffers, StopFlag);
        }
    }
    _BroxFeatureShutdownWithLinkRestore(Node);
    return result;
}
