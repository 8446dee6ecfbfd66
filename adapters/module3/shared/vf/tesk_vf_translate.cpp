// The translation of a VF register offset into the PF register that serves
// the same purpose for VF n, for the module's access to a VF through its PF.
#include "tesk_vf.h"

namespace {
// Registers with a per-VF copy: VF offset, PF offset of VF 0, stride.
struct TESK_VF_REGISTER_ROW {
    uint32_t VfRegister;
    uint32_t PfBase;
    uint32_t Stride;
};

constexpr TESK_VF_REGISTER_ROW kRows[] = {
    {0x0000, 0x0300, 4},   {0x0010, 0x42A4, 0},   {0x02FC, 0x4C00, 4},   {0x0100, 0x0B00, 4},
    {0x0104, 0x0C00, 4},   {0x0108, 0x0D00, 4},   {0x010C, 0x0E00, 4},   {0x0110, 0x0F00, 4},
    {0x0114, 0x4D00, 4},   {0x0140, 0x4E00, 4},   {0x0300, 0xEA00, 4},   {0x101C, 0x101C, 64},
    {0x1020, 0x1020, 64},  {0x1024, 0xD020, 64},  {0x1034, 0xD01C, 64},  {0x201C, 0x8300, 4},
    {0x2020, 0x8400, 8},   {0x2024, 0x8404, 8},
};

// Offsets within a queue's 64-byte block that are translated per queue.
constexpr uint32_t kRxQueueOffsets[] = {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x28};
constexpr uint32_t kTxQueueOffsets[] = {0x00, 0x04, 0x08, 0x0C, 0x10, 0x18, 0x28, 0x38, 0x3C};
constexpr uint32_t kQueuesPerVf = 4;
constexpr uint32_t kQueueBlock = 64;
constexpr uint32_t kVfRxQueues = 0x1000;
constexpr uint32_t kVfTxQueues = 0x2000;
constexpr uint32_t kPfRxQueuesLow = 0x1000;
constexpr uint32_t kPfRxQueuesHigh = 0xC000;
constexpr uint32_t kPfTxQueues = 0x6000;
constexpr uint32_t kPfLowRxQueueCount = 64;
// The VF's 16-word mailbox buffer and VF n's buffer in the PF: every word
// of it, so that a message longer than four words reaches the PF whole.
constexpr uint32_t kVfMailboxMemory = 0x0200;
constexpr uint32_t kVfMailboxBytes = 64;
constexpr uint32_t kPfMailboxMemory = 0x13000;

template <size_t N> bool Listed(const uint32_t (&offsets)[N], uint32_t offset)
{
    for (uint32_t listed : offsets) {
        if (listed == offset) {
            return true;
        }
    }
    return false;
}

// The queue q and the offset within its block when reg is one of VF
// queues 0-3 of the block at base.
template <size_t N> bool QueueRegister(uint32_t reg, uint32_t base, const uint32_t (&offsets)[N], uint32_t *q,
                                       uint32_t *within)
{
    if (reg < base || reg >= base + kQueuesPerVf * kQueueBlock) {
        return false;
    }
    *q = (reg - base) / kQueueBlock;
    *within = (reg - base) % kQueueBlock;
    return Listed(offsets, *within);
}
} // namespace

uint32_t tesk_translate_vf_register(uint32_t reg, uint32_t n)
{
    for (const TESK_VF_REGISTER_ROW &row : kRows) {
        if (row.VfRegister == reg) {
            return row.PfBase + row.Stride * n;
        }
    }
    if (reg >= kVfMailboxMemory && reg < kVfMailboxMemory + kVfMailboxBytes && reg % 4 == 0) {
        return kPfMailboxMemory + kVfMailboxBytes * n + (reg - kVfMailboxMemory);
    }
    uint32_t q = 0;
    uint32_t within = 0;
    if (QueueRegister(reg, kVfRxQueues, kRxQueueOffsets, &q, &within)) {
        const uint32_t p = kQueuesPerVf * n + q;
        return (p < kPfLowRxQueueCount ? kPfRxQueuesLow : kPfRxQueuesHigh) + kQueueBlock * p + within;
    }
    if (QueueRegister(reg, kVfTxQueues, kTxQueueOffsets, &q, &within)) {
        return kPfTxQueues + kQueueBlock * (kQueuesPerVf * n + q) + within;
    }
    return reg; // 0x0008, 0x0048, 0x3190 and any other offset
}
