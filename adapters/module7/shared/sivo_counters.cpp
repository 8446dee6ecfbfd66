// Register counters and small register states of the 100-gigabit shared code.
#include "sivo_counters.h"

#include "sivo_osdep.h"

namespace {

constexpr uint64_t kWrap40 = 1ull << 40;
constexpr uint64_t kWrap32 = 1ull << 32;
constexpr uint32_t kVsiCounterBase = 0x295804u;
constexpr uint32_t kFwStateRegister = 0xB6134u;

uint64_t Delta(uint64_t value, uint64_t wrap, bool prev_loaded, uint64_t *prev, uint64_t *total)
{
    if (prev_loaded) {
        *total += value >= *prev ? value - *prev : value + wrap - *prev;
    }
    *prev = value;
    return value;
}

} // namespace

uint64_t sivo_counter_delta40(sivo_hw *hw, uint32_t reg, bool prev_loaded, uint64_t *prev, uint64_t *total)
{
    const uint64_t value = (static_cast<uint64_t>(sivo_rd32(hw, reg + 4)) << 32 | sivo_rd32(hw, reg)) & (kWrap40 - 1);
    return Delta(value, kWrap40, prev_loaded, prev, total);
}

uint64_t sivo_counter_delta32(sivo_hw *hw, uint32_t reg, bool prev_loaded, uint64_t *prev, uint64_t *total)
{
    return Delta(sivo_rd32(hw, reg), kWrap32, prev_loaded, prev, total);
}

void sivo_read_clear_vsi_counter(sivo_hw *hw, uint16_t vsi_num, bool read, uint64_t *low_total, uint64_t *high_total)
{
    const uint32_t reg = kVsiCounterBase + 4u * vsi_num;
    if (!read) {
        sivo_wr32(hw, reg, 0);
        return;
    }
    const uint32_t value = sivo_rd32(hw, reg);
    sivo_wr32(hw, reg, 0);
    *low_total += value & 0xFFFF;
    *high_total += value >> 16;
}

uint32_t sivo_get_reg_b6134_state(sivo_hw *hw)
{
    const uint32_t value = sivo_rd32(hw, kFwStateRegister);
    for (uint32_t bit = 0; bit < 3; bit++) {
        if ((value & (1u << bit)) != 0) {
            return bit + 1;
        }
    }
    return 0;
}

void sivo_set_switch_flag(sivo_hw *hw) { hw->umac_shared = 1; }
