// The bits the simulated 10-gigabit MAC keeps of a write to a register
// with read-only or reserved bits: the ring base addresses' alignment bits,
// the receive packet buffer sizes' low bits and the few first-generation
// registers with holes. A read gives what was kept; the other registers
// keep every bit.
#include <iterator>

#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "tesk_mac_type.h"

namespace {

constexpr uint32_t kRingBaseBits = 0xFFFFFF80u;  // 128-byte aligned
constexpr uint32_t kPacketBufferSizeBits = 0xFFC00u;
constexpr uint32_t kRingQueues = 128;
constexpr uint32_t kLowRxRings = 64;

struct KeptBits {
    uint32_t Offset;
    uint32_t Bits;
};
// clang-format off
constexpr KeptBits kFirstGeneration[] = {
    {0x200, 0xCFCFCFEFu},
    {0x5008, 0x34FFFu},
    {0x11010, 0xF800000Fu},
};
constexpr KeptBits kLaterGenerations[] = {
    {0x11010, 0xF80000FFu},
};
// clang-format on

bool RingBase(uint32_t offset)
{
    for (uint32_t base : {SIM_FW10_TX_RING_BASE, SIM_FW10_RX_RING_BASE, SIM_FW10_RX_RING_HIGH_BASE}) {
        const uint32_t rings = base == SIM_FW10_TX_RING_BASE ? kRingQueues : kLowRxRings;
        if (offset >= base && offset < base + rings * SIM_FW10_RING_STRIDE &&
            (offset - base) % SIM_FW10_RING_STRIDE == SIM_FW10_RING_BASE_LOW) {
            return true;
        }
    }
    return false;
}

bool PacketBufferSize(uint32_t offset)
{
    return (offset >= 0x3C00 && offset <= 0x3C1C) || (offset >= 0xCC00 && offset <= 0xCC1C);
}

}  // namespace

bool SimFw10KeptBits(const SimFw10 *fw, uint32_t offset, uint32_t *bits)
{
    if (RingBase(offset)) {
        *bits = kRingBaseBits;
        return true;
    }
    if (PacketBufferSize(offset) && offset % 4 == 0) {
        *bits = kPacketBufferSizeBits;
        return true;
    }
    const bool first = fw->facts->macType == tesk_mac_J21;
    const KeptBits *rows = first ? kFirstGeneration : kLaterGenerations;
    const size_t count = first ? std::size(kFirstGeneration) : std::size(kLaterGenerations);
    for (size_t i = 0; i < count; i++) {
        if (rows[i].Offset == offset) {
            *bits = rows[i].Bits;
            return true;
        }
    }
    return false;
}
