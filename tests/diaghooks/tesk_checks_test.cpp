// The 10-gigabit receive-side SCTP check that the generic SCTP offload
// tests call through slot 15, on the simulated adapters' MAC types and
// offload modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device_entry_i.h"
#include "broxpacket.h"
#include "diaghooks_fixture.h"
#include "kepoffload.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kSctp = 1u << 10;         // descriptor status: an SCTP packet
constexpr uint32_t kChecked = 1u << 5;       // descriptor errors: the CRC was checked
constexpr uint32_t kCrcError = 1u << 30;     // descriptor errors: a bad CRC
constexpr uint32_t kSctpTxCrc = 0x200000u;   // the offload mode's SCTP transmit CRC
constexpr uint32_t kTunnel = 0x10000000u;    // an offload mode with a CTS L2 header
constexpr uint32_t kSiaTunnel = 0x40000000u; // an offload mode with an SIA header
constexpr uint32_t kCrc = 0x1234ABCDu;

// A frame with the CRC big-endian at byte 42 (or 28 behind a tag header:
// 62 behind a 34-byte one).
std::string FrameWithCrc(uint32_t Offset, uint32_t Crc)
{
    std::string frame(128, '\0');
    for (uint32_t i = 0; i < 4; i++) {
        frame[Offset + i] = static_cast<char>(Crc >> (24 - 8 * i));
    }
    return frame;
}

TEST_F(DiagHooksTest, TenGigabitSctpCheckTakesTheDescriptorBitsOrTheOffloadedCrc)
{
    const struct {
        const char *name;
        uint32_t mode, status, errors, pass;
        uint32_t crcAt, crc;
        KEP_STATUS result;
        uint32_t tagType = 0, tagLength = 0;  // the tag header the packet's list holds
    } cases[] = {
        {"pass 0, no CRC error", 0, kSctp, kChecked, 0, 42, 0, KEP_SUCCESS},
        {"pass 0, a CRC error", 0, kSctp, kChecked | kCrcError, 0, 42, 0, BROX_STATUS_PACKET_VALIDATION_FAILED},
        {"pass 1, a CRC error", 0, kSctp, kChecked | kCrcError, 1, 42, 0, KEP_SUCCESS},
        {"pass 1, no CRC error", 0, kSctp, kChecked, 1, 42, 0, BROX_STATUS_PACKET_VALIDATION_FAILED},
        {"not an SCTP packet", 0, 0, kChecked, 0, 42, 0, BROX_STATUS_PACKET_VALIDATION_FAILED},
        {"CRC not checked", 0, kSctp, 0, 0, 42, 0, BROX_STATUS_PACKET_VALIDATION_FAILED},
        {"offloaded CRC as expected", kSctpTxCrc, kSctp, kChecked, 0, 42, kCrc, KEP_SUCCESS},
        {"offloaded CRC differs", kSctpTxCrc, kSctp, kChecked, 0, 42, kCrc + 1, BROX_STATUS_PACKET_VALIDATION_FAILED},
        {"offloaded CRC with the error bit", kSctpTxCrc, kSctp, kChecked | kCrcError, 0, 42, kCrc,
         BROX_STATUS_PACKET_VALIDATION_FAILED},
        {"offloaded CRC behind a tunnel", kSctpTxCrc | kTunnel, kSctp, kChecked, 0, 62, kCrc, KEP_SUCCESS,
         BROX_PACKET_CTSL2, 34},
        {"tunnel CRC read at the plain place", kSctpTxCrc | kTunnel, kSctp, kChecked, 0, 42, kCrc,
         BROX_STATUS_PACKET_VALIDATION_FAILED, BROX_PACKET_CTSL2, 34},
        {"CRC behind a longer CTS L2 header", kSctpTxCrc | kTunnel, kSctp, kChecked, 0, 78, kCrc, KEP_SUCCESS,
         BROX_PACKET_CTSL2, 50},
        {"CRC behind an SIA header", kSctpTxCrc | kSiaTunnel, kSctp, kChecked, 0, 75, kCrc, KEP_SUCCESS,
         BROX_PACKET_SIA, 47},
        {"SIA CRC read behind a 34-byte header", kSctpTxCrc | kSiaTunnel, kSctp, kChecked, 0, 62, kCrc,
         BROX_STATUS_PACKET_VALIDATION_FAILED, BROX_PACKET_SIA, 47},
    };
    for (const uint8_t bus : {uint8_t(kBusTeskJ23), uint8_t(kBusTeskJ46), uint8_t(kBusTeskJ63)}) {
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncCheckSctpCrc);
        // The active offload mode the check reads, as the offload tests leave it.
        KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(node->AdapterHandle);
        ASSERT_NE(nullptr, record);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(bus) + ": " + c.name);
            record->ApiState.OffloadMode = c.mode;
            ASSERT_EQ(c.mode, KepGetOffloadMode(node->AdapterHandle));
            ASSERT_EQ(KEP_SUCCESS, BroxClearPacketHeaders(node));
            if (c.tagType != 0) {
                BROX_PACKET_HEADER *tag = BroxAddPacketHeader(node, c.tagType);
                ASSERT_NE(nullptr, tag);
                tag->Length = c.tagLength;
            }
            const std::string frame = FrameWithCrc(c.crcAt, c.crc);
            EXPECT_EQ(c.result, node->Functions.FuncCheckSctpCrc(node, c.status, c.errors, kCrc,
                                                                 reinterpret_cast<const uint8_t *>(frame.data()),
                                                                 c.pass));
        }
        record->ApiState.OffloadMode = 0;
        (void)BroxReleaseAdapter(node);
    }
    // The first generation has no SCTP offload: every packet fails the check.
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ21);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED,
              node->Functions.FuncCheckSctpCrc(node, kSctp, kChecked, kCrc, nullptr, 0));
}

}  // namespace
