// NFS packet identification of the simulated 10-gigabit MAC: with the NFS
// version field of the receive filter control (0x5008 bits 9-8) at 10, an
// IPv4 TCP or UDP frame to or from the NFS port (2049) is marked in the
// advanced receive descriptor's packet type (bit 11 of its first word).
// The fault nfs_unmarked leaves every frame unmarked.
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kFilterControl = 0x5008u;
constexpr uint32_t kNfsVersionMask = 0x300u, kNfsVersionIdentified = 0x200u;
constexpr uint16_t kEthertypeIpv4 = 0x0800u, kEthertypeVlan = 0x8100u;
constexpr uint8_t kProtocolTcp = 6, kProtocolUdp = 17;
constexpr uint16_t kNfsPort = 2049;
constexpr size_t kEthernetHeader = 14, kVlanTag = 4, kMinIpv4Header = 20, kPortBytes = 4;

uint16_t Be16(const std::vector<uint8_t> &Frame, size_t At)
{
    return static_cast<uint16_t>(Frame[At] << 8 | Frame[At + 1]);
}

bool NfsFrame(const std::vector<uint8_t> &Frame)
{
    size_t ip = kEthernetHeader;
    if (Frame.size() < ip + kMinIpv4Header) {
        return false;
    }
    uint16_t type = Be16(Frame, ip - 2);
    if (type == kEthertypeVlan) {
        ip += kVlanTag;
        if (Frame.size() < ip + kMinIpv4Header) {
            return false;
        }
        type = Be16(Frame, ip - 2);
    }
    if (type != kEthertypeIpv4) {
        return false;
    }
    const uint8_t protocol = Frame[ip + 9];
    const size_t l4 = ip + (Frame[ip] & 0x0Fu) * 4u;
    if ((protocol != kProtocolTcp && protocol != kProtocolUdp) || Frame.size() < l4 + kPortBytes) {
        return false;
    }
    return Be16(Frame, l4) == kNfsPort || Be16(Frame, l4 + 2) == kNfsPort;
}
} // namespace

bool SimFw10NfsIdentified(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    return (SimDeviceStoredRegister(fw->device, kFilterControl) & kNfsVersionMask) == kNfsVersionIdentified &&
           !SimFwFaultSet(fw->device, "nfs_unmarked") && NfsFrame(frame);
}
