// Receive coalescing of the simulated 10-gigabit MAC: a receive queue whose
// RSCCTL (+0x2C of its ring block) has bit 0 set, in the advanced one-buffer
// format, joins the TCP segments of one flow into the receive buffer of the
// flow's first descriptor while the host has not taken that descriptor back
// (the module's RSCCTL leaves the descriptor limit at one); bits 20-17 of
// the descriptor's first word count the segments joined. The flow
// matching and the joining are the shared ones (sim_fw_rsc.h).
#include "sim_fw10_queues.h"

#include <algorithm>
#include <cstring>

#include "sim_dma_ring.h"
#include "sim_fw10_i.h"
#include "sim_fw_rsc.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kCountShift = 17;
constexpr uint32_t kCountMask = 0xFu << kCountShift;
constexpr uint32_t kCountMax = 15;
constexpr uint32_t kLengthWord = 3;
constexpr uint32_t kLengthMask = 0xFFFFu;

uint64_t BufferOf(const SimDmaDescriptor &d) { return static_cast<uint64_t>(d.w[1]) << 32 | d.w[0]; }

bool StillWritten(const SimDmaRing &ring, const SimFwRscFlow &flow)
{
    SimDmaDescriptor d;
    return flow.ring == ring.base && SimDmaReadDescriptor(ring, flow.index, &d) &&
           std::equal(std::begin(d.w), std::end(d.w), std::begin(flow.written));
}

bool Rewrite(const SimDmaRing &ring, SimFwRscFlow *flow)
{
    uint8_t *buffer = SimMoxResolveMemory(flow->buffer, flow->frame.size());
    if (buffer == nullptr) {
        return false;
    }
    std::memcpy(buffer, flow->frame.data(), flow->frame.size());
    SimDmaDescriptor d;
    std::copy(std::begin(flow->written), std::end(flow->written), std::begin(d.w));
    d.w[kLengthWord] = (d.w[kLengthWord] & ~kLengthMask) | static_cast<uint32_t>(flow->frame.size());
    d.w[0] = (d.w[0] & ~kCountMask) | std::min(flow->segments, kCountMax) << kCountShift;
    if (!SimDmaWriteDescriptor(ring, flow->index, d)) {
        return false;
    }
    std::copy(std::begin(d.w), std::end(d.w), std::begin(flow->written));
    return true;
}
} // namespace

bool SimFw10RscReceive(SimFw10 *fw, uint32_t queue, SimDmaRing *ring, const SimDmaReceiveLayout &layout,
                       const std::vector<uint8_t> &frame, uint32_t bufferBytes, bool *taken)
{
    const uint32_t control = SimDeviceStoredRegister(fw->device, SimFw10RxRing(queue) + SIM_FW10_RSCCTL);
    SimFwTcpSegment segment;
    if ((control & SIM_FW10_RSCCTL_ENABLE) == 0 || !layout.clearAddress || SimFwRscOff(fw->device) ||
        !SimFwParseTcpSegment(frame, &segment)) {
        return false;
    }
    SimFwRscFlow *flow = SimFwRscFindFlow(&fw->rscFlows, segment, bufferBytes);
    if (flow != nullptr && StillWritten(*ring, *flow)) {
        SimFwRscJoin(fw->device, flow, frame, segment);
        *taken = Rewrite(*ring, flow);
        return true;
    }
    SimDmaDescriptor before;
    const uint32_t index = ring->head;
    if (ring->head == ring->tail || !SimDmaReadDescriptor(*ring, index, &before)) {
        *taken = false;
        return true;
    }
    *taken = SimDmaReceive(ring, layout, frame, bufferBytes);
    SimDmaDescriptor after;
    if (*taken && SimDmaReadDescriptor(*ring, index, &after)) {
        flow = SimFwRscOpen(&fw->rscFlows, frame, segment);
        flow->ring = ring->base;
        flow->index = index;
        flow->buffer = BufferOf(before);
        std::copy(std::begin(after.w), std::end(after.w), std::begin(flow->written));
    }
    return true;
}
