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
#include "sivo_flex_pipe.h"
#include "sivo_vlan.h"

// MAC configuration command.
sivo_status sivo_aq_set_mac_cfg(sivo_hw *, uint16_t, bool, sivo_cmd_details *) { return SIVO_ERR_NOT_SUPPORTED; }

// Initial switch configuration.
sivo_status sivo_get_initial_sw_cfg(sivo_hw *) { return SIVO_ERR_NOT_SUPPORTED; }

// Switch rules and their replay (no rule is ever added without them).
void sivo_free_rule_entries(sivo_hw *, sivo_list_head *) {}
void sivo_free_adv_rule_entries(sivo_hw *, sivo_list_head *) {}
void sivo_free_replay_rules(sivo_hw *, sivo_switch_info *) {}

// VLAN mode after a package download: a package without double VLAN mode
// needs nothing set, and the port stays in single VLAN mode.
sivo_status sivo_set_vlan_mode(sivo_hw *) { return SIVO_SUCCESS; }
void sivo_read_vlan_mode(sivo_hw *hw) { hw->double_vlan_mode = 0; }

// Pipeline block tables from a loaded package: the shadow stays as it was
// allocated (zero), as without a package.
void sivo_fill_pipe_tables(sivo_hw *) {}

// ---- Module services of other areas -------------------------------------------------------
// Stand-ins of the 100-gigabit module's own services whose areas are not in
// the tree yet. Where bring-up cannot go on without an answer, each answers
// as a device without the feature would; otherwise "not supported".

// Transmit/receive bring-up.
KEP_STATUS _KepSivoInitializeAdapterTxRx(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }

// Diagnostic transmit and receive: the transmit/receive part of start and stop.
KEP_STATUS _KepSivoStartAdapterTxRx(KEP_ADAPTER_HANDLE) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }
KEP_STATUS _KepSivoStopAdapterTxRx(KEP_ADAPTER_HANDLE) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }
