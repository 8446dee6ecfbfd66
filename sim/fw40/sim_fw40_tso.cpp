// Transmit segmentation of the 40-gigabit port: a data descriptor under a
// context descriptor with the segmentation command (context second
// quadword: type 1 in bits 3-0, command bit 4, the segment size in bits
// 63-50) is cut by the shared segmentation (sim_fw_tso.h). The header
// lengths come from the data descriptor's second quadword (MAC header in
// 2-byte units in bits 22-16, IP header in 4-byte units in bits 29-23, L4
// header in 4-byte units in bits 33-30); its IP checksum kind 3 (bits
// 10-9) asks for the IPv4 header checksums and its L4 kind 1 (bits 13-12)
// for the TCP checksums of the segments.
#include "sim_fw40_i.h"
#include "sim_fw_tso.h"

namespace {
constexpr uint64_t kTypeMask = 0xFull;
constexpr uint64_t kTypeContext = 0x1ull;
constexpr uint64_t kSegmentCommand = 1ull << 4;
constexpr uint32_t kMssShift = 50;
constexpr uint64_t kMssMask = 0x3FFFull;
constexpr uint32_t kIpKindShift = 9, kL4KindShift = 12;
constexpr uint64_t kKindMask = 0x3ull;
constexpr uint64_t kIpv4WithChecksum = 0x3ull, kL4Tcp = 0x1ull;
constexpr uint32_t kMacLengthShift = 16, kIpLengthShift = 23, kL4LengthShift = 30;
constexpr uint64_t kLengthMask7 = 0x7Full, kLengthMask4 = 0xFull;

uint64_t SecondQuadword(const SimDmaDescriptor &d) { return uint64_t{d.w[3]} << 32 | d.w[2]; }
} // namespace

bool SimFw40Segmenting(const SimDmaDescriptor &context)
{
    const uint64_t w1 = SecondQuadword(context);
    return (w1 & kTypeMask) == kTypeContext && (w1 & kSegmentCommand) != 0;
}

std::vector<std::vector<uint8_t>> SimFw40SegmentFrame(SimFw40 *fw, const SimDmaDescriptor &first,
                                                      const SimDmaDescriptor &context,
                                                      const std::vector<uint8_t> &frame)
{
    const uint64_t data = SecondQuadword(first);
    SimFwTsoRequest request;
    request.macLength = static_cast<size_t>(data >> kMacLengthShift & kLengthMask7) * 2;
    request.ipLength = static_cast<size_t>(data >> kIpLengthShift & kLengthMask7) * 4;
    request.l4Length = static_cast<size_t>(data >> kL4LengthShift & kLengthMask4) * 4;
    request.mss = static_cast<size_t>(SecondQuadword(context) >> kMssShift & kMssMask);
    request.ipChecksum = (data >> kIpKindShift & kKindMask) == kIpv4WithChecksum;
    request.l4Checksum = (data >> kL4KindShift & kKindMask) == kL4Tcp;
    return SimFwSegmentFrame(fw->device, frame, request);
}
