// The IPsec test packets: TCP over ESP or AH over IPv4, numbered from the
// adapter's current security association, with the ESP trailer when the
// association encrypts in software.
#include <cstring>
#include <vector>

#include "broxpacket_bytype_i.h"
#include "broxpacket_i.h"
#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepoffload.h"

namespace {
// Words of an SA entry: the address (an IPv4 address is its first word),
// the SPI and the mode as the access layer keeps them, and the two words
// behind the mode, which hold the packet builder's counters: the packet
// sequence number and the TCP sequence value.
constexpr uint32_t kSaAddressWord = 0;
constexpr uint32_t kSaSpiWord = 4;
constexpr uint32_t kSaModeWord = 10;
constexpr uint32_t kSaPacketSequenceWord = 11;
constexpr uint32_t kSaTcpSequenceWord = 12;
constexpr uint32_t kSaModeAuthentication = 0;  // AH
constexpr uint32_t kSaModeEspAuthentication = 1;
constexpr uint32_t kSaModeEspEncryption = 2;

constexpr uint32_t kModeIpsecOffload = 0x2000u;  // the adapter does the IPsec work
constexpr uint16_t kSourcePort = 1025;
constexpr uint16_t kDestinationPort = 23;
constexpr uint32_t kAcknowledgment = 45;
constexpr uint32_t kOffloadIpv4Source = 0xC0440001u;  // 192.68.0.1
constexpr uint32_t kAhSpi = 4;
constexpr uint32_t kEspSpi = 0;
constexpr uint32_t kTrailerSize = 18;
constexpr uint32_t kIpv4At = 14;  // behind the Ethernet II header

// Writes one word of an entry of the adapter's SA table.
void StoreSaWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Word, uint32_t Value)
{
    const uint32_t count = KepGetMaxIpsecSaCount(Handle);
    if (Index >= count) {
        return;
    }
    std::vector<KEP_IPSEC_SA_ENTRY> entries(count);
    KEP_IPSEC_SA_TABLE table{};
    table.Entries = entries.data();
    if (KepGetIpsecSaTable(Handle, &table) != KEP_SUCCESS || table.EntryCount == 0) {
        return;
    }
    entries[Index].Words[Word] = Value;
    (void)KepSetIpsecSaTable(Handle, &table);
}

uint8_t NextHeaderOf(uint32_t Layer4Type)
{
    return Layer4Type == BROX_PACKET_TCP   ? BROX_IP_PROTOCOL_TCP
           : Layer4Type == BROX_PACKET_UDP ? BROX_IP_PROTOCOL_UDP
                                           : BROX_IP_PROTOCOL_EXPERIMENT;
}

// The ESP trailer: pad bytes 0, 1, ... to a multiple of 4, the pad count,
// the next header and 16 zero bytes; the IPv4 header then counts it.
uint32_t AddEspTrailer(BROX_ADAPTER_NODE *Node, uint8_t *Frame, uint32_t Length, uint32_t Layer4Type)
{
    const uint32_t rest = Length % 4;
    const uint32_t pad = rest != 0 ? 4 - rest : 0;
    for (uint32_t i = 0; i < pad; i++) {
        Frame[Length + i] = static_cast<uint8_t>(i);
    }
    uint8_t *trailer = Frame + Length + pad;
    std::memset(trailer, 0, kTrailerSize);
    trailer[0] = static_cast<uint8_t>(pad);
    trailer[1] = NextHeaderOf(Layer4Type);
    _BroxAddTrailerToPacket(Node, Frame, pad + kTrailerSize, pad + kTrailerSize);
    BroxPutBe16(Frame + kIpv4At + BROX_IPV4_CHECKSUM, _BroxComputeWireIpv4HeaderChecksum(Frame + kIpv4At));
    return Length + pad + kTrailerSize;
}
} // namespace

uint32_t _BroxBuildIpsecTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                   const uint8_t *Destination, uint32_t UserDataLength, const uint8_t *UserData,
                                   uint32_t Layer4Type, uint8_t *Buffer)
{
    if (Node == nullptr || Parameters == nullptr || Buffer == nullptr || Node->PacketHeaders == nullptr) {
        return 0;
    }
    const KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t mode = KepGetOffloadMode(handle);
    const bool offloaded = (mode & kModeIpsecOffload) != 0;
    (void)BroxClearPacketHeaders(Node);
    KEP_IPSEC_SA_ENTRY sa{};
    const uint8_t index = KepGetCurrentIpsecSa(handle, reinterpret_cast<uint8_t *>(&sa));
    const uint32_t sequence = sa.Words[kSaPacketSequenceWord] + 1;
    StoreSaWord(handle, index, kSaPacketSequenceWord, sequence);

    BROX_PACKET_HEADER *layer4 = BroxAddPacketHeader(Node, Layer4Type);
    if (layer4 != nullptr && layer4->Type == Layer4Type) {
        BroxPut16(layer4->Image + BROX_TCP_SOURCE_PORT, kSourcePort);
        BroxPut16(layer4->Image + BROX_TCP_DESTINATION_PORT, kDestinationPort);
        if (Layer4Type == BROX_PACKET_TCP) {
            BroxPut32(layer4->Image + BROX_TCP_SEQUENCE, sa.Words[kSaTcpSequenceWord]);
            BroxPut32(layer4->Image + BROX_TCP_ACKNOWLEDGMENT, kAcknowledgment);
            if (offloaded) {
                BroxFeatures<BROX_TCP_FEATURES>(layer4)->ChecksumMode = BROX_TCP_CHECKSUM_PSEUDO_WITHOUT_LENGTH;
            }
        }
    }
    const uint32_t saMode = sa.Words[kSaModeWord];
    const bool esp = saMode != kSaModeAuthentication;
    BROX_PACKET_HEADER *security = BroxAddPacketHeader(Node, esp ? BROX_PACKET_ESP : BROX_PACKET_AH);
    if (security != nullptr && security->Type != 0) {
        BroxPut32(security->Image + (esp ? kEspSpi : kAhSpi), sa.Words[kSaSpiWord]);
        BroxPut32(security->Image + (esp ? BROX_ESP_SEQUENCE : BROX_AH_SEQUENCE), sequence);
    }
    BROX_PACKET_HEADER *ipv4 = BroxAddPacketHeader(Node, BROX_PACKET_IPV4);
    if (ipv4 != nullptr && ipv4->Type == BROX_PACKET_IPV4) {
        BroxPut32(ipv4->Image + BROX_IPV4_DESTINATION, sa.Words[kSaAddressWord]);
        if (offloaded) {
            BroxPut32(ipv4->Image + BROX_IPV4_SOURCE, kOffloadIpv4Source);
            BroxFeatures<BROX_CHECKSUM_FEATURES>(ipv4)->ComputeChecksum = 0;
        }
    }
    BROX_PACKET_HEADER *mac = BroxAddPacketHeader(Node, BROX_PACKET_ETHERNET);
    if (mac != nullptr && mac->Type == BROX_PACKET_ETHERNET && Destination != nullptr) {
        std::memcpy(mac->Image + BROX_MAC_DESTINATION, Destination, 6);
    }

    const uint32_t defaultLength = _BroxGetDefaultPacketLength(Node, BroxPacketTypeOf(Parameters->PacketFormat));
    if (Parameters->GenerateRandomPacketSize != 0) {
        if (_BroxGetRandomPacketSize(Parameters) < defaultLength) {
            Parameters->MinRandomPacketSize = defaultLength;
        }
    } else if (Parameters->PacketSize < defaultLength) {
        Parameters->PacketSize = defaultLength;
    }
    uint32_t length = BroxBuildPacketFromHeaders(Node, Parameters, UserData, UserDataLength, Buffer);
    if (length == 0) {
        return 0;
    }
    // The sequence number the TCP header went out with.
    const uint32_t count = _BroxGetPacketHeaderCount(Node->PacketHeaders);
    (void)_BroxConvertPacketByteOrderBack(Node, count, Buffer);
    uint32_t kind = 0;
    const uint32_t l4 = _BroxFindL4HeaderIpv4(Node, Buffer, length, &kind);
    if (Layer4Type == BROX_PACKET_TCP && l4 != 0 && l4 + BROX_TCP_BASE_LENGTH <= length) {
        StoreSaWord(handle, index, kSaTcpSequenceWord, BroxGet32(Buffer + l4 + BROX_TCP_SEQUENCE));
    }
    (void)_BroxConvertPacketByteOrder(Node, count, Buffer);
    if ((saMode == kSaModeEspAuthentication || saMode == kSaModeEspEncryption) && !offloaded) {
        length = AddEspTrailer(Node, Buffer, length, Layer4Type);
    }
    return length;
}
