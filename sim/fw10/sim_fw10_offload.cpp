// The 10-gigabit offload bits (sim_fw10_offload.h).
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw10_tag_parser.h"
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
// The error bits: legacy TCPE 0x40 and IPE 0x80 of the error byte (w3 bits
// 15-8), advanced L4E bit 30 and IPE bit 31 (w2).
constexpr SimFwRxErrorBits kErrorBits = {0x40u << 8, 0x80u << 8, 1u << 30, 1u << 31};

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

bool VlanEnabled(SimFw10 *fw, uint16_t tag)
{
    const uint32_t id = tag & kVlanIdMask;
    return (Stored(fw, kVlanTable + 4u * (id / 32u)) >> (id % 32u) & 1u) != 0;
}


bool J21(const SimFw10 *fw) { return fw->facts->macType == tesk_mac_J21; }
} // namespace

SimFw10RxResult SimFw10ReceiveOffloads(SimFw10 *fw, uint32_t queue, bool advanced, std::vector<uint8_t> *frame)
{
    SimFw10RxResult result;
    if (SimFwTunnelInnerOffset(*frame, static_cast<uint16_t>(Stored(fw, kVxlanPort))) != 0) {
        return result;
    }
    const uint32_t vlanControl = Stored(fw, kVlanControl);
    uint16_t tag = 0;
    if ((vlanControl & kVlanFilter) != 0 && SimFwTaggedFrame(*frame, &tag) &&
        !SimFwVlanFilterPasses(fw->device, VlanEnabled(fw, tag))) {
        result.drop = true;
        return result;
    }
    SimFwRxChecks checks;
    checks.ipChecksum = true;
    checks.l4Checksum = true;
    checks.sctpCrc = !J21(fw);
    checks.stripVlan = J21(fw) ? (vlanControl & kJ21VlanStrip) != 0
                               : (Stored(fw, SimFw10RxRing(queue) + SIM_FW10_RING_CONTROL) & kQueueVlanStrip) != 0;
    // A frame behind a CTS L2 or SIA tag is checked as the frame the tag
    // names; its own bytes (the tag and any VLAN tags in it) stay as sent.
    uint32_t tagLength = 0;
    uint16_t inner = 0;
    SimFwRxReport report;
    std::vector<uint8_t> view;
    if (SimFw10TaggedHeader(fw, *frame, &tagLength, &inner)) {
        view = SimFw10ParsedView(fw, *frame);
        checks.stripVlan = false;
        report = SimFwCheckRxOffloads(fw->device, &view, checks);
    } else {
        report = SimFwCheckRxOffloads(fw->device, frame, checks);
    }
    const SimFwRxDescriptorBits bits = SimFwRxReportBits(report, view.empty() ? *frame : view, advanced, kErrorBits);
    result.statusBits = bits.statusBits;
    result.lengthWordBits = bits.lengthWordBits;
    result.firstWordBits = bits.firstWordBits;
    if (advanced && SimFw10NfsIdentified(fw, *frame)) {
        result.firstWordBits |= SIM_FW10_RX_NFS_PACKET;
    }
    return result;
}
