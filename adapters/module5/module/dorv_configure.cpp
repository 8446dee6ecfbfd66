// Register-only set-up of the function: the hardware configuration, the
// multi-function alternate-RAM bring-up and structure, the PCI link data
// and the MAC address check.
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_module_aq.h"
#include "dorv_osdep.h"
#include "dorv_rx_ctl.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kResetDelayEight = 8;
constexpr uint32_t kPfQueueMapBase = 0xC0800;
constexpr uint32_t kPfQueueMapOffset = 0x10000;
constexpr uint32_t kPfIdMapBase = 0xC0C00;
constexpr uint32_t kPfValidMapBase = 0xC0B00;
constexpr uint32_t kPfValid = 0x80000000;
constexpr uint32_t kPortFieldRegisters[] = {0x442F0, 0xAE080};
constexpr uint32_t kLowNibble = 0xF;
constexpr uint32_t kGlnvmGens = 0xB6100;
constexpr uint32_t kAutoloadDone = (1u << 25) | 1u;
constexpr uint32_t kRxControlRegister = 0x246280;
constexpr uint32_t kRxControlValue = 2;
constexpr uint32_t kMfpControl = 0xBE4C0;
constexpr uint32_t kMfpEnabled = 0x2;
constexpr uint32_t kPfCountRegister = 0x1C0AB4;
constexpr uint32_t kPfCountMask = 0x1F;
constexpr uint32_t kMfpModel = 1;
constexpr uint32_t kCoreResetWaitMilliseconds = 1000;
constexpr uint32_t kCoreDonePollMilliseconds = 50;
constexpr uint32_t kCoreDonePolls = 102;
constexpr uint32_t kCoreDone = 0x08;
constexpr uint32_t kSettleMilliseconds = 100;
constexpr uint32_t kAltRamStride = 64;
constexpr uint32_t kAltRamVlanAddress = 13;
constexpr uint32_t kAltRamVlanValue = 0x80000001;
constexpr uint32_t kAltRamPriorityAddress = 12;
constexpr uint32_t kAltRamPriorityValue = 0x80000000;
constexpr uint8_t kBiosModeNone = 0;

void SetLowNibble(struct dorv_hw *hw, uint32_t reg, uint32_t value)
{
    uint32_t current = 0;
    (void)KepReadMacRegister32(hw->back, reg, &current);
    (void)KepWriteMacRegister32(hw->back, reg, (current & ~kLowNibble) | value);
}
} // namespace

dorv_status dorv_configure_hw(struct dorv_hw *hw)
{
    (void)_KepDorvAqWriteRegister32(hw->back, DORV_GLGEN_RSTCTL, kResetDelayEight);
    uint32_t pf = hw->pf_id;
    (void)KepWriteMacRegister32(hw->back, kPfQueueMapBase + 4 * pf, pf + kPfQueueMapOffset);
    (void)KepWriteMacRegister32(hw->back, kPfIdMapBase + 4 * pf, pf);
    (void)KepWriteMacRegister32(hw->back, kPfValidMapBase + 4 * pf, kPfValid);
    for (uint32_t reg : kPortFieldRegisters) {
        SetLowNibble(hw, reg, 1);
    }
    if (hw->mac_type >= DORV_MAC_GENERATION_2) {
        return DORV_SUCCESS;
    }
    if ((dorv_rd32(hw, kGlnvmGens) & kAutoloadDone) != kAutoloadDone) {
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: NVM Autoload failed : Error Configuring HW\n", __func__);
        return DORV_ERR_NVM;
    }
    dorv_write_rx_ctl(hw, kRxControlRegister, kRxControlValue);
    return DORV_SUCCESS;
}

dorv_status dorv_configure_alternate_structure(struct dorv_hw *hw, uint32_t pf_count)
{
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: Start alt ram config for %d pfs\n", __func__,
                     static_cast<int>(pf_count));
    for (uint32_t i = 0; i < pf_count; i++) {
        dorv_status status =
            dorv_aq_alternate_write(hw, kAltRamVlanAddress + kAltRamStride * i, kAltRamVlanValue + i,
                                    kAltRamPriorityAddress + kAltRamStride * i, kAltRamPriorityValue, nullptr);
        if (status == DORV_SUCCESS) {
            dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: AQ command sent Status : Success\n", __func__);
            dorv_debug_print(hw, DORV_DEBUG_INIT,
                             "%s: PF[%d], after alternate_set_outer _vlan_user_priority , status = 0x%x\n", __func__,
                             static_cast<int>(i), status);
        } else if (status == DORV_ERR_ADMIN_QUEUE_ERROR) {
            dorv_debug_print(hw, DORV_DEBUG_INIT,
                             "%s: AQ command set outer vlan tag priority failed Opcode %x AQ Error: %d\n", __func__,
                             DORV_AQC_OPC_ALTERNATE_WRITE, static_cast<int>(hw->aq.asq_last_status));
        } else {
            dorv_debug_print(hw, DORV_DEBUG_INIT,
                             "%s: AQ command set outer vlan tag priority failed Opcode %x Status: %d\n", __func__,
                             DORV_AQC_OPC_ALTERNATE_WRITE, status);
        }
    }
    bool resetNeeded = false;
    dorv_status status = dorv_aq_alternate_write_done(hw, kBiosModeNone, &resetNeeded, nullptr);
    if (status == DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: AQ command sent Status : Success\n", __func__);
    } else if (status == DORV_ERR_ADMIN_QUEUE_ERROR) {
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: AQ command alternate_write_done failed Opcode %x AQ Error: %d\n",
                         __func__, DORV_AQC_OPC_ALTERNATE_WRITE_DONE, static_cast<int>(hw->aq.asq_last_status));
    } else {
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: AQ command alternate_write_done failed Opcode %x Status: %d\n",
                         __func__, DORV_AQC_OPC_ALTERNATE_WRITE_DONE, status);
    }
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: end atr ram config , status = 0x%x\n", __func__, status);
    return status;
}

dorv_status dorv_init_mfp_altram(struct dorv_hw *hw, uint32_t model)
{
    if (hw->pf_id != 0) {
        return DORV_SUCCESS;
    }
    if (model != kMfpModel) {
        return DORV_ERR_CONFIG;
    }
    if ((dorv_rd32(hw, kMfpControl) & kMfpEnabled) == 0) {
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: MFP Quorin mode disabled\n", __func__);
        return DORV_SUCCESS;
    }
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: MFP Quorin mode enabled\n", __func__);
    dorv_status status = dorv_configure_alternate_structure(hw, dorv_rd32(hw, kPfCountRegister) & kPfCountMask);
    if (status != DORV_SUCCESS) {
        return status;
    }
    dorv_aq_disable_queues(hw);
    (void)_KepDorvAqWriteRegister32(hw->back, DORV_GLGEN_RTRIG, 1);
    dorv_msec_delay(kCoreResetWaitMilliseconds);
    uint32_t uld = 0;
    uint32_t poll = 1;
    for (;; poll++) {
        uld = dorv_rd32(hw, DORV_GLNVM_ULD);
        if ((uld & kCoreDone) != 0) {
            break;
        }
        if (poll >= kCoreDonePolls) {
            dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: wait for Reset done timeout\n", __func__);
            status = DORV_ERR_TIMEOUT;
            break;
        }
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: wait for CoreR done #%d\n", __func__, static_cast<int>(poll));
        dorv_msec_delay(kCoreDonePollMilliseconds);
    }
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: DORV_GLNVM_ULD = 0x%x\n", __func__, uld);
    dorv_msec_delay(kSettleMilliseconds);
    (void)dorv_aq_restart_queues(hw);
    dorv_msec_delay(kSettleMilliseconds);
    return status;
}

void dorv_set_pci_config_data(struct dorv_hw *hw, uint16_t link_status)
{
    constexpr uint16_t kSpeedMask = 0xF;
    constexpr uint16_t kWidthShift = 4;
    constexpr uint16_t kWidthMask = 0x3F;
    hw->bus.type = DORV_BUS_TYPE_PCI_EXPRESS;
    uint32_t width = (link_status >> kWidthShift) & kWidthMask;
    hw->bus.width = (width == 1 || width == 2 || width == 4 || width == 8) ? width : 0;
    switch (link_status & kSpeedMask) {
    case 1:
        hw->bus.speed = 2500;
        break;
    case 2:
        hw->bus.speed = 5000;
        break;
    case 3:
        hw->bus.speed = 8000;
        break;
    default:
        hw->bus.speed = 0;
        break;
    }
}

dorv_status dorv_validate_mac_addr(const uint8_t *mac_addr)
{
    constexpr uint8_t kMulticastBit = 0x01;
    constexpr uint32_t kMacLength = 6;
    if ((mac_addr[0] & kMulticastBit) != 0) {
        return DORV_ERR_INVALID_MAC_ADDR;
    }
    for (uint32_t i = 0; i < kMacLength; i++) {
        if (mac_addr[i] != 0) {
            return DORV_SUCCESS;
        }
    }
    return DORV_ERR_INVALID_MAC_ADDR;
}
