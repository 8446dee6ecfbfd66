// Shared-code services of hardware initialization that the control queues
// and the module's bring-up call before their own code is in the tree; their
// bodies are in sivo_standins.cpp.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

[[nodiscard]] sivo_status sivo_init_hw(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_set_mac_type(sivo_hw *hw);
bool sivo_is_sideband_supported(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_aq_get_fw_ver(sivo_hw *hw, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_pf_context(sivo_hw *hw, uint8_t pf_ctx, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_queue_shutdown(sivo_hw *hw, sivo_ctrlq *cq, bool unloading);
// Release of the flexible-pipeline tables, the scheduler trees and the
// switch filter management.
void sivo_free_flex_tables(sivo_hw *hw);
void sivo_sched_cleanup_all(sivo_hw *hw);
void sivo_cleanup_filter_mgmt(sivo_hw *hw);
