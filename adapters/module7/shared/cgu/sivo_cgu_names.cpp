// The names of the clock generation unit's pins and DPLL states on the
// 100-gigabit time-sync boards: the input pins, the output pins of each
// clock-chip part, and the states sivo_get_cgu_state gives.
#include "sivo_cgu.h"

namespace {

constexpr const char *kInvalid = "invalid";

constexpr const char *kInputPinNames[] = {"WEX-SDP22",   "WEX-SDP20",   "W29_0-RCLKA", "W29_0-RCLKB", "W29_1-RCLKA",
                                          "W29_1-RCLKB", "SMA1",        "SMA2/U.FL2",  "GNSS-1PPS",   "OCXO"};
constexpr uint32_t kInputPinCount = sizeof(kInputPinNames) / sizeof(kInputPinNames[0]);
static_assert(kInputPinCount == 10, "ten CGU input pins");

constexpr const char *kOutputPinsPartA[] = {"NONE",         "INT_PPS_OUT", "SYNCE0_DP",   "SYNCE0_DN", "NONE",
                                            "NONE",         "EXT_CLK_SYNC", "NONE",       "EXT_PPS_OUT", "OCXO"};
constexpr const char *kOutputPinsPartB[] = {"NONE", "NONE",         "SYNCE0_DP",   "SYNCE0_DN",
                                            "EXT_CLK_SYNC", "NONE", "EXT_PPS_OUT", "INT_PPS_OUT"};
constexpr uint32_t kOutputPinCountA = sizeof(kOutputPinsPartA) / sizeof(kOutputPinsPartA[0]);
constexpr uint32_t kOutputPinCountB = sizeof(kOutputPinsPartB) / sizeof(kOutputPinsPartB[0]);
static_assert(kOutputPinCountA == 10 && kOutputPinCountB == 8, "CGU output pins of the two parts");

constexpr const char *kDpllStateNames[] = {"invalid", "freerun", "locked", "locked_ho_acq", "holdover"};
constexpr uint32_t kDpllStateCount = sizeof(kDpllStateNames) / sizeof(kDpllStateNames[0]);
static_assert(kDpllStateCount == SIVO_CGU_STATE_HOLDOVER + 1, "a name for every DPLL state");

} // namespace

const char *sivo_get_cgu_input_pin_name(uint8_t pin)
{
    return pin < kInputPinCount ? kInputPinNames[pin] : kInvalid;
}

const char *sivo_get_cgu_output_pin_name(sivo_hw *hw, uint8_t pin)
{
    if (hw->cgu_part_number == SIVO_CGU_PART_A) {
        return pin < kOutputPinCountA ? kOutputPinsPartA[pin] : kInvalid;
    }
    if (hw->cgu_part_number == SIVO_CGU_PART_B) {
        return pin < kOutputPinCountB ? kOutputPinsPartB[pin] : kInvalid;
    }
    return kInvalid;
}

const char *sivo_dpll_state_name(uint8_t state)
{
    return state < kDpllStateCount ? kDpllStateNames[state] : "unknown";
}
