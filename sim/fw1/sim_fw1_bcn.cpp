// The congestion-management tag insertion (sim_fw1_bcn.h).
#include "sim_fw1_bcn.h"

#include "sim_fw1_i.h"
#include "sim_fw_bcn.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kBcnControl = 0x35A4u;
constexpr uint32_t kBcnTagOn = 0x3u;
constexpr uint32_t kExtendedDescriptor = 1u << 29;  // w2: DEXT
constexpr uint32_t kTagRequest = 1u << 7;           // w3
} // namespace

void SimFw1InsertCongestionTag(SimFw1 *fw, uint32_t queue, const SimDmaDescriptor &first,
                               std::vector<uint8_t> *frame)
{
    // Both control bits have to be set, so 1 or 2 in the low bits leaves the frame untouched. The
    // tag request in w3 counts only when w2 marks the descriptor as extended; otherwise bit 7 of
    // w3 is ignored.
    if ((SimDeviceStoredRegister(fw->device, kBcnControl) & kBcnTagOn) != kBcnTagOn ||
        (first.w[2] & kExtendedDescriptor) == 0 || (first.w[3] & kTagRequest) == 0) {
        return;
    }
    SimFwInsertCongestionTag(fw->device, SIM_FW_BCN_ETHERTYPE, queue, frame);
}
