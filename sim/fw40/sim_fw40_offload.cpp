// The 40-gigabit transmit offloads around the shared frame offloads
// (sim_fw_offload.h). The port fills the IPv4 header checksum and the TCP
// or UDP checksum or SCTP CRC of every frame it sends while the offload
// mode's MAC configuration bit is set (0x1E2000 bit 10, or 0x1E3560 bit 3
// on the other speed class); a data descriptor with IL2TAG1 (second
// quadword bit 7) gets the 802.1Q tag of bits 63-48, any other frame the
// main VSI's port VLAN tag when one is in force (sim_fw40_vlan.cpp).
#include "sim_fw40_i.h"
#include "sim_fw_offload.h"

namespace {
constexpr uint32_t kOffloadRegister = 0x1E2000u;
constexpr uint32_t kOffloadBit = 1u << 10;
constexpr uint32_t kOtherOffloadRegister = 0x1E3560u;
constexpr uint32_t kOtherOffloadBit = 1u << 3;
constexpr uint32_t kInsertTag = 1u << 7;  // in the descriptor's third word (second quadword, low half)
constexpr uint32_t kTagShift = 16;         // in its fourth word

bool OffloadOn(SimFw40 *fw)
{
    return (SimDeviceStoredRegister(fw->device, kOffloadRegister) & kOffloadBit) != 0 ||
           (SimDeviceStoredRegister(fw->device, kOtherOffloadRegister) & kOtherOffloadBit) != 0;
}
} // namespace

void SimFw40TransmitOffloads(SimFw40 *fw, const SimDmaDescriptor &first, std::vector<uint8_t> *frame)
{
    SimFwTxOffload offload;
    offload.ipChecksum = offload.l4Checksum = OffloadOn(fw);
    offload.insertVlan = (first.w[2] & kInsertTag) != 0;
    offload.vlanTag = static_cast<uint16_t>(first.w[3] >> kTagShift);
    SimFwApplyTxOffloads(fw->device, frame, offload);
    SimFw40InsertPortVlan(fw, frame);
}
