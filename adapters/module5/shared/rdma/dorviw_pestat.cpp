// The engine's statistics block: its counter registers per function and the
// accumulation of the raw counters, which wrap.
#include "dorviw.h"
#include "dorviw_eq.h"

namespace {
constexpr uint32_t kPf32[DORVIW_PESTAT_32] = {0x10600, 0x10700, 0x12E00, 0x11200, 0x11300,
                                              0x12F00, 0x13600, 0x13200, 0x13300};
constexpr uint32_t kVf32[DORVIW_PESTAT_32] = {0x18600, 0x18700, 0x1AE00, 0x19200, 0x19300,
                                              0x1AF00, 0x1B600, 0x1B200, 0x1B300};
constexpr uint32_t kPf64Base = 0x10200;
constexpr uint32_t kVf64Base = 0x18200;
constexpr uint32_t kNoOffset = 0xFFFFFFFFu;
// The 16th counter has no register of its own.
constexpr uint32_t kDelta64[DORVIW_PESTAT_64] = {0x0,    0x200,  0x600,  0xA00,  0x1800, 0x1A00,    0x1C00,
                                                 0x2000, 0xC00,  0xE00,  0x1200, 0x1600, 0x2200,    0x2400,
                                                 0x2600, kNoOffset, 0x2E00, 0x3200, 0x3C00, 0x3E00, 0x3A00,
                                                 0x4200, 0x4400, 0x4000, 0x4600, 0x4800};

uint32_t Raw32(dorviw_pestat *stats, uint32_t index)
{
    return stats->hw != nullptr ? dorviw_rd32(stats->hw, stats->offsets32[index] & ~3u) : 0;
}

uint64_t Raw64(dorviw_pestat *stats, uint32_t index)
{
    if (stats->hw == nullptr || stats->offsets64[index] == 0) {
        return 0;
    }
    const uint32_t at = stats->offsets64[index] & ~7u;
    const uint64_t low = dorviw_rd32(stats->hw, at);
    const uint64_t high = dorviw_rd32(stats->hw, at + 4);
    return high << 32 | low;
}
} // namespace

dorviw_status dorviw_device_init_pestat(dorviw_pestat *stats)
{
    if (stats == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    stats->signature = DORVIW_SIG_DEVICE;
    stats->ops = {pestat_setup, pestat_read32, pestat_read64, pestat_gather, pestat_refresh};
    return DORVIW_SUCCESS;
}

void pestat_setup(dorviw_pestat *stats, uint8_t function, dorviw_hw *hw, bool pf)
{
    stats->hw = hw;
    for (uint32_t i = 0; i < DORVIW_PESTAT_32; ++i) {
        stats->offsets32[i] = (pf ? kPf32[i] : kVf32[i]) + 4u * function;
        stats->last32[i] = Raw32(stats, i);
    }
    for (uint32_t i = 0; i < DORVIW_PESTAT_64; ++i) {
        stats->offsets64[i] = kDelta64[i] == kNoOffset ? 0 : (pf ? kPf64Base : kVf64Base) + 8u * function + kDelta64[i];
        stats->last64[i] = Raw64(stats, i);
    }
}

uint32_t pestat_read32(dorviw_pestat *stats, uint32_t index, uint32_t *value)
{
    if (stats == nullptr || index >= DORVIW_PESTAT_32) {
        return 0;
    }
    const uint32_t now = Raw32(stats, index);
    stats->accumulated32[index] += now < stats->last32[index] ? now : now - stats->last32[index];
    stats->last32[index] = now;
    if (value != nullptr) {
        *value = stats->accumulated32[index];
    }
    return stats->accumulated32[index];
}

uint32_t pestat_read64(dorviw_pestat *stats, uint32_t index, uint64_t *value)
{
    if (stats == nullptr || index >= DORVIW_PESTAT_64) {
        return 0;
    }
    const uint64_t now = Raw64(stats, index);
    stats->accumulated64[index] += now < stats->last64[index] ? now : now - stats->last64[index];
    stats->last64[index] = now;
    if (value != nullptr) {
        *value = stats->accumulated64[index];
    }
    return 0;
}

void pestat_gather(dorviw_pestat *stats, dorviw_pestat_record *out)
{
    if (stats == nullptr || out == nullptr) {
        return;
    }
    *out = {};
    for (uint32_t i = 0; i < DORVIW_PESTAT_32; ++i) {
        (void)pestat_read32(stats, i, &out->counters32[i]);
    }
    for (uint32_t i = 0; i < DORVIW_PESTAT_64; ++i) {
        (void)pestat_read64(stats, i, &out->counters64[i]);
    }
}

void pestat_refresh(dorviw_pestat *stats)
{
    dorviw_pestat_record discarded = {};
    pestat_gather(stats, &discarded);
}
