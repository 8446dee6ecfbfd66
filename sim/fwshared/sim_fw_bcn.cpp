// The congestion-management tag insertion (sim_fw_bcn.h).
#include "sim_fw_bcn.h"

#include "sim_fw_common.h"

namespace {
constexpr size_t kTagOffset = 16;
constexpr size_t kTagBytes = 4;
} // namespace

void SimFwInsertCongestionTag(SimDevice *device, uint16_t ethertype, uint32_t queue, std::vector<uint8_t> *frame)
{
    if (frame->size() < kTagOffset) {
        return;
    }
    const uint8_t low = static_cast<uint8_t>(queue);
    // Queue 5 gives 0xFA, and so does queue 261, as just the low byte counts. The cast drops the
    // upper bits that ~ sets after promotion to int.
    const uint8_t queueByte = SimFwFaultSet(device, "bcn_tag_wrong") ? low : static_cast<uint8_t>(~low);
    const uint8_t tag[kTagBytes] = {static_cast<uint8_t>(ethertype >> 8), static_cast<uint8_t>(ethertype), 0x00,
                                    queueByte};
    // The size test above keeps this position within the frame; a frame of exactly 16 bytes gets
    // the tag appended.
    frame->insert(frame->begin() + kTagOffset, tag, tag + kTagBytes);
}
