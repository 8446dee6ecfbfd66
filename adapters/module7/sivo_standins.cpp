// Stand-ins of the 100-gigabit shared code and module for services whose
// areas are not part of these programs yet: each answers "Not supported"
// (-4), the negative answer of a query, or, for a release routine, finds
// nothing to free.
#include "sivo_common.h"
#include "sivo_port.h"
#include "sivo_sched.h"
#include "sivo_status.h"
#include "sivo_switch.h"
#include "sivo_type.h"
#include "sivo_vsi.h"
#include "sivo_link.h"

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

// ---- Module services ----------------------------------------------------------

#include "sivo_i.h"

namespace {
constexpr KEP_STATUS kNotSupported = static_cast<KEP_STATUS>(SIVO_ERR_NOT_SUPPORTED);
} // namespace

// Tools-queue ownership.
KEP_STATUS _KepSivoAcquireToolsAq(KEP_ADAPTER_HANDLE) { return kNotSupported; }
KEP_STATUS _KepSivoReleaseToolsAq(KEP_ADAPTER_HANDLE) { return kNotSupported; }

// Firmware recovery-mode test.
bool _KepSivoIsFwRecoveryMode(KEP_ADAPTER_HANDLE) { return false; }

// Link helpers: link status, register link speed, media type, lenient mode, PHY types, loopback.
uint32_t _KepSivoGetLinkStatus(KEP_ADAPTER_HANDLE) { return 0; }
uint32_t _KepSivoGetLinkSpeedFromRegister(KEP_ADAPTER_HANDLE, void *) { return kNotSupported; }
uint32_t _KepSivoGetMediaType(KEP_ADAPTER_HANDLE) { return 0xFFFF; }
KEP_STATUS _KepSivoGetLenientMode(KEP_ADAPTER_HANDLE, bool *) { return kNotSupported; }
void _KepSivoSpeedsToPhyTypes(KEP_ADAPTER_HANDLE, uint64_t *PhyTypes, uint32_t)
{
    PhyTypes[0] = 0;
    PhyTypes[1] = 0;
}
KEP_STATUS _KepSivoConfigureLenientAndStrictPhyTypes(KEP_ADAPTER_HANDLE, void *, uint64_t *, const uint64_t *)
{
    return kNotSupported;
}
KEP_STATUS _KepSivoConfigureLenientPhyTypes(KEP_ADAPTER_HANDLE, void *, uint64_t *, const uint64_t *)
{
    return kNotSupported;
}
bool _KepSivoSetLoopbackMode(KEP_ADAPTER_HANDLE, uint32_t) { return false; }

// Register-level flash reads and the valid shadow-RAM bank.
KEP_STATUS _KepSivoGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE, uint32_t *) { return kNotSupported; }
KEP_STATUS _KepSivoReadFlash16(KEP_ADAPTER_HANDLE, uint32_t, uint16_t *) { return kNotSupported; }

// NVM module engine: flash buffer and module reads, the reset level of a completion.
KEP_STATUS _KepSivoReadFlashBuffer(KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t) { return kNotSupported; }
KEP_STATUS _KepSivoReadFlashModule(KEP_ADAPTER_HANDLE, uint32_t, uint32_t, void *, uint32_t) { return kNotSupported; }
KEP_STATUS _KepSivoCheckResetLevel(KEP_ADAPTER_HANDLE, const KEP_ADMINQ_DESCRIPTOR *) { return kNotSupported; }

// Flash module layout in the device and in images.
KEP_STATUS _KepSivoGetFlashModuleSize(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *) { return kNotSupported; }
KEP_STATUS _KepSivoGetModuleFromComboImage(KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t, void **, uint32_t *)
{
    return kNotSupported;
}
