// Transmit segmentation of the 1-gigabit MACs (sim_fw1_tso.h).
#include "sim_fw1_tso.h"

#include "sim_fw1_i.h"
#include "sim_fw_offload.h"
#include "sim_fw_tso.h"

namespace {
// Recognises descriptor pairs that ask for segmentation and turns them into a request for the
// shared segmenter. The kind bits in data w2 choose the path: advanced descriptors use the shared
// decoding, extended ones are decoded here. SimFw1SegmentFrame neither checks for null nor tests
// the extended kind again, so it relies on SimFw1Segmenting having returned true for the same
// pair.
constexpr uint32_t kKindMask = 0x00F00000u;  // data w2 bits 23-20
constexpr uint32_t kAdvancedData = 0x00300000u, kExtendedData = 0x00100000u;
constexpr uint32_t kTrailerMask = 0xFFu;  // advanced context w2
// The extended format's fields.
constexpr uint32_t kExtendedSegmentation = 1u << 26;  // data w2 TSE
constexpr uint32_t kIpStartMask = 0xFFu, kIpEndShift = 16;
constexpr uint32_t kHeadersShift = 8, kHeadersMask = 0xFFu, kMssShift = 16;

bool Advanced(const uint32_t *data) { return (data[2] & kKindMask) == kAdvancedData; }

SimFwTsoRequest ExtendedRequest(const uint32_t *data, const uint32_t *context)
{
    const SimFwTxOffload offload = SimFwDataDescriptorOffload(data);
    const size_t start = context[0] & kIpStartMask;
    const size_t end = context[0] >> kIpEndShift;
    const size_t headers = context[3] >> kHeadersShift & kHeadersMask;
    SimFwTsoRequest request;
    request.macLength = start;
    // The end is the header's last byte, hence the + 1: start 14 and end 33 give 20. An end before
    // the start gives 0, where the unsigned subtraction would wrap.
    request.ipLength = end >= start ? end - start + 1 : 0;
    // What remains after the MAC and IP headers: 54 - 14 - 20 = 20, or 0 when the total is too
    // short.
    request.l4Length = headers >= start + request.ipLength ? headers - start - request.ipLength : 0;
    request.mss = context[3] >> kMssShift;
    request.ipChecksum = offload.ipChecksum;
    request.l4Checksum = offload.l4Checksum;
    return request;
}
} // namespace

bool SimFw1Segmenting(const uint32_t *data, const uint32_t *context)
{
    if (data == nullptr || context == nullptr) {
        return false;
    }
    if (Advanced(data)) {
        return SimFwAdvancedSegmenting(data, context);
    }
    return (data[2] & kKindMask) == kExtendedData && (data[2] & kExtendedSegmentation) != 0;
}

std::vector<std::vector<uint8_t>> SimFw1SegmentFrame(SimFw1 *fw, const uint32_t *data, const uint32_t *context,
                                                     const std::vector<uint8_t> &frame)
{
    const SimFwTsoRequest request =
        Advanced(data) ? SimFwAdvancedTsoRequest(data, context, kTrailerMask) : ExtendedRequest(data, context);
    return SimFwSegmentFrame(fw->device, frame, request);
}
