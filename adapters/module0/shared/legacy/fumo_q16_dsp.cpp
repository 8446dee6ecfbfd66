// The Q16 generation's DSP and feed-forward equalizer tuning after a link
// change, and the cable length from the four AGC channels.
#include "fumo_q16.h"
#include "fumo_q16_i.h"

#include "fumo_legacy_i.h"
#include "fumo_mac.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_legacy;
using namespace fumo_q16;

const uint32_t fumo_kyt_dsp_registers_Q16[FUMO_KYT_DSP_CHANNELS] = {0x1171, 0x1271, 0x1471, 0x1871};
const uint32_t fumo_kyt_agc_registers_Q16[FUMO_KYT_DSP_CHANNELS] = {0x1172, 0x1272, 0x1472, 0x1872};

// Metres by AGC index, sixteen indices a line.
const uint8_t fumo_kyt_cable_length_table_Q16[FUMO_KYT_CABLE_LENGTH_ENTRIES] = {
      5,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,
      5,  10,  10,  10,  10,  10,  10,  10,  20,  20,  20,  20,  20,  25,  25,  25,
     25,  25,  25,  25,  30,  30,  30,  30,  40,  40,  40,  40,  40,  40,  40,  40,
     40,  50,  50,  50,  50,  50,  50,  50,  60,  60,  60,  60,  60,  60,  60,  60,
     60,  70,  70,  70,  70,  70,  70,  80,  80,  80,  80,  80,  80,  90,  90,  90,
     90,  90,  90,  90,  90,  90, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
    100, 100, 100, 100, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110,
    110, 110, 110, 110, 110, 110, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120,
};

namespace {

constexpr uint32_t kAgcShift = 7;
constexpr uint16_t kAgcMin = 1;
constexpr uint16_t kAgcMax = 126;
constexpr uint32_t kAgcSumThreshold = 200;
constexpr uint16_t kLengthMargin = 10;
constexpr uint16_t kLongCable = 50;

constexpr uint16_t kDspModeMask = 0xC000;       // bits 15-14
constexpr uint16_t kDspModeRestore = 0x8000;    // bit 15
constexpr uint16_t kIdleErrorMask = 0x00FF;
constexpr uint32_t kIdlePollIntervalUs = 1000;
constexpr uint32_t kIdlePolls = 20;
constexpr uint32_t kIdlePollsAfterError = 100;
constexpr uint32_t kIdleErrorLimit = 5;

int32_t ChangeDspRegisters(fumo_hw *hw, uint16_t set)
{
    for (uint32_t reg : fumo_kyt_dsp_registers_Q16) {
        uint16_t value = 0;
        int32_t status = fumo_read_phy_reg(hw, reg, &value);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        status = fumo_write_phy_reg(hw, reg, static_cast<uint16_t>((value & ~kDspModeMask) | set));
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return FUMO_SUCCESS;
}

// Counts idle errors over up to 20 ms (100 ms once one was seen); more than
// five switch the equalizer to its tuned value.
int32_t TuneEqualizer(fumo_hw *hw)
{
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    uint16_t value = 0;
    int32_t status = fumo_read_phy_reg(hw, kPhyGigStatus, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    uint32_t sum = 0;
    uint32_t limit = kIdlePolls;
    for (uint32_t poll = 0; poll < limit; poll++) {
        KepDelayMicroseconds(kIdlePollIntervalUs);
        status = fumo_read_phy_reg(hw, kPhyGigStatus, &value);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        sum += value & kIdleErrorMask;
        if (sum != 0) {
            limit = kIdlePollsAfterError;
        }
        if (sum > kIdleErrorLimit) {
            spec.ffe_config = FUMO_Q16_FFE_ACTIVE;
            return fumo_write_phy_reg(hw, FUMO_KYT_REG_FFE, FUMO_KYT_FFE_TUNED);
        }
    }
    return FUMO_SUCCESS;
}

int32_t AfterLinkUp(fumo_hw *hw)
{
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    uint16_t speed = 0;
    uint16_t duplex = 0;
    int32_t status = fumo_get_speed_and_duplex(hw, &speed, &duplex);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error getting link speed and duplex\n",
                      "fumo_config_dsp_after_link_change_Q16");
        return status;
    }
    if (speed != FUMO_SPEED_1000) {
        return FUMO_SUCCESS;
    }
    status = fumo_get_cable_length(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const bool longCable = hw->phy.min_cable_length >= kLongCable;
    if (spec.dsp_config == FUMO_Q16_DSP_ENABLED && longCable) {
        status = ChangeDspRegisters(hw, 0);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        spec.dsp_config = FUMO_Q16_DSP_ACTIVATED;
    }
    if (spec.ffe_config != FUMO_Q16_FFE_ENABLED || longCable) {
        return FUMO_SUCCESS;
    }
    return TuneEqualizer(hw);
}

int32_t AfterLinkDown(fumo_hw *hw)
{
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    uint16_t saved = 0;
    if (spec.dsp_config == FUMO_Q16_DSP_ACTIVATED) {
        int32_t status = HoldPhy(hw, &saved);
        if (status == FUMO_SUCCESS) {
            status = ChangeDspRegisters(hw, kDspModeRestore);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
        ReleasePhy(hw, saved);
        spec.dsp_config = FUMO_Q16_DSP_ENABLED;
    }
    if (spec.ffe_config == FUMO_Q16_FFE_ACTIVE) {
        int32_t status = HoldPhy(hw, &saved);
        if (status == FUMO_SUCCESS) {
            status = fumo_write_phy_reg(hw, FUMO_KYT_REG_FFE, FUMO_KYT_FFE_DEFAULT);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
        ReleasePhy(hw, saved);
        spec.ffe_config = FUMO_Q16_FFE_ENABLED;
    }
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_config_dsp_after_link_change_Q16(fumo_hw *hw, bool link_up)
{
    Trace(__func__);
    return link_up ? AfterLinkUp(hw) : AfterLinkDown(hw);
}

int32_t fumo_get_cable_length_kyt_Q16(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t sum = 0;
    uint16_t smallest = kAgcMax;
    for (uint32_t reg : fumo_kyt_agc_registers_Q16) {
        uint16_t value = 0;
        const int32_t status = fumo_read_phy_reg(hw, reg, &value);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        const uint16_t agc = static_cast<uint16_t>(value >> kAgcShift);
        if (agc < kAgcMin || agc > kAgcMax) {
            return FUMO_ERR_PHY;
        }
        sum += agc;
        smallest = agc < smallest ? agc : smallest;
    }
    const uint32_t index = sum < kAgcSumThreshold ? (sum - smallest) / 3 : sum / FUMO_KYT_DSP_CHANNELS;
    // At most 4 x 126 / 4, or (199 - 1) / 3: always inside the table.
    const uint16_t length = fumo_kyt_cable_length_table_Q16[index];
    fumo_phy_part &phy = hw->phy;
    phy.min_cable_length = length > kLengthMargin ? static_cast<uint16_t>(length - kLengthMargin) : 0;
    phy.max_cable_length = static_cast<uint16_t>(length + kLengthMargin);
    phy.cable_length = static_cast<uint16_t>((phy.min_cable_length + phy.max_cable_length) / 2);
    return FUMO_SUCCESS;
}
