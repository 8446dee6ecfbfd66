// Transmit segmentation of the 10-gigabit MAC (sim_fw10_offload.h): an
// advanced data descriptor with TSE under a context descriptor is cut by
// the shared segmentation with the request the shared advanced decoding
// reads (sim_fw_tso.h); under an IPsec ESP request the ESP trailer of
// context w2 bits 8-0 ends every segment.
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw_tso.h"

namespace {
constexpr uint32_t kTrailerMask = 0x1FFu;
} // namespace

bool SimFw10Segmenting(const uint32_t *data, const uint32_t *context) { return SimFwAdvancedSegmenting(data, context); }

std::vector<std::vector<uint8_t>> SimFw10SegmentFrame(SimFw10 *fw, const uint32_t *data, const uint32_t *context,
                                                      const std::vector<uint8_t> &frame)
{
    return SimFwSegmentFrame(fw->device, frame, SimFwAdvancedTsoRequest(data, context, kTrailerMask));
}
