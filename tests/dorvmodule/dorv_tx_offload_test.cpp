// The offload fields a 40-gigabit transmit writes into its descriptors, as
// the device ring holds them after the send: the header lengths and
// checksum kinds of the data descriptor for the offloads the mode asks
// for, and, under segmentation, the context descriptor ahead of it with
// the segmentation command, the payload length and the segment size.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devicegen_i.h"
#include "dorv_device_memory.h"
#include "dorv_txrx.h"
#include "dorv_txrx_fixture.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kFrameBytes = 1000;
constexpr uint16_t kMacLength = 14, kIpLength = 20, kL4Length = 20, kMss = 600, kPayload = 946;
// The packet context's IP kinds (1 IPv4, 0 IPv6) and L4 kinds (1 TCP, 0 UDP, 2 SCTP).
constexpr uint16_t kIpv4 = 1, kIpv6 = 0, kTcp = 1, kUdp = 0, kSctp = 2;
constexpr uint32_t kModeNone = 0, kModeIp = 0x1, kModeTcp = 0x4, kModeUdp = 0x8, kModeTso = 0x2000;
constexpr uint32_t kModeSctp = 0x200000;

// The packet context the packet builder would store for the frame.
void StoreContext(KEP_ADAPTER_HANDLE Handle, uint16_t IpKind, uint16_t L4Kind)
{
    uint8_t context[KEP_PACKET_CONTEXT_SIZE] = {};
    KepPutLe16(context + 2, kMacLength);
    KepPutLe16(context + 4, kIpLength);
    KepPutLe16(context + 6, IpKind);
    KepPutLe16(context + 8, kL4Length);
    KepPutLe16(context + 10, L4Kind);
    KepPutLe32(context + 20, kMss);
    KepPutLe16(context + 24, kPayload);
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(Handle, reinterpret_cast<char *>(context)));
}

uint64_t Field(uint64_t Word, uint32_t Shift, uint64_t Mask) { return Word >> Shift & Mask; }

class DorvTxOffloadTest : public DorvTxRxTest {
protected:
    uint64_t RingWord(uint32_t Slot, uint32_t Index)
    {
        return DorvDeviceLe64(Tx()->Ring, Slot * DORV_DESCRIPTOR_BYTES + 8 * Index);
    }
};

TEST_F(DorvTxOffloadTest, TheDataDescriptorCarriesTheAskedOffloadsAndSegmentationAContextAhead)
{
    const struct {
        const char *Name;
        uint32_t Mode;
        uint16_t IpKind, L4Kind;
        bool Context;
        uint64_t IpType, L4Type;  // the kinds the data descriptor carries
    } rows[] = {
        {"no offload", kModeNone, kIpv4, kTcp, false, 0, 0},
        {"IPv4 checksum", kModeIp, kIpv4, kTcp, false, DORV_TXD_IPT_IPV4_CHECKSUM, 0},
        {"IPv6 header", kModeIp, kIpv6, kTcp, false, DORV_TXD_IPT_IPV6, 0},
        {"TCP checksum", kModeTcp, kIpv4, kTcp, false, 0, DORV_TXD_L4T_TCP},
        {"UDP checksum", kModeUdp, kIpv4, kUdp, false, 0, DORV_TXD_L4T_UDP},
        {"SCTP CRC", kModeSctp, kIpv4, kSctp, false, 0, DORV_TXD_L4T_SCTP},
        {"segmentation fills both checksums", kModeTso, kIpv4, kTcp, true, DORV_TXD_IPT_IPV4_CHECKSUM,
         DORV_TXD_L4T_TCP},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(StoreContext(Handle(), row.IpKind, row.L4Kind));
        ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(Handle(), row.Mode));
        const uint32_t first = Tx()->NextToUse;
        std::vector<uint8_t> frame = TestFrame(kFrameBytes, 3);
        uint32_t options = DORV_TX_OPTION_EOP;
        ASSERT_EQ(KEP_SUCCESS,
                  KepTransmitDataAndConfirmOnQueue(Handle(), 0, frame.data(), kFrameBytes, kTxRxPolls, &options));
        const uint32_t used = (Tx()->NextToUse + Tx()->DescriptorCount - first) % Tx()->DescriptorCount;
        ASSERT_EQ(row.Context ? 2u : 1u, used);
        const uint32_t data = row.Context ? (first + 1) % Tx()->DescriptorCount : first;
        const uint64_t w1 = RingWord(data, 1);
        EXPECT_EQ(DORV_TXD_TYPE_DONE, w1 & DORV_TXD_TYPE_MASK);
        EXPECT_NE(0u, w1 & DORV_TXD_CMD_ICRC);
        EXPECT_NE(0u, w1 & DORV_TXD_CMD_EOP);
        EXPECT_EQ(kFrameBytes, Field(w1, DORV_TXD_BUFFER_SIZE_SHIFT, DORV_TXD_BUFFER_SIZE_MASK));
        EXPECT_EQ(row.IpType, Field(w1, DORV_TXD_IPT_SHIFT, 0x3));
        EXPECT_EQ(row.L4Type, Field(w1, DORV_TXD_L4T_SHIFT, 0x3));
        const bool lengths = row.Mode != kModeNone;
        EXPECT_EQ(lengths ? kMacLength / 2u : 0u, Field(w1, DORV_TXD_MACLEN_SHIFT, DORV_TXD_MACLEN_MASK));
        EXPECT_EQ(lengths ? kIpLength / 4u : 0u, Field(w1, DORV_TXD_IPLEN_SHIFT, DORV_TXD_IPLEN_MASK));
        EXPECT_EQ(lengths ? kL4Length / 4u : 0u, Field(w1, DORV_TXD_L4LEN_SHIFT, DORV_TXD_L4LEN_MASK));
        if (row.Context) {
            // The device marks the context done as well; its fields stay.
            EXPECT_EQ(0u, RingWord(first, 0));
            const uint64_t c1 = RingWord(first, 1);
            EXPECT_NE(0u, c1 & DORV_TXC_CMD_TSO);
            EXPECT_EQ(kPayload, Field(c1, DORV_TXC_TSO_LENGTH_SHIFT, DORV_TXC_TSO_LENGTH_MASK));
            EXPECT_EQ(kMss, Field(c1, DORV_TXC_MSS_SHIFT, DORV_TXC_MSS_MASK));
        }
        ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(Handle(), kModeNone));
        // What came back: one frame, or the segments of the cut one.
        std::vector<uint8_t> received(16384);
        uint32_t count = 0;
        for (;;) {
            uint32_t length = static_cast<uint32_t>(received.size());
            if (KepReceiveDataOnQueue(Handle(), 0, received.data(), &length, 0) != KEP_SUCCESS) {
                break;
            }
            count++;
        }
        EXPECT_LE(1u, count);
    }
}

} // namespace
