// Bring-up and release of the 100-gigabit shared code on one PCI function:
// classification, reset, firmware channel, firmware logging, NVM facts,
// capabilities, port records, scheduler and link state, switch records, MAC
// addresses and pipeline tables, each undone in reverse on failure.
#include "sivo_caps.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_ddp.h"
#include "sivo_debug.h"
#include "sivo_flex_pipe.h"
#include "sivo_fwlog.h"
#include "sivo_link.h"
#include "sivo_nvm.h"
#include "sivo_osdep.h"
#include "sivo_port.h"
#include "sivo_sched_bw.h"
#include "sivo_switch.h"
#include "sivo_vsi.h"

namespace {
// Brings the adapter up in a fixed order and takes it down again. sivo_init_hw resets the
// function, opens the firmware channel, then builds port records, scheduler and link state, and
// finally filters, MAC addresses and pipeline tables, each stage using what the earlier ones
// stored in the hardware record. Helpers report through begun flags how far they came, and the
// flags choose how much sivo_init_hw_undo releases. Firmware logging is the one stage whose
// failure is only logged. The mode fields of the record (switch_mode, bmsm_mode, full_init,
// default_dev_id) decide which steps run.
constexpr uint32_t PF_FUNC_RID = 0x9E880;
constexpr uint32_t PF_FUNC_RID_FUNC_NUM_M = 0x7;
constexpr uint16_t SIVO_DEV_ID_DEFAULT_CSR = 0x1888;
constexpr uint16_t SIVO_DEV_ID_DEFAULT_DEADBEEF = 0x1590;
// The first five bytes of the address used for default device IDs; the sixth is supplied per port
// or function.
constexpr uint8_t kDeadBeefMac[SIVO_ETH_ALEN - 1] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00};
constexpr uint16_t kMacBufDefaultCsr = 16;
constexpr uint16_t kMacEntrySize = 8;
constexpr uint16_t kMacEntriesSwitch = 22;
constexpr uint16_t kMacEntriesSingle = 2;

// How far the bring-up got, for the exit path.
enum class Undo { ControlQueues, Ports, Scheduler, Everything };

// Writes the same address as current and permanent address, so the two agree. With last = 3 the
// port gets de:ad:be:ef:00:03.
void sivo_set_deadbeef_mac(sivo_port_info *pi, uint8_t last)
{
    for (uint32_t i = 0; i + 1 < SIVO_ETH_ALEN; i++) {
        pi->mac.lan_addr[i] = kDeadBeefMac[i];
        pi->mac.perm_addr[i] = kDeadBeefMac[i];
    }
    pi->mac.lan_addr[SIVO_ETH_ALEN - 1] = last;
    pi->mac.perm_addr[SIVO_ETH_ALEN - 1] = last;
}

// Both conditions are needed: tools queue mode on another platform still reads the PHY.
bool sivo_skip_phy_reads(const sivo_hw *hw) { return hw->tools_q_mode && hw->platform_type == SIVO_PLATFORM_HAPS; }

void sivo_free_port_records(sivo_hw *hw)
{
    // Clearing the pointer keeps the record from holding freed memory.
    sivo_free(hw, hw->port_info);
    hw->port_info = nullptr;
}

// Each stage includes the ones below it, released from the newest to the oldest: Scheduler frees
// scheduler, port records and queues, but leaves the filters alone.
void sivo_init_hw_undo(sivo_hw *hw, Undo undo)
{
    if (undo == Undo::Everything) {
        sivo_cleanup_filter_mgmt(hw);
    }
    if (undo == Undo::Everything || undo == Undo::Scheduler) {
        sivo_sched_cleanup_all(hw);
    }
    if (undo != Undo::ControlQueues) {
        sivo_free_port_records(hw);
    }
    // With the tools queue in CSR, sivo_init_all_ctrlq was never called, so there are no queues to
    // destroy.
    if (!hw->tools_q_in_csr) {
        sivo_destroy_all_ctrlq(hw);
    }
}

// Step 5 and 6: the firmware channel.
sivo_status sivo_open_fw_channel(sivo_hw *hw)
{
    // A default device ID without full initialisation first tries the register-based queue. The
    // flag is set before the version query that tests it and taken back if the query fails, so the
    // code then goes on to the ordinary queues.
    if (hw->device_id == SIVO_DEV_ID_DEFAULT_CSR && !hw->tools_q_in_csr && !hw->full_init) {
        sivo_debug_print(hw, SIVO_DBG_INIT, "Default Device ID detected, Tools AQ in CSR will be tried\n");
        hw->tools_q_in_csr = true;
        if (sivo_aq_get_fw_ver(hw, nullptr) != SIVO_SUCCESS) {
            hw->tools_q_in_csr = false;
            sivo_debug_print(hw, SIVO_DBG_INIT, "Tools Q in CSR has failed, changing access method to DMA\n");
        }
    }
    // Reached with the flag preset by the caller or after a successful try. Here a failure is
    // final and there is no change to the ordinary queues.
    if (hw->tools_q_in_csr) {
        const sivo_status status = sivo_aq_get_fw_ver(hw, nullptr);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "Tools Q in CSR has failed\n");
        }
        return status;
    }
    return sivo_init_all_ctrlq(hw);
}

// Step 7: firmware logging; its failures do not stop the bring-up.
void sivo_init_fwlog(sivo_hw *hw)
{
    // The support check has to come first, because the set and register calls refuse to work until
    // it has marked logging as supported.
    sivo_fwlog_check_support(hw);
    // Sends the configuration stored earlier by sivo_fwlog_init. If none was stored and the record
    // is zero, its resolution of 0 is refused and logging is left as it is.
    sivo_status status = sivo_fwlog_set(hw, &hw->fwlog_cfg);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_INIT, "Failed to enable FW logging, status %d.\n", status);
        return;
    }
    // Register-on-init is acted on only here and is not part of the set command. Without it the
    // function unregisters explicitly, which ends a registration the firmware may still hold.
    if (hw->fwlog_cfg.options & SIVO_FWLOG_OPTION_REGISTER_ON_INIT) {
        status = sivo_fwlog_register(hw);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "Failed to register for FW logging events, status %d.\n", status);
        }
    } else {
        status = sivo_fwlog_unregister(hw);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "Failed to unregister for FW logging events, status %d.\n", status);
        }
    }
}

// Step 10: the port records.
sivo_status sivo_alloc_port_records(sivo_hw *hw)
{
    uint32_t records = 1;
    // In switch mode the port facts come from the device capabilities, so sivo_get_caps must have
    // run, and zero ports is a configuration error. Otherwise a single record is enough.
    if (hw->switch_mode) {
        hw->num_lports = static_cast<uint8_t>(hw->dev_caps.num_lports);
        hw->ena_lports = hw->dev_caps.ena_lports;
        hw->lport_groups = hw->dev_caps.lport_groups;
        if (hw->num_lports == 0) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "did not get number of ports from firmware\n");
            return SIVO_ERR_CFG;
        }
        // The full array is allocated whatever the number of enabled ports, because records are
        // indexed by port number and the enabled mask can have gaps.
        records = SIVO_NUM_PORT_RECORDS;
    }
    // The internal port is added to the mask and to the count: 8 logical ports give num_ports = 9.
    hw->ena_lports |= 1u << SIVO_INTERNAL_PORT_INDEX;
    hw->num_ports = static_cast<uint8_t>(hw->num_lports + 1);
    hw->port_info = static_cast<sivo_port_info *>(sivo_calloc(hw, records, sizeof(sivo_port_info)));
    if (hw->port_info == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    // Port functions receive only the port record and reach the hardware through this pointer, so
    // it is set before the first of them is called.
    for (uint32_t i = 0; i < records; i++) {
        hw->port_info[i].hw = hw;
    }
    return SIVO_SUCCESS;
}

// PHY capabilities (a warning only) and link information of one port.
sivo_status sivo_read_port_link(sivo_hw *hw, sivo_port_info *pi, int port)
{
    uint8_t *pcaps = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_AQC_GET_PHY_CAPS_BUF_SIZE));
    if (pcaps == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    const sivo_status caps_status = sivo_aq_get_phy_caps(pi, false, SIVO_AQC_REPORT_TOPO_CAP_MEDIA, pcaps, nullptr);
    // The buffer is freed unread; only the status of the command matters here.
    sivo_free(hw, pcaps);
    if (caps_status != SIVO_SUCCESS) {
        // A negative port number means a single-port device, and the warning then leaves the
        // number out.
        if (port >= 0) {
            sivo_warn_print(hw, "Get PHY capabilities failed for port %d status = %d, continuing anyway\n", port,
                            caps_status);
        } else {
            sivo_warn_print(hw, "Get PHY capabilities failed status = %d, continuing anyway\n", caps_status);
        }
    }
    // Unlike the capabilities, the link information is required, and its status decides the
    // result.
    return sivo_aq_get_link_info(pi, hw->tools_q_in_csr, nullptr, nullptr);
}

// Step 12: every enabled port of a switch-mode device.
sivo_status sivo_init_switch_ports(sivo_hw *hw)
{
    // The first pass sets up the scheduler of each enabled port and then finds its link state.
    // Disabled ports keep their zeroed records.
    for (uint32_t i = 0; i <= SIVO_MAX_PORT_INDEX; i++) {
        if ((hw->ena_lports & (1u << i)) == 0) {
            continue;
        }
        sivo_port_info *pi = &hw->port_info[i];
        sivo_status status = sivo_sched_init_port(pi);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        const bool internal = (pi->port_flags & SIVO_PORT_FLAG_INTERNAL) != 0;
        // The link of the internal port is not read from a PHY but derived from the scheduler
        // clock: 367 MHz means 50 Gb/s and 446 MHz means 100 Gb/s. Another clock is only logged
        // and the loop goes on.
        if (hw->bmsm_mode && internal) {
            if (hw->psm_clock_hz == SIVO_PSM_CLK_367MHZ_IN_HZ || hw->psm_clock_hz == SIVO_PSM_CLK_446MHZ_IN_HZ) {
                pi->link_status.link_info |= SIVO_AQ_LINK_UP;
                pi->link_status.link_speed = hw->psm_clock_hz == SIVO_PSM_CLK_367MHZ_IN_HZ ? SIVO_AQ_LINK_SPEED_50GB
                                                                                           : SIVO_AQ_LINK_SPEED_100GB;
            } else {
                sivo_debug_print(hw, SIVO_DBG_INIT, "Internal port speed not supported\n");
                sivo_debug_print(hw, SIVO_DBG_INIT, "Internal port setup failed\n");
            }
        } else if (hw->bmsm_mode && hw->default_dev_id) {
            // With a default device ID the link is not read; the port only gets its VEB mode.
            hw->veb_mode[i] = true;
        } else if (!internal && !hw->default_dev_id) {
            if (!sivo_skip_phy_reads(hw)) {
                status = sivo_read_port_link(hw, pi, static_cast<int>(i));
                if (status != SIVO_SUCCESS) {
                    return status;
                }
            }
            if (hw->bmsm_mode) {
                hw->veb_mode[i] = true;
            }
        }
    }
    // A second pass, so that each enabled port has its scheduler set up before traffic class nodes
    // are added. Internal ports are left out, and the fixed registers are written once after the
    // loop.
    if (hw->bmsm_mode && hw->full_init) {
        for (uint32_t i = 0; i <= SIVO_MAX_PORT_INDEX; i++) {
            sivo_port_info *pi = &hw->port_info[i];
            if ((hw->ena_lports & (1u << i)) == 0 || (pi->port_flags & SIVO_PORT_FLAG_INTERNAL)) {
                continue;
            }
            sivo_status status = sivo_sched_add_tc_nodes(pi);
            if (status == SIVO_SUCCESS) {
                status = sivo_sched_cfg_root_cgd(pi);
            }
            if (status != SIVO_SUCCESS) {
                return status;
            }
        }
        sivo_sched_set_fixed_regs(hw);
    }
    return SIVO_SUCCESS;
}

// Steps 11 to 14: scheduler, link state and the switch entry layer.
sivo_status sivo_init_ports_state(sivo_hw *hw, bool *sched_begun)
{
    // These queries run only for full initialisation. The clock must be known before the ports are
    // set up, because the internal port's speed is derived from it.
    if (hw->full_init) {
        sivo_status status = sivo_get_initial_sw_cfg(hw);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        status = sivo_sched_query_res_alloc(hw);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "Failed to get scheduler allocated resources\n");
            return status;
        }
        sivo_sched_get_psm_clock(hw);
    }
    if (!hw->bmsm_mode) {
        hw->veb_mode[0] = true;
    }
    *sched_begun = true;
    // From this point the caller is told that the scheduler was begun, so that even a failure in
    // the first port leads to the scheduler clean-up.
    sivo_status status = SIVO_SUCCESS;
    if (hw->switch_mode) {
        status = sivo_init_switch_ports(hw);
    } else {
        status = sivo_sched_init_port(hw->port_info);
        // The link is read only once the scheduler is ready, and not at all for default device IDs
        // or when PHY reads are skipped.
        if (status == SIVO_SUCCESS && !hw->default_dev_id && !sivo_skip_phy_reads(hw)) {
            status = sivo_read_port_link(hw, hw->port_info, -1);
        }
    }
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // An entry layer still at zero after the scheduler set-up means there is no valid place to
    // attach switch entries; this is enforced only for full initialisation.
    if (hw->full_init && hw->sw_entry_layer == 0) {
        sivo_debug_print(hw, SIVO_DBG_INIT, "invalid sw entry point\n");
        return SIVO_ERR_CFG;
    }
    return SIVO_SUCCESS;
}

// Step 16: the MAC addresses of the ports.
sivo_status sivo_init_mac_addresses(sivo_hw *hw)
{
    if (!hw->default_dev_id) {
        // The buffer is 8 * 22 = 176 bytes in switch mode and 8 * 2 = 16 bytes for a single port.
        const uint16_t size = kMacEntrySize * (hw->switch_mode ? kMacEntriesSwitch : kMacEntriesSingle);
        uint8_t *buf = static_cast<uint8_t *>(sivo_malloc(hw, size));
        if (buf == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        const sivo_status status = sivo_aq_manage_mac_read(hw, buf, size, nullptr);
        sivo_free(hw, buf);
        return status;
    }
    // Default device IDs get generated addresses, except for the CSR ID, which still asks the
    // firmware.
    sivo_default_dev_reg_init(hw);
    if (hw->switch_mode) {
        for (uint32_t i = 0; i <= SIVO_MAX_PORT_INDEX; i++) {
            if (hw->ena_lports & (1u << i)) {
                // The last byte is the port index plus one, so enabled ports have different
                // addresses and none ends in 00.
                sivo_set_deadbeef_mac(&hw->port_info[i], static_cast<uint8_t>(i + 1));
            }
        }
    } else if (hw->device_id == SIVO_DEV_ID_DEFAULT_DEADBEEF) {
        // A single port uses its function number instead; functions 0 to 7 end in 01 to 08.
        sivo_set_deadbeef_mac(hw->port_info, static_cast<uint8_t>(hw->pf_id + 1));
    } else if (hw->device_id == SIVO_DEV_ID_DEFAULT_CSR) {
        uint8_t buf[kMacBufDefaultCsr] = {};
        return sivo_aq_manage_mac_read(hw, buf, sizeof(buf), nullptr);
    }
    return SIVO_SUCCESS;
}

// Steps 15 to 18.
sivo_status sivo_init_switch_and_tables(sivo_hw *hw, bool *fltr_begun)
{
    sivo_list_init_head(&hw->aggregators);
    // A burst size already set is kept. The result of setting the default is ignored, so it cannot
    // stop the bring-up.
    if (hw->rl_burst_size == 0) {
        (void)sivo_cfg_rl_burst_size(hw, SIVO_SCHED_DFLT_BURST_SIZE);
    }
    // If this call fails, fltr_begun stays false and the caller's undo starts at the scheduler,
    // without the filter clean-up.
    sivo_status status = sivo_init_fltr_mgmt(hw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    *fltr_begun = true;
    status = sivo_init_mac_addresses(hw);
    if (status == SIVO_SUCCESS && hw->full_init) {
        status = sivo_aq_set_mac_cfg(hw, SIVO_AQ_SET_MAC_FRAME_SIZE_MAX, false, nullptr);
    }
    if (status == SIVO_SUCCESS) {
        // The pipeline tables come last and free themselves on failure, which is why the undo path
        // has no step for them.
        status = sivo_init_pipe_tables(hw);
    }
    return status;
}
} // namespace

// On failure the stages built so far are released before the status is returned. The
// classification and the reset come before the channel is opened and have nothing to undo.
sivo_status sivo_init_hw(sivo_hw *hw)
{
    hw->fw_vsi_num = SIVO_FW_VSI_NUM_NONE; // until the switch configuration names the own VSI
    // With neither mode set, the caller's choice is kept.
    if (hw->bmsm_mode) {
        hw->skip_link_info = 1;
    } else if (hw->switch_mode) {
        hw->skip_link_info = 0;
    }
    sivo_status status = sivo_set_mac_type(hw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // The mask keeps three bits, so the function number is 0 to 7. It is stored before the later
    // stages, which use it for the default MAC address.
    hw->pf_id = static_cast<uint8_t>(sivo_rd32(hw, PF_FUNC_RID) & PF_FUNC_RID_FUNC_NUM_M);
    if (!hw->skip_init_reset) {
        // Switch mode asks for a core reset and a single function for its own function reset. The
        // HAPS platform without tools queue mode overrides both with a global reset.
        uint32_t req = hw->switch_mode ? SIVO_RESET_CORER : SIVO_RESET_PFR;
        if (hw->platform_type == SIVO_PLATFORM_HAPS && !hw->tools_q_mode) {
            req = SIVO_RESET_GLOBR;
        }
        status = sivo_reset(hw, req);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    status = sivo_open_fw_channel(hw);
    if (status != SIVO_SUCCESS) {
        sivo_init_hw_undo(hw, Undo::ControlQueues);
        return status;
    }
    sivo_init_fwlog(hw);
    status = sivo_init_nvm(hw);
    if (status != SIVO_SUCCESS) {
        sivo_init_hw_undo(hw, Undo::ControlQueues);
        return status;
    }
    // Recovery mode counts as success but stops here: there are no port records, scheduler state,
    // filters or pipeline tables, so callers must test the flag before using them.
    if (hw->recovery_mode) {
        return SIVO_SUCCESS;
    }
    status = sivo_get_caps(hw);
    if (status == SIVO_SUCCESS) {
        status = sivo_alloc_port_records(hw);
    }
    if (status != SIVO_SUCCESS) {
        sivo_init_hw_undo(hw, Undo::ControlQueues);
        return status;
    }
    // The flag separates a failure before the scheduler was touched, where only port records and
    // queues are released, from one after it.
    bool sched_begun = false;
    status = sivo_init_ports_state(hw, &sched_begun);
    if (status != SIVO_SUCCESS) {
        sivo_init_hw_undo(hw, sched_begun ? Undo::Scheduler : Undo::Ports);
        return status;
    }
    bool fltr_begun = false;
    status = sivo_init_switch_and_tables(hw, &fltr_begun);
    if (status != SIVO_SUCCESS) {
        sivo_init_hw_undo(hw, fltr_begun ? Undo::Everything : Undo::Scheduler);
        return status;
    }
    sivo_init_lock(&hw->tnl_lock);
    sivo_set_recipe_release(hw);
    return SIVO_SUCCESS;
}

// Follows the order of the undo path: filters, then scheduler, then port records, then control
// queues. The package copy, the pipeline tables and the tunnel lock, which the undo path does not
// handle, are released in between.
void sivo_release_hw(sivo_hw *hw)
{
    sivo_cleanup_filter_mgmt(hw);
    sivo_sched_cleanup_all(hw);
    sivo_sched_clear_agg(hw);
    sivo_free_pkg_copy(hw);
    sivo_free_pipe_tables(hw);
    sivo_destroy_lock(&hw->tnl_lock);
    sivo_free_port_records(hw);
    sivo_destroy_all_ctrlq(hw);
    sivo_clear_all_vsi_ctx(hw);
}
