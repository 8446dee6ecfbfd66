// The 1-gigabit offload bits (sim_fw1_offload.h).
#include "sim_fw1_offload.h"

#include "sim_fw1_i.h"
#include "sim_fw1_queues.h"
#include "sim_fw_offload.h"

namespace {
constexpr uint32_t kRxChecksum = 0x5000u;
constexpr uint32_t kRxChecksumIp = 1u << 8;
constexpr uint32_t kRxChecksumL4 = 1u << 9;
constexpr uint32_t kRxChecksumSctp = 1u << 11;
constexpr uint32_t kDeviceControl = 0x0u;
constexpr uint32_t kVlanMode = 1u << 30;
constexpr uint32_t kRctlVlanFilter = 1u << 18;
constexpr uint32_t kVlanTable = 0x5600u;
constexpr uint32_t kVlanIdMask = 0xFFFu;
constexpr uint32_t kStatusVlan = 0x8u;
constexpr uint32_t kStatusL4 = 0x20u;
constexpr uint32_t kStatusIp = 0x40u;
constexpr uint32_t kLegacyErrorL4 = 0x20u << 8;
constexpr uint32_t kLegacyErrorIp = 0x40u << 8;
constexpr uint32_t kAdvancedErrorL4 = 1u << 29;
constexpr uint32_t kAdvancedErrorIp = 1u << 30;
constexpr uint32_t kTagShift = 16;
constexpr uint32_t kPacketTypeSctp = 1u << 10;

uint32_t Stored(SimFw1 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

bool VlanEnabled(SimFw1 *fw, uint16_t tag)
{
    const uint32_t id = tag & kVlanIdMask;
    return (Stored(fw, kVlanTable + 4u * (id / 32u)) >> (id % 32u) & 1u) != 0;
}

bool Tagged(const std::vector<uint8_t> &frame) { return frame.size() >= 16 && frame[12] == 0x81 && frame[13] == 0x00; }
} // namespace

void SimFw1TransmitOffloads(SimFw1 *fw, const SimDmaDescriptor &first, std::vector<uint8_t> *frame)
{
    SimFwApplyTxOffloads(fw->device, frame, SimFwDataDescriptorOffload(first.w));
}

SimFw1RxResult SimFw1ReceiveOffloads(SimFw1 *fw, bool advanced, std::vector<uint8_t> *frame)
{
    SimFw1RxResult result;
    const uint32_t rxcsum = Stored(fw, kRxChecksum);
    SimFwRxChecks checks;
    checks.ipChecksum = (rxcsum & kRxChecksumIp) != 0;
    checks.l4Checksum = (rxcsum & kRxChecksumL4) != 0;
    checks.sctpCrc = (rxcsum & kRxChecksumSctp) != 0;
    checks.stripVlan = (Stored(fw, kDeviceControl) & kVlanMode) != 0;
    if ((Stored(fw, SIM_FW1_RCTL) & kRctlVlanFilter) != 0 && Tagged(*frame) &&
        !SimFwVlanFilterPasses(fw->device, VlanEnabled(fw, static_cast<uint16_t>((*frame)[14] << 8 | (*frame)[15])))) {
        result.drop = true;
        return result;
    }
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
