// The PHY-type vocabulary of the 100-gigabit shared code.
#include "sivo_phy_types.h"

namespace {

// Speeds of the low PHY-type bits: each row covers bits First..Last.
struct SpeedRange {
    uint32_t First, Last;
    uint16_t Speed;
};
constexpr SpeedRange kLowRanges[] = {
    {0, 1, SIVO_AQ_LINK_SPEED_100MB},   {2, 6, SIVO_AQ_LINK_SPEED_1000MB}, {7, 9, SIVO_AQ_LINK_SPEED_2500MB},
    {10, 11, SIVO_AQ_LINK_SPEED_5GB},   {12, 18, SIVO_AQ_LINK_SPEED_10GB}, {19, 29, SIVO_AQ_LINK_SPEED_25GB},
    {30, 35, SIVO_AQ_LINK_SPEED_40GB},  {36, 50, SIVO_AQ_LINK_SPEED_50GB}, {51, 63, SIVO_AQ_LINK_SPEED_100GB},
};
constexpr SpeedRange kHighRanges[] = {
    {0, 4, SIVO_AQ_LINK_SPEED_100GB},
    {5, 14, SIVO_AQ_LINK_SPEED_200GB},
    {15, 15, SIVO_AQ_LINK_SPEED_UNKNOWN},
};
constexpr uint32_t kSpeedMbps[] = {10, 100, 1000, 2500, 5000, 10000, 20000, 25000, 40000, 50000, 100000, 200000};

uint16_t SpeedOfBit(const SpeedRange *Ranges, uint32_t Count, uint32_t Bit)
{
    for (uint32_t i = 0; i < Count; i++) {
        if (Bit >= Ranges[i].First && Bit <= Ranges[i].Last) {
            return Ranges[i].Speed;
        }
    }
    return SIVO_AQ_LINK_SPEED_UNKNOWN;
}

bool SingleBit(uint64_t Value) { return Value != 0 && (Value & (Value - 1)) == 0; }

uint32_t BitOf(uint64_t Value)
{
    uint32_t bit = 0;
    while ((Value >>= 1) != 0) {
        bit++;
    }
    return bit;
}

constexpr uint32_t kLowCount = sizeof(kLowRanges) / sizeof(kLowRanges[0]);
constexpr uint32_t kHighCount = sizeof(kHighRanges) / sizeof(kHighRanges[0]);

} // namespace

uint16_t sivo_phy_type_to_link_speed(uint64_t phy_type_low, uint64_t phy_type_high)
{
    if (SingleBit(phy_type_low) && phy_type_high == 0) {
        return SpeedOfBit(kLowRanges, kLowCount, BitOf(phy_type_low));
    }
    if (phy_type_low == 0 && SingleBit(phy_type_high)) {
        return SpeedOfBit(kHighRanges, kHighCount, BitOf(phy_type_high));
    }
    return SIVO_AQ_LINK_SPEED_UNKNOWN;
}

void sivo_phy_types_for_speeds(uint16_t speeds, uint64_t *phy_type_low, uint64_t *phy_type_high)
{
    for (uint32_t bit = 0; bit < 64; bit++) {
        if ((SpeedOfBit(kLowRanges, kLowCount, bit) & speeds) != 0) {
            *phy_type_low |= 1ull << bit;
        }
        if (bit < 16 && (SpeedOfBit(kHighRanges, kHighCount, bit) & speeds) != 0) {
            *phy_type_high |= 1ull << bit;
        }
    }
}

uint32_t sivo_link_speed_mbps(uint32_t index)
{
    return index < sizeof(kSpeedMbps) / sizeof(kSpeedMbps[0]) ? kSpeedMbps[index] : 0;
}
