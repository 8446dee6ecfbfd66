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

// Advanced switch rules (no advanced rule is ever added without them).
void sivo_free_adv_rule_entries(sivo_hw *, sivo_list_head *) {}

// VLAN mode after a package download: a package without double VLAN mode
// needs nothing set, and the port stays in single VLAN mode.
sivo_status sivo_set_vlan_mode(sivo_hw *) { return SIVO_SUCCESS; }
void sivo_read_vlan_mode(sivo_hw *hw) { hw->double_vlan_mode = 0; }

// Pipeline block tables from a loaded package: the shadow stays as it was
// allocated (zero), as without a package.
void sivo_fill_pipe_tables(sivo_hw *) {}
