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

// Link, PHY and port commands.
sivo_status sivo_aq_get_phy_caps(sivo_port_info *, bool, uint8_t, void *, sivo_cmd_details *)
{
    return SIVO_ERR_NOT_SUPPORTED;
}
// The link information ends the bring-up when it fails, so until the link
// commands are in the tree it answers success and leaves the port's link
// state as it was (no link).
sivo_status sivo_aq_get_link_info(sivo_port_info *, bool, sivo_link_status *, sivo_cmd_details *)
{
    return SIVO_SUCCESS;
}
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

// Flash status at bring-up: read as a flash that is present and not blank.
KEP_STATUS _KepSivoReadDebugFlashInfo(KEP_ADAPTER_STRUCTURE *) { return KEP_SUCCESS; }

// Flash physical address: protected flash mode, nothing exposed.
KEP_STATUS _KepSivoStoreFlashAddress(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }

// Flash window mapping and identification.
KEP_STATUS _KepSivoMapAndIdFlash(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }

// Required reset level after an NVM write or write-activate.
KEP_STATUS _KepSivoCheckResetLevel(KEP_ADAPTER_STRUCTURE *, const KEP_ADMINQ_DESCRIPTOR *)
{
    return KEP_STATUS_FEATURE_NOT_SUPPORTED;
}

// Firmware API version check: no version is refused.
KEP_STATUS _KepSivoCheckFwApiSupport(KEP_ADAPTER_STRUCTURE *) { return KEP_SUCCESS; }

// Internal flags (old-firmware flag): left clear.
void _KepSivoSetInternalFlags(KEP_ADAPTER_STRUCTURE *) {}

// PHY ID NVM: not present.
bool _KepSivoIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE) { return false; }

// PHY discovery in the link topology: nothing found.
KEP_STATUS _KepSivoDiscoverPhyHandle(KEP_ADAPTER_STRUCTURE *, uint8_t, uint8_t, bool)
{
    return KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
}

// Transmit/receive bring-up.
KEP_STATUS _KepSivoInitializeAdapterTxRx(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }
