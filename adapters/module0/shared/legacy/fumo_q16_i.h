// What the Q16 generation's files share: the revision test, the KYT
// registers of the tuning and the script, and the LED control change.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

namespace fumo_q16 {

// MAC types 9 and 11, the first revisions.
inline bool FirstRevision(const fumo_hw *hw) { return hw->mac.type == fumo_Q16 || hw->mac.type == fumo_Q33; }

// KYT registers.
constexpr uint32_t kPhyControl = 0;
constexpr uint32_t kPhyLinkPartnerAbility = 5;
constexpr uint32_t kPhyAutonegExpansion = 6;
constexpr uint32_t kPhyGigStatus = 10;
constexpr uint32_t kPhyPortConfig = 16;
constexpr uint32_t kPhySpeedPowerDown = 20;
// Register 0 values around the DSP writes: isolated 1000 full, then restart.
constexpr uint16_t kPhyControlHold = 0x0140;
constexpr uint16_t kPhyControlRestart = 0x3300;
constexpr uint16_t kTxControlHold = 0x0003;

// Holds the transmitter and the PHY (0x2F5B, register 0) around a change of
// the DSP or script registers, then restarts both. The first read's status
// is the answer; the write statuses are not looked at.
int32_t HoldPhy(fumo_hw *hw, uint16_t *saved_tx_control);
void ReleasePhy(fumo_hw *hw, uint16_t saved_tx_control);
// The LED control (0xE00) with bits 11-8 cleared and
// 0x07000300 set.
void SetLedControl(fumo_hw *hw);

} // namespace fumo_q16
