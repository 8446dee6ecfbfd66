// The simulated credit-based shaper (sim_fw1_qav.h): per advance, each
// queue's frames are looked at from its head only as far as the interval
// lets it send, then the queue model sends exactly those.
#include "sim_fw1_qav.h"

#include <vector>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_dma_ring.h"
#include "sim_fw1_i.h"
#include "sim_fw1_queues.h"
#include "sim_fw1_timesync.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kShapedQueues = 4;          // the queues with a counter and a place in the scheduler
constexpr uint32_t kCreditQueues = 2;          // queues 0 and 1 earn credit
constexpr uint32_t kIdleSlope = 0x3004u;
constexpr uint32_t kShaperStride = 0x40u;
constexpr uint32_t kSrMode = 0x80000000u;
constexpr uint32_t kSlopeMask = 0xFFFFu;
constexpr double kFullSlope = 0xEE6A;
constexpr uint32_t kCounterStride = 0x100u;
constexpr uint32_t kHeadOffset = 0x10u;         // a transmit block's head register
constexpr uint32_t kControlWord = 2;
constexpr uint32_t kLengthMask = 0xFFFFu;
constexpr uint32_t kEndOfPacket = 0x01000000u;
constexpr uint32_t kClassMask = 0x20D00000u;
constexpr uint32_t kContextClass = 0x20000000u;
constexpr uint32_t kLaunchTime = 0x00200000u;
constexpr uint32_t kNanosecondLaunch = 0x3FFFFFFFu;  // Q71: bits 29:0 in nanoseconds
constexpr uint32_t kUnitLaunch = 0x01FFFFFFu;        // Q70: bits 24:0 in 32-ns units
constexpr uint64_t kLaunchUnitNs = 32;
constexpr uint64_t kSecondNs = 1000000000ull;
constexpr double kSmallestFrameBits = 64 * 8;
// A line that found nothing to send banks no more than one large frame.
constexpr double kLineBank = 9728 * 8;

struct Frame {
    bool present = false;
    uint32_t end = 0;      // descriptor index after its end of packet
    double bits = 0;
    bool launch = false;
    uint64_t launchNs = 0; // within the second
};
} // namespace

struct SimFw1Qav {
    double bitsPerNs = 1.0;             // the port's line rate
    bool unitLaunch = true;             // launch times in 32-ns units
    uint64_t lastNs = 0;
    double line = 0;                    // line bits not yet spent
    double credit[kShapedQueues] = {};  // bits each credit queue may still send
    uint32_t sent[kShapedQueues] = {};
    // The fault switches, taken when the QAV control is written.
    bool noShaping = false;
    bool noPriority = false;
};

namespace {
uint32_t Stored(SimFw1 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

struct Queue {
    SimDmaRing ring;
    uint32_t position = 0;  // the next descriptor not yet planned
    uint32_t frames = 0;    // frames planned
    Frame next;
};

// The frame from the position on, if the host handed all of it over.
Frame Peek(const SimFw1Qav &qav, const SimDmaRing &ring, uint32_t position)
{
    Frame frame;
    const uint32_t count = ring.bytes / SIM_DMA_DESCRIPTOR_BYTES;
    if (count == 0 || ring.tail >= count) {
        return frame;
    }
    for (uint32_t index = position; index != ring.tail; index = (index + 1) % count) {
        SimDmaDescriptor d = {};
        if (!SimDmaReadDescriptor(ring, index, &d)) {
            return Frame();
        }
        const uint32_t control = d.w[kControlWord];
        if ((control & kClassMask) == kContextClass) {
            if ((control & kLaunchTime) != 0) {
                frame.launch = true;
                frame.launchNs = qav.unitLaunch ? (d.w[0] & kUnitLaunch) * kLaunchUnitNs : d.w[0] & kNanosecondLaunch;
                frame.launchNs %= kSecondNs;
            }
            continue;
        }
        frame.bits += (control & kLengthMask) * 8.0;
        if ((control & kEndOfPacket) != 0) {
            frame.present = true;
            frame.end = (index + 1) % count;
            frame.bits = frame.bits < kSmallestFrameBits ? kSmallestFrameBits : frame.bits;
            return frame;
        }
    }
    return Frame();
}

// A launch time is due once the second's time is past it (within half a second).
bool Due(const Frame &frame, uint64_t nowNs)
{
    if (!frame.launch) {
        return true;
    }
    const uint64_t now = nowNs % kSecondNs;
    return (now + kSecondNs - frame.launchNs) % kSecondNs < kSecondNs / 2;
}
} // namespace

SimFw1Qav *SimFw1QavCreate(uint32_t macType)
{
    if (macType != fumo_Q70 && macType != fumo_Q70_flashless && macType != fumo_Q71) {
        return nullptr;
    }
    auto *qav = new SimFw1Qav();
    qav->bitsPerNs = macType == fumo_Q71 ? 2.5 : 1.0;
    qav->unitLaunch = macType != fumo_Q71;
    qav->lastNs = SimClockNow();
    return qav;
}

void SimFw1QavRelease(SimFw1Qav *qav) { delete qav; }

bool SimFw1QavShaping(SimFw1 *fw)
{
    return fw->qav != nullptr && (Stored(fw, SIM_FW1_QAV_CONTROL) & SIM_FW1_QAV_MODE) != 0;
}

void SimFw1QavAdvance(SimFw1 *fw)
{
    SimFw1Qav *qav = fw->qav;
    if (qav == nullptr) {
        return;
    }
    const uint64_t now = SimClockNow();
    if (now <= qav->lastNs) {
        return; // no time passed: nothing more was earned (the host's clock moves at its waits)
    }
    const double elapsed = static_cast<double>(now - qav->lastNs);
    qav->lastNs = now;
    if (!SimFw1QavShaping(fw) || (Stored(fw, SIM_FW1_TCTL) & SIM_FW1_TCTL_ENABLE) == 0) {
        qav->line = 0;
        return;
    }
    const uint32_t control = Stored(fw, SIM_FW1_QAV_CONTROL);
    const bool noShaping = qav->noShaping;
    const bool roundRobin = qav->noPriority;
    const bool srLaunch = (control & SIM_FW1_QAV_SR_LAUNCH) != 0 && !noShaping;
    const bool fetchTimer = (control & SIM_FW1_QAV_FETCH_TIMER) != 0 && !noShaping;
    const uint64_t systemNs = fetchTimer ? SimFw1SystemTime(fw->device) : 0;
    qav->line += elapsed * qav->bitsPerNs;

    Queue queues[kShapedQueues];
    bool credited[kShapedQueues] = {};
    for (uint32_t q = 0; q < kShapedQueues; q++) {
        const uint32_t block = SimFw1TxRing(q);
        if (Stored(fw, block + SIM_DMA_RING_LENGTH) == 0 || (Stored(fw, block + SIM_DMA_RING_CONTROL) & SIM_FW1_QUEUE_ENABLE) == 0) {
            continue;
        }
        queues[q].ring = SimDmaRingAt(fw->device, block, true);
        queues[q].position = queues[q].ring.head;
        queues[q].next = Peek(*qav, queues[q].ring, queues[q].position);
        const uint32_t slope = Stored(fw, kIdleSlope + kShaperStride * q);
        credited[q] = srLaunch && q < kCreditQueues && (slope & kSrMode) != 0;
        if (credited[q]) {
            qav->credit[q] += elapsed * qav->bitsPerNs * (slope & kSlopeMask) / kFullSlope;
        }
    }
    // May queue q send its next frame now?
    auto ready = [&](uint32_t q) {
        const Frame &f = queues[q].next;
        return f.present && f.bits <= qav->line && (!fetchTimer || Due(f, systemNs)) &&
               (!credited[q] || f.bits <= qav->credit[q]);
    };
    auto take = [&](uint32_t q) {
        Queue &queue = queues[q];
        qav->line -= queue.next.bits;
        if (credited[q]) {
            qav->credit[q] -= queue.next.bits;
        }
        queue.position = queue.next.end;
        queue.frames++;
        queue.next = Peek(*qav, queue.ring, queue.position);
    };
    // The order the line serves: credit queues first under the SR policy,
    // then by queue number; in turn under the priority fault.
    uint32_t order[kShapedQueues];
    uint32_t n = 0;
    for (uint32_t q = 0; q < kShapedQueues; q++) {
        if (credited[q]) {
            order[n++] = q;
        }
    }
    for (uint32_t q = 0; q < kShapedQueues; q++) {
        if (!credited[q]) {
            order[n++] = q;
        }
    }
    bool progress = true;
    while (progress) {
        progress = false;
        for (uint32_t i = 0; i < kShapedQueues; i++) {
            const uint32_t q = order[i];
            if (ready(q)) {
                take(q);
                progress = true;
                if (!roundRobin) {
                    break; // the highest queue that can send goes again
                }
            }
        }
    }
    bool waiting = false;
    for (uint32_t q = 0; q < kShapedQueues; q++) {
        waiting = waiting || queues[q].next.present;
        if (credited[q] && !queues[q].next.present && qav->credit[q] > 0) {
            qav->credit[q] = 0; // an empty queue banks no credit
        }
        if (queues[q].frames != 0) {
            SimFw1TransmitUpTo(fw, q, queues[q].position);
        }
    }
    if (!waiting && qav->line > kLineBank) {
        qav->line = kLineBank;
    }
}

void SimFw1QavCount(SimFw1 *fw, uint32_t queue, uint32_t frames)
{
    if (fw->qav != nullptr && queue < kShapedQueues) {
        fw->qav->sent[queue] += frames;
    }
}

bool SimFw1QavRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    if (fw->qav == nullptr) {
        return false;
    }
    for (uint32_t q = 0; q < kShapedQueues; q++) {
        if (offset == SIM_FW1_QAV_PACKET_COUNT + kCounterStride * q) {
            SimFw1QavAdvance(fw);
            *value = fw->qav->sent[q];
            fw->qav->sent[q] = 0;
            return true;
        }
        if (offset == SimFw1TxRing(q) + kHeadOffset) {
            SimFw1QavAdvance(fw);
            return false;
        }
    }
    return false;
}

bool SimFw1QavWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    if (fw->qav == nullptr || (offset != SIM_FW1_TCTL && offset != SIM_FW1_QAV_CONTROL)) {
        return false;
    }
    SimFw1QavAdvance(fw);
    if (offset == SIM_FW1_QAV_CONTROL) {
        fw->qav->noShaping = SimFwFaultSet(fw->device, "qav_no_shaping");
        fw->qav->noPriority = SimFwFaultSet(fw->device, "qav_no_priority");
    }
    if (offset == SIM_FW1_TCTL && SimFw1QavShaping(fw) && (value & SIM_FW1_TCTL_ENABLE) == 0 &&
        (Stored(fw, SIM_FW1_TCTL) & SIM_FW1_TCTL_ENABLE) != 0) {
        // The transmitter stops: what the queues still hold is dropped.
        for (uint32_t q = 0; q < kShapedQueues; q++) {
            const uint32_t block = SimFw1TxRing(q);
            SimDmaRing ring = SimDmaRingAt(fw->device, block, true);
            const uint32_t count = ring.bytes / SIM_DMA_DESCRIPTOR_BYTES;
            if (count != 0 && ring.tail < count && ring.head != ring.tail) {
                ring.head = ring.tail;
                SimDmaStoreHead(fw->device, block, ring);
            }
        }
    }
    return false;
}
