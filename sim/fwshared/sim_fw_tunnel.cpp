// Tunnelled frames: finding the inner frame, filling and checking its
// checksums (sim_fw_tunnel.h). The checksum work itself is the shared
// offload code's, run on the inner frame.
#include "sim_fw_tunnel.h"

#include <algorithm>

#include "sim_fw_common.h"

namespace {
// Finds the Ethernet frame inside a VXLAN or NVGRE frame and runs the shared checksum code on a
// copy of it. Both directions start from the same offset search, where 0 means no tunnel. Transmit
// copies the finished inner frame back and then refills the outer UDP checksum, so the inner work
// must come first. Receive leaves the frame as it is and returns only a report.
constexpr size_t kEtherTypeAt = 12;
constexpr size_t kVlanBytes = 4;
constexpr uint16_t kEtherTypeVlan = 0x8100;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr size_t kIpv4ProtocolAt = 9;
constexpr uint8_t kProtocolGre = 47;
constexpr uint8_t kProtocolUdp = 17;
constexpr uint16_t kGreTransparentBridging = 0x6558;
constexpr size_t kGreBaseBytes = 4;
constexpr uint16_t kGreChecksumPresent = 0x8000;
constexpr uint16_t kGreKeyPresent = 0x2000;
constexpr uint16_t kGreSequencePresent = 0x1000;
constexpr size_t kUdpBytes = 8;
constexpr size_t kUdpDestinationAt = 2;
constexpr size_t kUdpChecksumAt = 6;
constexpr size_t kVxlanBytes = 8;
constexpr size_t kInnerIpv4ChecksumAt = 14 + 10;  // inner Ethernet header, then the IPv4 checksum field

uint16_t Get16(const uint8_t *b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }

// The outer IPv4 header's offset and the offset of its payload, or false.
bool OuterIpv4(const std::vector<uint8_t> &frame, size_t *ip, size_t *payload)
{
    size_t at = kEtherTypeAt;
    if (frame.size() < at + 2) {
        return false;
    }
    // One VLAN tag is stepped over. A tagged frame too short for a second EtherType keeps the VLAN
    // type here and fails the IPv4 test below.
    if (Get16(&frame[at]) == kEtherTypeVlan && frame.size() >= at + kVlanBytes + 2) {
        at += kVlanBytes;
    }
    if (Get16(&frame[at]) != kEtherTypeIpv4 || frame.size() < at + 2 + 20 || (frame[at + 2] >> 4) != 4) {
        return false;
    }
    *ip = at + 2;
    *payload = *ip + (frame[*ip] & 0xFu) * 4u;
    // The payload offset follows the header length field, so IPv4 options are skipped; the earlier
    // size test covers only the first 20 bytes.
    return *payload <= frame.size();
}

// The outer UDP header's offset of a VXLAN frame, or 0.
size_t VxlanUdp(const std::vector<uint8_t> &frame, uint16_t vxlanPort)
{
    size_t ip = 0;
    size_t l4 = 0;
    // The order matters: the header offsets are valid only after OuterIpv4 succeeds, and the size
    // test comes before the port is read. 0 can stand for "none" because a real UDP header lies
    // behind the Ethernet and IPv4 headers.
    if (vxlanPort == 0 || !OuterIpv4(frame, &ip, &l4) || frame[ip + kIpv4ProtocolAt] != kProtocolUdp ||
        frame.size() < l4 + kUdpBytes + kVxlanBytes || Get16(&frame[l4 + kUdpDestinationAt]) != vxlanPort) {
        return 0;
    }
    return l4;
}

void ReportTheOtherWayRound(SimFwRxReport *report)
{
    // A bad flag is turned over only where the check was made; an unchecked one ends up false.
    report->ipBad = report->ipChecked && !report->ipBad;
    report->l4Bad = report->l4Checked && !report->l4Bad;
    report->sctpBad = report->sctpChecked && !report->sctpBad;
}
} // namespace

size_t SimFwTunnelInnerOffset(const std::vector<uint8_t> &frame, uint16_t vxlanPort)
{
    const size_t udp = VxlanUdp(frame, vxlanPort);
    if (udp != 0) {
        // In an untagged frame with a 20-byte IPv4 header UDP starts at 34 and the inner frame at
        // 34 + 8 + 8 = 50.
        return udp + kUdpBytes + kVxlanBytes;
    }
    size_t ip = 0;
    size_t gre = 0;
    if (!OuterIpv4(frame, &ip, &gre) || frame[ip + kIpv4ProtocolAt] != kProtocolGre ||
        frame.size() < gre + kGreBaseBytes || Get16(&frame[gre + 2]) != kGreTransparentBridging) {
        return 0;
    }
    const uint16_t flags = Get16(&frame[gre]);
    size_t inner = gre + kGreBaseBytes;
    for (const uint16_t field : {kGreChecksumPresent, kGreKeyPresent, kGreSequencePresent}) {
        // Each optional field present lengthens the GRE header by 4 bytes. With only the key
        // (flags 0x2000) and GRE at 34, the inner frame starts at 34 + 4 + 4 = 42.
        inner += (flags & field) != 0 ? 4 : 0;
    }
    return inner < frame.size() ? inner : 0;
}

bool SimFwApplyTunnelTxOffloads(SimDevice *device, std::vector<uint8_t> *frame, uint16_t vxlanPort,
                                const SimFwTxOffload &offload)
{
    const size_t at = SimFwTunnelInnerOffset(*frame, vxlanPort);
    if (at == 0 || (!offload.ipChecksum && !offload.l4Checksum)) {
        // With no checksum asked for the frame stays untouched, but the result still tells whether
        // it is tunnelled.
        return at != 0;
    }
    SimFwTxOffload inner = offload;
    // A tag inserted into the copy would lengthen it, and it must go back over the same bytes.
    inner.insertVlan = false;
    std::vector<uint8_t> innerFrame(frame->begin() + static_cast<std::ptrdiff_t>(at), frame->end());
    SimFwApplyTxOffloads(device, &innerFrame, inner);
    if (SimFwFaultSet(device, "inner_csum_bad") && offload.ipChecksum && innerFrame.size() > kInnerIpv4ChecksumAt + 1) {
        // Only the low byte is raised, without a carry. This happens before the outer UDP checksum
        // is refilled, so that one matches the altered inner frame.
        innerFrame[kInnerIpv4ChecksumAt + 1]++;
    }
    std::copy(innerFrame.begin(), innerFrame.end(), frame->begin() + static_cast<std::ptrdiff_t>(at));
    // The outer UDP checksum covers the inner frame: refilled when the frame carries one.
    const size_t udp = VxlanUdp(*frame, vxlanPort);
    // A zero UDP checksum over IPv4 means that none is carried, so it stays zero. The search gives
    // 0 for NVGRE, which skips this step.
    if (udp != 0 && Get16(&(*frame)[udp + kUdpChecksumAt]) != 0) {
        SimFwTxOffload outer;
        outer.l4Checksum = true;
        SimFwApplyTxOffloads(device, frame, outer);
    }
    return true;
}

SimFwRxReport SimFwCheckTunnelRx(SimDevice *device, const std::vector<uint8_t> &frame, uint16_t vxlanPort)
{
    const size_t at = SimFwTunnelInnerOffset(frame, vxlanPort);
    if (at == 0) {
        return SimFwRxReport();
    }
    std::vector<uint8_t> inner(frame.begin() + static_cast<std::ptrdiff_t>(at), frame.end());
    SimFwRxChecks checks;
    checks.ipChecksum = true;
    checks.l4Checksum = true;
    checks.sctpCrc = true;
    SimFwRxReport report = SimFwCheckRxOffloads(device, &inner, checks);
    // Behind a corrupted inner IPv4 header the segment is not trusted either.
    if (report.ipBad) {
        // The bad flags copy the checked flags, so a segment kind that was not checked is not
        // reported bad.
        report.l4Bad = report.l4Checked;
        report.sctpBad = report.sctpChecked;
    }
    // The reversal comes last and works on the final report: a bad inner IPv4 header, which also
    // marked its checked segment bad, is then reported with both good.
    if (SimFwFaultSet(device, "inner_csum_wrong")) {
        ReportTheOtherWayRound(&report);
    }
    return report;
}
