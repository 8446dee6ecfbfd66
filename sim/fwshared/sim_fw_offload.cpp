// The checksum, CRC and VLAN offloads of the emulators (sim_fw_offload.h).
// A frame is looked at only when its descriptor or the receiver asks for an
// offload, so that plain loopback traffic costs nothing more.
#include "sim_fw_offload.h"

#include <algorithm>
#include <array>

#include "sim_fw_common.h"

namespace {
// The offsets have three bases: kEtherTypeAt counts from the start of the frame, the kIpv4 ones
// from the IPv4 header, and the TCP, UDP and SCTP ones from the start of the layer-4 segment. Each
// has to be added to the matching field of Ipv4Frame.
constexpr uint32_t kEtherTypeAt = 12;
constexpr uint16_t kEtherTypeVlan = 0x8100;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint32_t kVlanBytes = 4;
constexpr uint32_t kIpv4MinHeader = 20;
constexpr uint32_t kIpv4ChecksumAt = 10;
constexpr uint32_t kIpv4ProtocolAt = 9;
constexpr uint32_t kIpv4TotalLengthAt = 2;
constexpr uint8_t kProtocolTcp = 6;
constexpr uint8_t kProtocolUdp = 17;
constexpr uint8_t kProtocolSctp = 132;
constexpr uint32_t kTcpChecksumAt = 16;
constexpr uint32_t kUdpChecksumAt = 6;
constexpr uint32_t kSctpChecksumAt = 8;
constexpr uint32_t kSctpCommonHeader = 12;

uint16_t Get16(const uint8_t *b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }
void Put16(uint8_t *b, uint16_t v)
{
    b[0] = static_cast<uint8_t>(v >> 8);
    b[1] = static_cast<uint8_t>(v);
}

// The switches are kept in the device's common state at the first call, so one changed later has
// no effect. Code that reads the four cached flags has to come after this call.
void ReadFaults(SimDevice *device)
{
    SimFwCommon *common = SimFwCommonOf(device);
    if (!common->offloadFaultsRead) {
        common->offloadFaultsRead = true;
        common->checksumBad = SimFwFaultSet(device, "csum_bad");
        common->vlanStripOff = SimFwFaultSet(device, "vlan_strip_off");
        common->vlanFilterOff = SimFwFaultSet(device, "vlan_filter_off");
        common->rxChecksumWrong = SimFwFaultSet(device, "rx_csum_wrong");
    }
}

// RFC 1071 sum of big-endian words, an odd last byte as a high byte.
uint32_t Sum(const uint8_t *data, size_t length, uint32_t sum = 0)
{
    // The carries gather in the upper half of the sum. The largest IPv4 datagram, 65535 bytes,
    // adds at most 32768 words of 0xFFFF, which stays below 2^32. An empty range leaves the sum as
    // it was.
    for (size_t i = 0; i + 1 < length; i += 2) {
        sum += Get16(data + i);
    }
    if ((length & 1u) != 0) {
        // The bytes 12 34 56 give 0x1234 + 0x5600 = 0x6834. When sums are chained through the
        // start value, only the last range may have an odd length, as this padding would shift
        // whatever follows.
        sum += static_cast<uint32_t>(data[length - 1]) << 8;
    }
    return sum;
}

// One pass may leave a new carry, hence the loop: 0x2FFFE becomes 0xFFFE + 2 = 0x10000, and then 0
// + 1 = 1.
uint16_t Fold(uint32_t sum)
{
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFFu) + (sum >> 16);
    }
    return static_cast<uint16_t>(sum);
}

// Where the IPv4 header and its layer-4 segment lie in a frame.
struct Ipv4Frame {
    // The other fields may be used only when this is true; ip can be set even in a result that was
    // not found.
    bool found = false;
    uint32_t ip = 0;
    uint32_t l4 = 0;
    uint32_t end = 0;  // one past the segment (the IPv4 total length)
    uint8_t protocol = 0;
};

// Each length is checked before the bytes it covers are read, and a frame that fails a check comes
// back with found false. The callers rely on this and index the header without testing the size
// again.
Ipv4Frame FindIpv4(const std::vector<uint8_t> &frame)
{
    Ipv4Frame f;
    uint32_t at = kEtherTypeAt;
    if (frame.size() < at + 2) {
        return f;
    }
    uint16_t type = Get16(&frame[at]);
    // A single tag is skipped, which moves the IPv4 header from offset 14 to 18. Behind a second
    // tag the type is still not IPv4, so such a frame is not found.
    if (type == kEtherTypeVlan && frame.size() >= at + kVlanBytes + 2) {
        at += kVlanBytes;
        type = Get16(&frame[at]);
    }
    f.ip = at + 2;
    if (type != kEtherTypeIpv4 || frame.size() < f.ip + kIpv4MinHeader || (frame[f.ip] >> 4) != 4) {
        return f;
    }
    // The low four bits count 4-byte words: a first byte of 0x45 means 5 * 4 = 20 header bytes.
    const uint32_t headerBytes = (frame[f.ip] & 0xFu) * 4u;
    const uint32_t total = Get16(&frame[f.ip + kIpv4TotalLengthAt]);
    // Refusing a total below the header length keeps l4 at or before end, so the unsigned
    // differences taken from them cannot wrap.
    if (headerBytes < kIpv4MinHeader || total < headerBytes || f.ip + total > frame.size()) {
        return f;
    }
    f.found = true;
    f.l4 = f.ip + headerBytes;
    // The end comes from the IPv4 length and not from the frame size, which keeps Ethernet padding
    // out of the checksums: a 60-byte untagged frame with a total length of 40 ends at 54.
    f.end = f.ip + total;
    f.protocol = frame[f.ip + kIpv4ProtocolAt];
    return f;
}

// The result is left unfolded, to be handed to Sum as the start value for the segment itself.
uint32_t PseudoHeaderSum(const std::vector<uint8_t> &frame, const Ipv4Frame &f)
{
    uint32_t sum = Sum(&frame[f.ip + 12], 8);  // source and destination addresses
    sum += f.protocol;
    sum += f.end - f.l4;
    return sum;
}

// The checksum field's offset in the segment, or 0 when the protocol has none.
uint32_t L4ChecksumAt(uint8_t protocol)
{
    // SCTP gives 0 here as well, because its 4-byte CRC takes a path of its own in both
    // directions.
    return protocol == kProtocolTcp ? kTcpChecksumAt : (protocol == kProtocolUdp ? kUdpChecksumAt : 0);
}

// Measured against the end of the datagram, so that a field is never taken from padding. A TCP
// checksum needs 16 + 2 = 18 segment bytes; for SCTP the callers ask for the whole 12-byte common
// header with a field size of 0.
bool Fits(const Ipv4Frame &f, uint32_t fieldAt, uint32_t fieldBytes) { return f.l4 + fieldAt + fieldBytes <= f.end; }

// The CRC is defined with its own field counted as zero. The field is cleared in a copy, so the
// receive path can still read the stored value from the frame.
uint32_t SctpCrcOf(const std::vector<uint8_t> &frame, const Ipv4Frame &f)
{
    std::vector<uint8_t> segment(frame.begin() + f.l4, frame.begin() + f.end);
    if (segment.size() < kSctpChecksumAt + 4) {
        return 0;  // no room for the CRC field (callers check Fits first)
    }
    std::fill_n(segment.begin() + kSctpChecksumAt, 4, 0);
    return SimFwCrc32c(segment.data(), segment.size());
}

// Least significant byte first, the order InsertChecksums writes: the bytes 78 56 34 12 read as
// 0x12345678.
uint32_t SctpCrcStored(const std::vector<uint8_t> &frame, uint32_t at)
{
    return frame[at] | frame[at + 1] << 8 | frame[at + 2] << 16 | static_cast<uint32_t>(frame[at + 3]) << 24;
}

void InsertChecksums(std::vector<uint8_t> *frame, const SimFwTxOffload &offload, bool bad)
{
    const Ipv4Frame f = FindIpv4(*frame);
    if (!f.found) {
        return;
    }
    const uint16_t off = bad ? 1 : 0;
    uint8_t *b = frame->data();
    if (offload.ipChecksum) {
        // The old field content would otherwise be part of the sum.
        Put16(b + f.ip + kIpv4ChecksumAt, 0);
        Put16(b + f.ip + kIpv4ChecksumAt, static_cast<uint16_t>(~Fold(Sum(b + f.ip, f.l4 - f.ip)) + off));
    }
    if (!offload.l4Checksum) {
        return;
    }
    if (f.protocol == kProtocolSctp && Fits(f, kSctpCommonHeader, 0)) {
        // The csum_bad switch flips the lowest bit of the CRC, while the 16-bit checksums have one
        // added.
        const uint32_t crc = SctpCrcOf(*frame, f) ^ off;
        for (uint32_t i = 0; i < 4; i++) {
            b[f.l4 + kSctpChecksumAt + i] = static_cast<uint8_t>(crc >> (8 * i));
        }
        return;
    }
    const uint32_t at = L4ChecksumAt(f.protocol);
    if (at == 0 || !Fits(f, at, 2)) {
        return;
    }
    Put16(b + f.l4 + at, 0);
    uint16_t checksum = static_cast<uint16_t>(~Fold(Sum(b + f.l4, f.end - f.l4, PseudoHeaderSum(*frame, f))));
    if (checksum == 0 && f.protocol == kProtocolUdp) {
        checksum = 0xFFFF;  // a computed zero goes out as all ones: zero means "no checksum"
    }
    Put16(b + f.l4 + at, static_cast<uint16_t>(checksum + off));
}
} // namespace

// Table-driven, one byte per step. The table is built at the first call and kept. The register
// starts as all ones and is inverted at the end, so empty input gives 0.
uint32_t SimFwCrc32c(const uint8_t *data, size_t length)
{
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> t = {};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) {
                c = (c & 1u) != 0 ? 0x82F63B78u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; i++) {
        crc = kTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

SimFwTxOffload SimFwDataDescriptorOffload(const uint32_t *w)
{
    constexpr uint32_t kExtendedDescriptor = 1u << 29;  // w2: DEXT
    constexpr uint32_t kInsertVlan = 1u << 30;          // w2: VLE
    constexpr uint32_t kInsertIpChecksum = 1u << 8;     // w3: IXSM
    constexpr uint32_t kInsertL4Checksum = 1u << 9;     // w3: TXSM
    constexpr uint32_t kTagShift = 16;
    SimFwTxOffload offload;
    // Bit 29 chooses how the rest is read: with it set, bit 30 is not looked at and no tag is
    // asked for. A legacy descriptor with bit 30 set and w3 = 0x00640000 inserts tag 100.
    if ((w[2] & kExtendedDescriptor) != 0) {
        offload.ipChecksum = (w[3] & kInsertIpChecksum) != 0;
        offload.l4Checksum = (w[3] & kInsertL4Checksum) != 0;
    } else if ((w[2] & kInsertVlan) != 0) {
        offload.insertVlan = true;
        offload.vlanTag = static_cast<uint16_t>(w[3] >> kTagShift);
    }
    return offload;
}

void SimFwApplyTxOffloads(SimDevice *device, std::vector<uint8_t> *frame, const SimFwTxOffload &offload)
{
    if (!offload.ipChecksum && !offload.l4Checksum && !offload.insertVlan) {
        return;
    }
    ReadFaults(device);
    // The tag goes in at offset 12 and pushes the original EtherType to 16. A frame too short to
    // hold both addresses stays untagged.
    if (offload.insertVlan && frame->size() >= kEtherTypeAt) {
        const uint8_t tag[kVlanBytes] = {kEtherTypeVlan >> 8, kEtherTypeVlan & 0xFF,
                                         static_cast<uint8_t>(offload.vlanTag >> 8),
                                         static_cast<uint8_t>(offload.vlanTag)};
        frame->insert(frame->begin() + kEtherTypeAt, tag, tag + kVlanBytes);
    }
    // Runs after the tag insertion, so FindIpv4 works out its offsets on the frame as it will
    // leave.
    if (offload.ipChecksum || offload.l4Checksum) {
        InsertChecksums(frame, offload, SimFwCommonOf(device)->checksumBad);
    }
}

bool SimFwIsSctpFrame(const std::vector<uint8_t> &frame)
{
    const Ipv4Frame f = FindIpv4(frame);
    return f.found && f.protocol == kProtocolSctp;
}

bool SimFwVlanFilterPasses(SimDevice *device, bool enabled)
{
    ReadFaults(device);
    return enabled || SimFwCommonOf(device)->vlanFilterOff;
}

// Verifies first and strips last: the offsets in f and the pointer b belong to the frame with its
// tag still in place, and erasing bytes would shift the data under them. The report tells apart
// what was checked from what was bad, so an unchecked item is never reported as bad.
SimFwRxReport SimFwCheckRxOffloads(SimDevice *device, std::vector<uint8_t> *frame, const SimFwRxChecks &checks)
{
    SimFwRxReport report;
    if (!checks.ipChecksum && !checks.l4Checksum && !checks.sctpCrc && !checks.stripVlan) {
        return report;
    }
    ReadFaults(device);
    const Ipv4Frame f = FindIpv4(*frame);
    if (f.found) {
        const uint8_t *b = frame->data();
        if (checks.ipChecksum) {
            report.ipChecked = true;
            // The stored checksum is summed along with the rest, so a right header folds to 0xFFFF
            // and the field need not be cleared.
            report.ipBad = Fold(Sum(b + f.ip, f.l4 - f.ip)) != 0xFFFF;
        }
        const uint32_t at = L4ChecksumAt(f.protocol);
        if (checks.l4Checksum && at != 0 && Fits(f, at, 2)) {
            report.l4Checked = true;
            report.tcp = f.protocol == kProtocolTcp;
            // A UDP checksum of zero means that the sender computed none; it counts as checked and
            // good.
            const bool none = f.protocol == kProtocolUdp && Get16(b + f.l4 + at) == 0;
            report.l4Bad = !none && Fold(Sum(b + f.l4, f.end - f.l4, PseudoHeaderSum(*frame, f))) != 0xFFFF;
        }
        if (checks.sctpCrc && f.protocol == kProtocolSctp && Fits(f, kSctpCommonHeader, 0)) {
            report.sctpChecked = true;
            report.sctpBad = SctpCrcOf(*frame, f) != SctpCrcStored(*frame, f.l4 + kSctpChecksumAt);
        }
        if (SimFwCommonOf(device)->rxChecksumWrong) {
            // Only a result that was verified is turned round; the flags of unchecked items stay
            // false.
            report.ipBad = report.ipChecked && !report.ipBad;
            report.l4Bad = report.l4Checked && !report.l4Bad;
            report.sctpBad = report.sctpChecked && !report.sctpBad;
        }
    }
    // Does not depend on f.found, so a tagged frame that is not IPv4 is stripped too.
    if (checks.stripVlan && frame->size() >= kEtherTypeAt + kVlanBytes &&
        Get16(&(*frame)[kEtherTypeAt]) == kEtherTypeVlan) {
        report.vlanSeen = true;
        report.vlanTag = Get16(&(*frame)[kEtherTypeAt + 2]);
        if (!SimFwCommonOf(device)->vlanStripOff) {
            // Removing bytes 12 to 15 brings the inner EtherType back to offset 12. The tag was
            // read before this, as it is gone afterwards.
            frame->erase(frame->begin() + kEtherTypeAt, frame->begin() + kEtherTypeAt + kVlanBytes);
        }
    }
    return report;
}

SimFwRxDescriptorBits SimFwRxReportBits(const SimFwRxReport &report, const std::vector<uint8_t> &frame, bool advanced,
                                        const SimFwRxErrorBits &errors)
{
    constexpr uint32_t kStatusVlan = 0x8u;
    constexpr uint32_t kStatusL4 = 0x20u;
    constexpr uint32_t kStatusIp = 0x40u;
    constexpr uint32_t kTagShift = 16;
    constexpr uint32_t kPacketTypeSctp = 1u << 10;
    uint32_t status = 0;
    if (report.ipChecked) {
        status |= kStatusIp;
        status |= report.ipBad ? (advanced ? errors.advancedIp : errors.legacyIp) : 0u;
    }
    // TCP, UDP and SCTP share one status bit and one error bit. A frame has a single protocol, so
    // the two checks do not meet in one report.
    if (report.l4Checked || report.sctpChecked) {
        status |= kStatusL4;
        status |= report.l4Bad || report.sctpBad ? (advanced ? errors.advancedL4 : errors.legacyL4) : 0u;
    }
    if (report.vlanSeen) {
        status |= kStatusVlan;
    }
    // Tag 100 becomes 0x00640000. It goes into the status word in the legacy layout and into the
    // length word in the advanced one, never into both.
    const uint32_t tag = report.vlanSeen ? static_cast<uint32_t>(report.vlanTag) << kTagShift : 0u;
    SimFwRxDescriptorBits bits;
    bits.statusBits = status | (advanced ? 0u : tag);
    bits.lengthWordBits = advanced ? tag : 0u;
    // FindIpv4 looks past one tag, so the answer is the same whether or not the tag was stripped
    // before.
    bits.firstWordBits = advanced && SimFwIsSctpFrame(frame) ? kPacketTypeSctp : 0u;
    return bits;
}

// Gives the whole 16-bit tag field, priority bits included, so a caller that wants the identifier
// has to mask it. The output is left untouched when the result is false.
bool SimFwTaggedFrame(const std::vector<uint8_t> &frame, uint16_t *tag)
{
    if (frame.size() < kEtherTypeAt + kVlanBytes || Get16(&frame[kEtherTypeAt]) != kEtherTypeVlan) {
        return false;
    }
    *tag = Get16(&frame[kEtherTypeAt + 2]);
    return true;
}
