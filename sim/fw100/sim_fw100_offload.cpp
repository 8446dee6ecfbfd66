// The 100-gigabit offload bits (sim_fw100_offload.h).
#include "sim_fw100_offload.h"

#include "sim_fw_offload.h"

namespace {
constexpr uint32_t kIpTypeShift = 9;
constexpr uint32_t kL4TypeShift = 12;
constexpr uint32_t kTypeMask = 0x3u;
constexpr uint32_t kIpv4WithChecksum = 0x3u;
constexpr uint32_t kStatusIpError = 1u << 22;
constexpr uint32_t kStatusL4Error = 1u << 23;
constexpr uint32_t kInsertTag = 1u << 7; // in w2; the tag in bits 31-16 of w3
constexpr uint32_t kTagShift = 16;
constexpr uint32_t kStatusTagPresent = 1u << 2;
// VSI properties: VLAN field 1 (byte 8) at 7 strips the tag into the
// descriptor; the VLAN flags (byte 10) bit 4 takes untagged frames only.
constexpr uint32_t kVlanField1 = 8;
constexpr uint8_t kStripToDescriptor = 7;
constexpr uint32_t kVlanFlags = 10;
constexpr uint8_t kUntaggedOnly = 0x10;
} // namespace

void SimFw100TransmitOffloads(SimDevice *device, const SimDmaDescriptor &first, std::vector<uint8_t> *frame)
{
    const uint32_t command = first.w[2];
    SimFwTxOffload offload;
    offload.ipChecksum = (command >> kIpTypeShift & kTypeMask) == kIpv4WithChecksum;
    offload.l4Checksum = (command >> kL4TypeShift & kTypeMask) != 0;
    offload.insertVlan = (command & kInsertTag) != 0;
    offload.vlanTag = static_cast<uint16_t>(first.w[3] >> kTagShift);
    SimFwApplyTxOffloads(device, frame, offload);
}

bool SimFw100VsiTakesFrame(SimDevice *device, const std::vector<uint8_t> &vsiProps, const std::vector<uint8_t> &frame)
{
    uint16_t tag = 0;
    if (vsiProps.size() <= kVlanFlags || (vsiProps[kVlanFlags] & kUntaggedOnly) == 0 ||
        !SimFwTaggedFrame(frame, &tag)) {
        return true;
    }
    return SimFwVlanFilterPasses(device, false);
}

SimFw100RxBits SimFw100ReceiveOffloads(SimDevice *device, const std::vector<uint8_t> &vsiProps,
                                       std::vector<uint8_t> *frame)
{
    SimFwRxChecks checks;
    checks.ipChecksum = true;
    checks.l4Checksum = true;
    checks.sctpCrc = true;
    checks.stripVlan = vsiProps.size() > kVlanField1 && vsiProps[kVlanField1] == kStripToDescriptor;
    const SimFwRxReport report = SimFwCheckRxOffloads(device, frame, checks);
    SimFw100RxBits bits;
    bits.status |= report.ipChecked && report.ipBad ? kStatusIpError : 0u;
    bits.status |= (report.l4Checked && report.l4Bad) || (report.sctpChecked && report.sctpBad) ? kStatusL4Error : 0u;
    if (checks.stripVlan && report.vlanSeen) {
        bits.status |= kStatusTagPresent;
        bits.firstWord = static_cast<uint32_t>(report.vlanTag) << kTagShift;
    }
    return bits;
}
