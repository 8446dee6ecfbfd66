// Helpers shared by the admin queue's own sources.
#pragma once

#include "dorv_type.h"

// Arms receive slot `index` with its buffer again.
void dorv_aq_rearm_receive_slot(struct dorv_hw *hw, uint16_t index);
