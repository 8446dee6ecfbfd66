// The J47's CTS L2 and SIA tag parser (sim_fw10_tag_parser.h).
#include "sim_fw10_tag_parser.h"

#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "sim_fw_offload.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kCtsL2Length = 0x5B80u;
constexpr uint32_t kCtsL2Type = 0x5B84u;
constexpr uint32_t kSiaConfig = 0x5B00u;
constexpr uint32_t kSiaType = 0x5B04u;
constexpr uint32_t kParserOn = 1u << 31;
constexpr uint32_t kEtherTypeBits = 0xFFFFu;
constexpr uint32_t kLengthShift = 18;
constexpr uint32_t kLengthBits = 0x1Fu;
constexpr uint32_t kSiaIpFollows = 1u << 16;
constexpr uint32_t kSiaNoNextType = 1u << 17;
constexpr uint32_t kAddresses = 12;
constexpr uint32_t kEtherTypeBytes = 2;
constexpr uint32_t kVlanBytes = 4;
constexpr uint32_t kMostVlanTags = 2;
constexpr uint32_t kGreWord = 4;
constexpr uint32_t kIpv4Header = 20;
constexpr uint32_t kIpv6Header = 40;
constexpr uint16_t kEtherTypeVlan = 0x8100;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint16_t kEtherTypeIpv6 = 0x86DD;
constexpr uint8_t kIpVersion4 = 4;
constexpr uint8_t kIpVersion6 = 6;

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
uint16_t Get16(const std::vector<uint8_t> &frame, uint32_t at)
{
    return static_cast<uint16_t>(frame[at] << 8 | frame[at + 1]);
}
bool Fits(const std::vector<uint8_t> &frame, uint32_t at, uint32_t bytes) { return at + bytes <= frame.size(); }

// The offset of the first EtherType behind the addresses and any 802.1Q tags.
uint32_t BehindVlanTags(const std::vector<uint8_t> &frame)
{
    uint32_t at = kAddresses;
    for (uint32_t i = 0; i < kMostVlanTags && Fits(frame, at, kVlanBytes + kEtherTypeBytes) &&
                         Get16(frame, at) == kEtherTypeVlan;
         i++) {
        at += kVlanBytes;
    }
    return at;
}

uint32_t LengthField(uint32_t value) { return (value >> kLengthShift) & kLengthBits; }

bool CtsL2Header(SimFw10 *fw, const std::vector<uint8_t> &frame, uint32_t at, uint32_t *length, uint16_t *inner)
{
    const uint32_t type = Stored(fw, kCtsL2Type);
    if ((type & kParserOn) == 0 || Get16(frame, at) != (type & kEtherTypeBits)) {
        return false;
    }
    at += kEtherTypeBytes + 2u * LengthField(Stored(fw, kCtsL2Length));
    if (!Fits(frame, at, kEtherTypeBytes)) {
        return false;
    }
    *inner = Get16(frame, at);
    *length = at + kEtherTypeBytes;
    return true;
}

// The EtherType of an IP header by its version nibble, 0 for neither.
uint16_t TypeOfVersion(const std::vector<uint8_t> &frame, uint32_t at)
{
    if (!Fits(frame, at, 1)) {
        return 0;
    }
    const uint8_t version = frame[at] >> 4;
    return version == kIpVersion4 ? kEtherTypeIpv4 : (version == kIpVersion6 ? kEtherTypeIpv6 : 0);
}

bool SiaHeader(SimFw10 *fw, const std::vector<uint8_t> &frame, uint32_t at, uint32_t *length, uint16_t *inner)
{
    const uint32_t type = Stored(fw, kSiaType);
    const uint16_t first = Get16(frame, at);
    if ((type & kParserOn) == 0 || first != (type & kEtherTypeBits)) {
        return false;
    }
    const uint32_t config = Stored(fw, kSiaConfig);
    at += kEtherTypeBytes;
    if ((config & kSiaIpFollows) != 0) {
        if (first != kEtherTypeIpv4 && first != kEtherTypeIpv6) {
            return false;
        }
        at += (first == kEtherTypeIpv4 ? kIpv4Header : kIpv6Header) + kGreWord;
    }
    at += 2u * LengthField(config);
    uint16_t next = 0;
    if ((config & kSiaNoNextType) == 0) {
        if (!Fits(frame, at, kEtherTypeBytes)) {
            return false;
        }
        next = Get16(frame, at);
        at += kEtherTypeBytes;
    } else {
        next = (config & kSiaIpFollows) != 0 ? first : TypeOfVersion(frame, at);
    }
    if (next == 0 || at > frame.size()) {
        return false;
    }
    *inner = next;
    *length = at;
    return true;
}
} // namespace

bool SimFw10TaggedHeader(SimFw10 *fw, const std::vector<uint8_t> &frame, uint32_t *length, uint16_t *inner)
{
    if (fw->facts->macType != tesk_mac_J47 || SimFwFaultSet(fw->device, "tag_parser_off")) {
        return false;
    }
    const uint32_t at = BehindVlanTags(frame);
    if (!Fits(frame, at, kEtherTypeBytes)) {
        return false;
    }
    return CtsL2Header(fw, frame, at, length, inner) || SiaHeader(fw, frame, at, length, inner);
}

std::vector<uint8_t> SimFw10ParsedView(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    uint32_t length = 0;
    uint16_t inner = 0;
    if (!SimFw10TaggedHeader(fw, frame, &length, &inner)) {
        return frame;
    }
    std::vector<uint8_t> view(frame.begin(), frame.begin() + kAddresses);
    view.push_back(static_cast<uint8_t>(inner >> 8));
    view.push_back(static_cast<uint8_t>(inner));
    view.insert(view.end(), frame.begin() + length, frame.end());
    return view;
}

void SimFw10ApplyTxOffloads(SimFw10 *fw, std::vector<uint8_t> *frame, const SimFwTxOffload &offload)
{
    uint32_t length = 0;
    uint16_t inner = 0;
    if (offload.insertVlan || !SimFw10TaggedHeader(fw, *frame, &length, &inner)) {
        SimFwApplyTxOffloads(fw->device, frame, offload);
        return;
    }
    std::vector<uint8_t> view = SimFw10ParsedView(fw, *frame);
    SimFwApplyTxOffloads(fw->device, &view, offload);
    frame->resize(length);
    frame->insert(frame->end(), view.begin() + kAddresses + kEtherTypeBytes, view.end());
}
