// The transmit checksum insertion of the 1-gigabit emulator in MAC
// loopback: an IPv4/UDP test packet sent with its IPv4 header and UDP
// checksums cleared and the IPv4 checksum offload on comes back with both
// checksums filled and right; with the port's csum_bad switch both are
// wrong; without the offload the port leaves the frame as it was. An SCTP
// packet gets its CRC-32C the same way; on receive, the port's IPv4 check
// reports a wrong header checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "diag_sim_fixture.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"

namespace {

constexpr uint32_t kIpAt = 14;
constexpr uint32_t kUdpAt = 14 + 20;

uint32_t Sum(const uint8_t *Data, size_t Length, uint32_t Start = 0)
{
    uint32_t sum = Start;
    for (size_t i = 0; i + 1 < Length; i += 2) {
        sum += static_cast<uint32_t>(Data[i] << 8 | Data[i + 1]);
    }
    if ((Length & 1u) != 0) {
        sum += static_cast<uint32_t>(Data[Length - 1]) << 8;
    }
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFFu) + (sum >> 16);
    }
    return sum;
}

bool Ipv4HeaderRight(const uint8_t *Frame) { return Sum(Frame + kIpAt, 20) == 0xFFFF; }

bool UdpRight(const uint8_t *Frame)
{
    const uint32_t length = static_cast<uint32_t>(Frame[kUdpAt + 4] << 8 | Frame[kUdpAt + 5]);
    const uint32_t pseudo = Sum(Frame + kIpAt + 12, 8) + 17 + length;
    return (Frame[kUdpAt + 6] | Frame[kUdpAt + 7]) != 0 && Sum(Frame + kUdpAt, length, pseudo) == 0xFFFF;
}

// Sends the frame in loopback and catches it; the frame that came back
// (empty when none did, or one of another length), with the receive
// result word in Descriptor.
std::vector<uint8_t> LoopFrame(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, std::vector<uint8_t> &Sent,
                               uint32_t Length, uint32_t *Descriptor = nullptr)
{
    uint32_t options = 1;
    EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, Parameters, 0, Sent.data(), Length, &options));
    std::vector<uint8_t> received(BROX_FEATURE_BUFFER_BYTES);
    uint32_t got = BROX_FEATURE_BUFFER_BYTES;
    int32_t stop = 0;
    const KEP_STATUS status =
        _BroxPollForAndReceivePacket(Node, Parameters, 0, received.data(), &got, &stop, Descriptor);
    EXPECT_EQ(KEP_SUCCESS, status);
    EXPECT_EQ(Length, got);
    if (status != KEP_SUCCESS || got != Length) {
        return std::vector<uint8_t>();
    }
    return received;
}

TEST_F(DiagSimAdapters, The1gPortFillsTheChecksumsItsTransmitDescriptorsAskFor)
{
    for (const bool bad : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(Start(bad ? "olvi.csum_bad = yes\n" : ""));
        for (const DiagAdapter &adapter : {kDiagAdapters[0]}) {
            for (const bool offload : {true, false}) {
                SCOPED_TRACE(std::string(adapter.Name) + (bad ? " csum_bad" : "") + (offload ? "" : " no offload"));
                BROX_ADAPTER_NODE *node = Open(adapter);
                ASSERT_NE(nullptr, node->AdapterHandle);
                KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
                ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, 1));
                ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, offload ? BROX_OFFLOAD_IP_CHECKSUM : 0));
                BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
                parameters.PacketFormat = 0xFF080001u;  // IPv4/UDP
                parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
                std::vector<uint8_t> sent(BROX_FEATURE_BUFFER_BYTES);
                const uint32_t length =
                    _BroxBuildOffloadTestPacket(node, &parameters, node->MacAddress, 0, nullptr, sent.data());
                ASSERT_GT(length, kUdpAt + 8);
                sent[kIpAt + 10] = sent[kIpAt + 11] = 0;
                sent[kUdpAt + 6] = sent[kUdpAt + 7] = 0;
                const std::vector<uint8_t> received = LoopFrame(node, &parameters, sent, length);
                ASSERT_FALSE(received.empty());
                EXPECT_EQ(offload && !bad, Ipv4HeaderRight(received.data()));
                EXPECT_EQ(offload && !bad, UdpRight(received.data()));
                if (!offload) {
                    // Nothing asked: the frame comes back as it left.
                    EXPECT_EQ(0, std::memcmp(sent.data(), received.data(), length));
                }
                (void)KepSetOffloadMode(handle, 0);
                Close();
            }
        }
        session_.Stop();
    }
}

// CRC-32C, bit by bit (reflected, polynomial 0x82F63B78).
uint32_t Crc32c(const uint8_t *Data, size_t Length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < Length; i++) {
        crc ^= Data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
        }
    }
    return ~crc;
}

TEST(SctpCrc, TheTestsCrcMatchesThePublishedCheckValue)
{
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0xE3069283u, Crc32c(check, sizeof check));
}

// An SCTP packet sent with its CRC cleared and the SCTP CRC offload on
// comes back with the CRC-32C of its SCTP part, least significant byte
// first; with csum_bad the CRC is wrong.
TEST_F(DiagSimAdapters, The1gPortFillsTheSctpCrc)
{
    constexpr uint32_t kSctpAt = 14 + 20;
    constexpr uint32_t kCrcAt = kSctpAt + 8;
    for (const bool bad : {false, true}) {
        SCOPED_TRACE(bad ? "csum_bad" : "healthy");
        ASSERT_NO_FATAL_FAILURE(Start(bad ? "olvi.csum_bad = yes\n" : ""));
        BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
        ASSERT_NE(nullptr, node->AdapterHandle);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, 1));
        ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, 0x200000u));
        BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
        parameters.PacketFormat = 0xFF0C0001u;  // IPv4/SCTP
        parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
        std::vector<uint8_t> sent(BROX_FEATURE_BUFFER_BYTES);
        const uint32_t length = BroxBuildTestPacket(node, &parameters, node->MacAddress, 0, nullptr, sent.data());
        ASSERT_GT(length, kCrcAt + 4);
        ASSERT_EQ(132, sent[kIpAt + 9]);
        std::memset(&sent[kCrcAt], 0, 4);
        const std::vector<uint8_t> received = LoopFrame(node, &parameters, sent, length);
        ASSERT_FALSE(received.empty());
        const uint32_t end = kIpAt + static_cast<uint32_t>(received[kIpAt + 2] << 8 | received[kIpAt + 3]);
        std::vector<uint8_t> part(received.begin() + kSctpAt, received.begin() + end);
        std::memset(&part[8], 0, 4);
        const uint32_t crc = Crc32c(part.data(), part.size());
        const uint32_t stored = received[kCrcAt] | received[kCrcAt + 1] << 8 | received[kCrcAt + 2] << 16 |
                                static_cast<uint32_t>(received[kCrcAt + 3]) << 24;
        EXPECT_EQ(!bad, crc == stored) << std::hex << crc << " " << stored;
        (void)KepSetOffloadMode(handle, 0);
        Close();
        session_.Stop();
    }
}

// With the receive IPv4 checksum check on, a frame whose IPv4 header
// checksum is wrong comes with the IPv4 checksum-error bit (0x40) of the
// receive result, a right one without it; without the check neither has it.
TEST_F(DiagSimAdapters, The1gPortReportsAWrongIpv4HeaderChecksumOnReceive)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const bool check : {true, false}) {
        for (const bool wrong : {false, true}) {
            SCOPED_TRACE(std::string(check ? "checked" : "unchecked") + (wrong ? ", wrong" : ", right"));
            BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
            ASSERT_NE(nullptr, node->AdapterHandle);
            KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
            ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, check ? 0x10u : 0));
            BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
            parameters.PacketFormat = 0xFF1F0001u;  // IPv4
            parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
            std::vector<uint8_t> sent(BROX_FEATURE_BUFFER_BYTES);
            const uint32_t length =
                BroxBuildTestPacket(node, &parameters, node->MacAddress, 0, nullptr, sent.data());
            ASSERT_GT(length, kUdpAt);
            ASSERT_TRUE(Ipv4HeaderRight(sent.data()));
            if (wrong) {
                sent[kIpAt + 11] ^= 0x01;
            }
            uint32_t descriptor = 0;
            ASSERT_FALSE(LoopFrame(node, &parameters, sent, length, &descriptor).empty());
            EXPECT_EQ(check && wrong, (descriptor & BROX_RX_IP_CHECKSUM_ERROR) != 0) << std::hex << descriptor;
            EXPECT_EQ(0u, descriptor & BROX_RX_L4_CHECKSUM_ERROR);
            (void)KepSetOffloadMode(handle, 0);
            Close();
        }
    }
}

} // namespace
