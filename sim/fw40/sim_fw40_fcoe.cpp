// FCoE of a 40-gigabit PF. While the main VSI takes FCoE frames (bit 11
// of its queue control register, 0x205800 + 4 x SEID), the port offloads
// FCoE both ways. Every FCoE frame it sends leaves completed with the FC
// CRC of its FC header and payload and the end-of-frame trailer
// (sim_fw_fcoe.h; fcoe_crc_off and fcoe_crc_bad break that). A received
// FCoE frame is distributed by its exchange when, besides, the PF's filter
// control (0x1C0AC0) has its FCoE filtering bit (18) and the hash-type
// enables name the frame's FCoE class (0x245980 bit 4 for the frames of
// the exchange's originator, F_CTL bit 23 clear; bit 5 for the
// responder's): it lands on the queue OX_ID mod 8 of the main VSI's first
// eight, counted from its first queue (queue-mapping word 0, offset bits
// 8-0). The fault fcoe_queue_wrong puts it on the next of those eight
// queues instead.
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_fw_fcoe.h"

namespace {
constexpr uint32_t kFilterControl = 0x1C0AC0;
constexpr uint32_t kFcoeFiltering = 1u << 18;
constexpr uint32_t kHashEnableHigh = 0x245980;
constexpr uint32_t kOriginatorClass = 1u << 4;
constexpr uint32_t kResponderClass = 1u << 5;
constexpr uint32_t kVsiQueueControl = 0x205800;
constexpr uint32_t kVsiTakesFcoe = 1u << 11;
constexpr uint32_t kFcoeQueues = 8;
constexpr uint32_t kQueueMapWord = 32; // VSI context byte of queue-mapping word 0
constexpr uint32_t kQueueOffsetBits = 0x1FF;

uint32_t Stored(SimFw40 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

bool FcoeOn(SimFw40 *fw)
{
    return (Stored(fw, kVsiQueueControl + 4u * SimFw40MainVsiSeid(fw)) & kVsiTakesFcoe) != 0;
}
} // namespace

void SimFw40FcoeTransmit(SimFw40 *fw, std::vector<uint8_t> *frame)
{
    if (FcoeOn(fw)) {
        SimFwFcoeComplete(fw->device, frame);
    }
}

bool SimFw40FcoeSteer(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t *queue)
{
    const SimFwFcoeExchange exchange = SimFwFcoeExchangeOf(frame);
    if (!exchange.valid || !FcoeOn(fw) || (Stored(fw, kFilterControl) & kFcoeFiltering) == 0 ||
        (Stored(fw, kHashEnableHigh) & (exchange.responder ? kResponderClass : kOriginatorClass)) == 0) {
        return false;
    }
    uint32_t slot = exchange.originatorId % kFcoeQueues;
    if (SimFwFaultSet(fw->device, "fcoe_queue_wrong")) {
        slot = (slot + 1) % kFcoeQueues;
    }
    const uint32_t first =
        (fw->sw.vsiContext[kQueueMapWord] | fw->sw.vsiContext[kQueueMapWord + 1] << 8) & kQueueOffsetBits;
    *queue = first + slot;
    return true;
}
