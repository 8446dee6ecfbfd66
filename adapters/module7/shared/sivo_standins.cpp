// Stand-ins of the 100-gigabit shared code for services whose areas are not
// part of these programs yet: each answers "Not supported", or, for a
// release routine, finds nothing to free.
#include "sivo_common.h"
#include "sivo_port.h"
#include "sivo_sched.h"
#include "sivo_status.h"
#include "sivo_switch.h"
#include "sivo_type.h"
#include "sivo_vsi.h"
#include "sivo_link.h"
#include "sivo_i.h"

// MAC configuration command.
sivo_status sivo_aq_set_mac_cfg(sivo_hw *, uint16_t, bool, sivo_cmd_details *) { return SIVO_ERR_NOT_SUPPORTED; }

// Initial switch configuration.
sivo_status sivo_get_initial_sw_cfg(sivo_hw *) { return SIVO_ERR_NOT_SUPPORTED; }

// Transmit scheduler, multi-port extras and aggregators.
sivo_status sivo_sched_add_tc_nodes(sivo_port_info *) { return SIVO_ERR_NOT_SUPPORTED; }
sivo_status sivo_sched_cfg_root_cgd(sivo_port_info *) { return SIVO_ERR_NOT_SUPPORTED; }
void sivo_sched_clear_agg(sivo_hw *) {}

// Switch rules and their replay (no rule is ever added without them).
void sivo_free_rule_entries(sivo_hw *, sivo_list_head *) {}
void sivo_free_adv_rule_entries(sivo_hw *, sivo_list_head *) {}
void sivo_free_replay_rules(sivo_hw *, sivo_switch_info *) {}

// ---- Module services of other areas -------------------------------------------------------
// Stand-ins of the 100-gigabit module's own services whose areas are not in
// the tree yet. Where bring-up cannot go on without an answer, each answers
// as a device without the feature would; otherwise "not supported".

// Transmit/receive bring-up.
KEP_STATUS _KepSivoInitializeAdapterTxRx(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }

// Diagnostic transmit and receive: the transmit/receive part of start and stop.
KEP_STATUS _KepSivoStartAdapterTxRx(KEP_ADAPTER_HANDLE) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }
KEP_STATUS _KepSivoStopAdapterTxRx(KEP_ADAPTER_HANDLE) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }
