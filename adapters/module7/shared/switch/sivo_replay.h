// Switch rule replay: after a reset the firmware has forgotten every rule
// while the recipes still hold their bookkeeping; the rules are programmed
// again from it.
#pragma once

#include "sivo_port.h"
#include "sivo_status.h"
#include "sivo_switch.h"
#include "sivo_type.h"

// Adds again the parked rules (replay_rules) that forward to one VSI.
[[nodiscard]] sivo_status sivo_replay_vsi_rules(sivo_hw *hw, sivo_port_info *pi, uint16_t vsi_handle);
// Adds again every rule of the first switch record.
[[nodiscard]] sivo_status sivo_replay_all_rules(sivo_hw *hw);
// Frees the parked rules of every switch record in use.
void sivo_free_all_replay_rules(sivo_hw *hw);
