// The 10-gigabit offload bits (sim_fw10_offload.h).
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw_offload.h"
#include "sim_fw_tunnel.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kVlanControl = 0x5088u;
constexpr uint32_t kVlanFilter = 1u << 30;
constexpr uint32_t kJ21VlanStrip = 1u << 31;
constexpr uint32_t kQueueVlanStrip = 1u << 30;  // in the queue's RXDCTL
constexpr uint32_t kVlanTable = 0xA000u;
constexpr uint32_t kVlanIdMask = 0xFFFu;
constexpr uint32_t kVxlanPort = 0x507Cu;
constexpr uint32_t kStatusVlan = 0x8u;
constexpr uint32_t kStatusL4 = 0x20u;
constexpr uint32_t kStatusIp = 0x40u;
constexpr uint32_t kLegacyErrorL4 = 0x40u << 8;
constexpr uint32_t kLegacyErrorIp = 0x80u << 8;
constexpr uint32_t kAdvancedErrorL4 = 1u << 30;
constexpr uint32_t kAdvancedErrorIp = 1u << 31;
constexpr uint32_t kTagShift = 16;
constexpr uint32_t kPacketTypeSctp = 1u << 10;

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

bool VlanEnabled(SimFw10 *fw, uint16_t tag)
{
    const uint32_t id = tag & kVlanIdMask;
    return (Stored(fw, kVlanTable + 4u * (id / 32u)) >> (id % 32u) & 1u) != 0;
}

bool Tagged(const std::vector<uint8_t> &frame) { return frame.size() >= 16 && frame[12] == 0x81 && frame[13] == 0x00; }

bool J21(const SimFw10 *fw) { return fw->facts->macType == tesk_mac_J21; }
} // namespace

SimFw10RxResult SimFw10ReceiveOffloads(SimFw10 *fw, uint32_t queue, bool advanced, std::vector<uint8_t> *frame)
{
    SimFw10RxResult result;
    if (SimFwTunnelInnerOffset(*frame, static_cast<uint16_t>(Stored(fw, kVxlanPort))) != 0) {
        return result;
    }
    const uint32_t vlanControl = Stored(fw, kVlanControl);
    if ((vlanControl & kVlanFilter) != 0 && Tagged(*frame) &&
        !SimFwVlanFilterPasses(fw->device, VlanEnabled(fw, static_cast<uint16_t>((*frame)[14] << 8 | (*frame)[15])))) {
        result.drop = true;
        return result;
    }
    SimFwRxChecks checks;
    checks.ipChecksum = true;
    checks.l4Checksum = true;
    checks.sctpCrc = !J21(fw);
    checks.stripVlan = J21(fw) ? (vlanControl & kJ21VlanStrip) != 0
                               : (Stored(fw, SimFw10RxRing(queue) + SIM_FW10_RING_CONTROL) & kQueueVlanStrip) != 0;
    const SimFwRxReport report = SimFwCheckRxOffloads(fw->device, frame, checks);
    uint32_t status = 0;
    uint32_t errors = 0;
    if (report.ipChecked) {
        status |= kStatusIp;
        errors |= report.ipBad ? (advanced ? kAdvancedErrorIp : kLegacyErrorIp) : 0u;
    }
    if (report.l4Checked || report.sctpChecked) {
        status |= kStatusL4;
        errors |= report.l4Bad || report.sctpBad ? (advanced ? kAdvancedErrorL4 : kLegacyErrorL4) : 0u;
    }
    if (report.vlanSeen) {
        status |= kStatusVlan;
    }
    const uint32_t tag = report.vlanSeen ? static_cast<uint32_t>(report.vlanTag) << kTagShift : 0u;
    result.statusBits = status | errors | (advanced ? 0u : tag);
    result.lengthWordBits = advanced ? tag : 0u;
    result.firstWordBits = advanced && SimFwIsSctpFrame(*frame) ? kPacketTypeSctp : 0u;
    return result;
}
