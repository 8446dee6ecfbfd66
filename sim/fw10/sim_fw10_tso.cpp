// Transmit segmentation of the 10-gigabit MAC (sim_fw10_offload.h): an
// advanced data descriptor with TSE under a context descriptor is cut by
// the shared segmentation with the request the shared advanced decoding
// reads (sim_fw_tso.h); under an IPsec ESP request the ESP trailer of
// context w2 bits 8-0 ends every segment. The MAC takes the TCP payload to
// cut from the data descriptor's payload length (w3 bits 31-14), not from
// the buffers: a shorter length leaves the bytes behind it unsent, a longer
// one than the buffers hold refuses the frame (nothing leaves).
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw_tso.h"

namespace {
constexpr uint32_t kTrailerMask = 0x1FFu;
constexpr uint32_t kPayloadShift = 14;  // data w3 bits 31-14
} // namespace

bool SimFw10Segmenting(const uint32_t *data, const uint32_t *context) { return SimFwAdvancedSegmenting(data, context); }

std::vector<std::vector<uint8_t>> SimFw10SegmentFrame(SimFw10 *fw, const uint32_t *data, const uint32_t *context,
                                                      const std::vector<uint8_t> &frame)
{
    const SimFwTsoRequest request = SimFwAdvancedTsoRequest(data, context, kTrailerMask);
    const size_t headers = request.macLength + request.ipLength + request.l4Length;
    if (headers + request.trailer > frame.size()) {
        return SimFwSegmentFrame(fw->device, frame, request); // not a frame to cut: it leaves as handed over
    }
    const size_t held = frame.size() - headers - request.trailer;
    const size_t payload = data[3] >> kPayloadShift;
    if (payload > held) {
        return {};
    }
    std::vector<uint8_t> taken(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(headers + payload));
    taken.insert(taken.end(), frame.end() - static_cast<std::ptrdiff_t>(request.trailer), frame.end());
    return SimFwSegmentFrame(fw->device, taken, request);
}
