// Transmit segmentation of the 10-gigabit MAC (sim_fw10_offload.h): an
// advanced data descriptor with TSE (w2 bit 31) under a context descriptor
// is cut by the shared segmentation (sim_fw_tso.h) with the context's
// header lengths (w0 bits 8-0 IP with its security header, bits 15-9 MAC;
// w3 bits 15-8 TCP) and MSS (w3 bits 31-16); under an IPsec ESP request
// the ESP trailer of context w2 bits 8-0 ends every segment.
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw_ipsec.h"
#include "sim_fw_offload.h"
#include "sim_fw_tso.h"

namespace {
constexpr uint32_t kSegmentationEnable = 1u << 31;  // data w2 TSE
constexpr uint32_t kIpLengthMask = 0x1FFu, kMacLengthShift = 9, kMacLengthMask = 0x7Fu;
constexpr uint32_t kL4LengthShift = 8, kL4LengthMask = 0xFFu, kMssShift = 16;
constexpr uint32_t kContextEsp = 1u << 13, kTrailerMask = 0x1FFu;
} // namespace

bool SimFw10Segmenting(const uint32_t *data, const uint32_t *context)
{
    return data != nullptr && context != nullptr && (data[2] & kSegmentationEnable) != 0;
}

std::vector<std::vector<uint8_t>> SimFw10SegmentFrame(SimFw10 *fw, const uint32_t *data, const uint32_t *context,
                                                      const std::vector<uint8_t> &frame)
{
    const SimFwTxOffload offload = SimFwDataDescriptorOffload(data);
    SimFwTsoRequest request;
    request.ipLength = context[0] & kIpLengthMask;
    request.macLength = context[0] >> kMacLengthShift & kMacLengthMask;
    request.l4Length = context[3] >> kL4LengthShift & kL4LengthMask;
    request.mss = context[3] >> kMssShift;
    const bool esp = (data[3] & SIM_FW_IPSEC_TX_REQUEST) != 0 && (context[2] & kContextEsp) != 0;
    request.trailer = esp ? context[2] & kTrailerMask : 0;
    request.ipChecksum = offload.ipChecksum;
    request.l4Checksum = offload.l4Checksum;
    return SimFwSegmentFrame(fw->device, frame, request);
}
