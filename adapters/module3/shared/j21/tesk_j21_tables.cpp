// The J21 register tables and switches: the analog registers, the port
// number of single-port boards, receive DMA, the pool bits of the
// receive-address entries, the VLAN filter and pool-index tables, and
// flow control (this MAC sends no receive pause at 1 Gb/s).
#include "kepdebugcategories.h"
#include "tesk_J21.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"
#include "tesk_flow_control.h"

namespace {

// Asked twice by tesk_fc_enable_J21 on fc.current_mode: before autonegotiation, to decide whether
// the water marks need checking, and after it, to decide whether thresholds are programmed.
bool TransmitsPause(uint32_t mode) { return mode == TESK_FC_TX_PAUSE || mode == TESK_FC_FULL; }

// Valid indexes run from 0 to num_rar_entries - 1: with 16 entries, 15 passes and 16 fails. Both
// pool routines call this first, so a bad index never reaches a register address.
bool RarInRange(tesk_hw *hw, uint32_t rar, const char *func)
{
    if (rar < hw->mac.num_rar_entries) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: RAR index %d is out of range.\n", func, rar);
    return false;
}

} // namespace

// The same register carries the command and the answer: the register number goes out shifted, with
// the read bit, and after the delay the low 8 bits read back are the value.
int32_t tesk_read_analog_reg8_J21(tesk_hw *hw, uint32_t reg, uint8_t *val)
{
    tesk_write_reg(hw, TESK_J21_ATLASCTL, TESK_J21_ATLASCTL_READ | (reg << TESK_J21_ANALOG_SHIFT));
    // The flush comes before the delay because register writes can be posted; otherwise part of
    // the wait could pass before the device has seen the command.
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_J21_ANALOG_DELAY_US);
    *val = static_cast<uint8_t>(tesk_read_reg(hw, TESK_J21_ATLASCTL));
    return TESK_SUCCESS;
}

int32_t tesk_write_analog_reg8_J21(tesk_hw *hw, uint32_t reg, uint8_t val)
{
    // Without the read bit the same layout is a write: register number in the upper field, new
    // value in the low byte.
    tesk_write_reg(hw, TESK_J21_ATLASCTL, (reg << TESK_J21_ANALOG_SHIFT) | val);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_J21_ANALOG_DELAY_US);
    return TESK_SUCCESS;
}

// The generic routine sets the port number first, and this one only ever changes it to 0. Each
// early return therefore leaves the generic answer standing.
void tesk_set_lan_id_multi_port_pcie_J21(tesk_hw *hw)
{
    tesk_set_lan_id_multi_port_pcie(hw);
    if (hw->eeprom.ops.read == nullptr) {
        return;
    }
    uint16_t pointer = 0;
    // A pointer of 0 or 0xFFFF counts as no configuration block; following it would take the port
    // setting from an unrelated word.
    if (hw->eeprom.ops.read(hw, TESK_J21_PORT_CONFIG_PTR, &pointer) != TESK_SUCCESS || pointer == 0 ||
        pointer == 0xFFFF) {
        return;
    }
    uint16_t config = 0;
    if (hw->eeprom.ops.read(hw, static_cast<uint16_t>(pointer + TESK_J21_PORT_CONFIG_OFFSET), &config) !=
        TESK_SUCCESS) {
        return;
    }
    if ((config & TESK_J21_PORT_CONFIG_MASK) == TESK_J21_PORT_CONFIG_SINGLE) {
        hw->bus.func = 0;
    }
}

// The value replaces the whole register, with no read and merge, so the caller must supply every
// bit that is to stay set.
int32_t tesk_enable_rx_dma_J21(tesk_hw *hw, uint32_t regval)
{
    tesk_write_reg(hw, TESK_J21_RXCTRL, regval);
    return TESK_SUCCESS;
}

// An entry holds one pool field, so a new pool replaces the old one. The mask after the shift
// keeps an oversized vmdq from spilling into neighbouring bits; its upper bits are dropped.
int32_t tesk_set_qorvix_J21(tesk_hw *hw, uint32_t rar, uint32_t vmdq)
{
    if (!RarInRange(hw, rar, __func__)) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    const uint32_t rah = tesk_read_reg(hw, TESK_J21_RAH(rar));
    tesk_write_reg(hw, TESK_J21_RAH(rar),
                   (rah & ~TESK_J21_RAH_POOL_MASK) | ((vmdq << TESK_J21_RAH_POOL_SHIFT) & TESK_J21_RAH_POOL_MASK));
    return TESK_SUCCESS;
}

// vmdq is ignored: with a single pool field per entry, clearing removes whichever pool is set. The
// register is written only when the field is not already zero.
int32_t tesk_clear_qorvix_J21(tesk_hw *hw, uint32_t rar, uint32_t vmdq)
{
    (void)vmdq;
    if (!RarInRange(hw, rar, __func__)) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    const uint32_t rah = tesk_read_reg(hw, TESK_J21_RAH(rar));
    if ((rah & TESK_J21_RAH_POOL_MASK) != 0) {
        tesk_write_reg(hw, TESK_J21_RAH(rar), rah & ~TESK_J21_RAH_POOL_MASK);
    }
    return TESK_SUCCESS;
}

// Each VLAN has one filter bit and a 4-bit pool index in a separate banked table. VLAN 100 uses
// word 3 (100 / 32) and filter bit 4 (100 % 32); its index sits at shift 16 (100 % 8 = 4, times 4)
// in bank 12 modulo the bank count.
int32_t tesk_set_vfta_J21(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass)
{
    (void)vlvf_bypass;
    if (vlan > TESK_J21_MAX_VLAN_ID) {
        return TESK_ERR_PARAM;
    }
    const uint32_t word = vlan / 32u;
    const uint32_t bank = (vlan >> 3) % TESK_J21_VFTAVIND_BANKS;
    const uint32_t shift = (vlan % 8u) * 4u;
    const uint32_t vind_reg = TESK_J21_VFTAVIND(bank, word);
    // The pool index goes in before the filter bit, so a VLAN being switched on already has its
    // pool. It is also overwritten when vlan_on is false.
    tesk_write_reg(hw, vind_reg, (tesk_read_reg(hw, vind_reg) & ~(0xFu << shift)) | ((vind & 0xFu) << shift));
    const uint32_t bit = 1u << (vlan % 32u);
    const uint32_t vfta = tesk_read_reg(hw, TESK_J21_VFTA(word));
    tesk_write_reg(hw, TESK_J21_VFTA(word), vlan_on ? vfta | bit : vfta & ~bit);
    return TESK_SUCCESS;
}

int32_t tesk_clear_vfta_J21(tesk_hw *hw)
{
    for (uint32_t n = 0; n < hw->mac.vft_size; n++) {
        tesk_write_reg(hw, TESK_J21_VFTA(n), 0);
    }
    // Every bank has as many words as the filter table, so vft_size bounds both loops.
    for (uint32_t bank = 0; bank < TESK_J21_VFTAVIND_BANKS; bank++) {
        for (uint32_t n = 0; n < hw->mac.vft_size; n++) {
            tesk_write_reg(hw, TESK_J21_VFTAVIND(bank, n), 0);
        }
    }
    return TESK_SUCCESS;
}

int32_t tesk_fc_enable_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_fc_info &fc = hw->mac.fc;
    if (fc.pause_time == 0) {
        return TESK_ERR_INVALID_LINK_SETTINGS;
    }
    if (TransmitsPause(fc.current_mode)) {
        for (uint32_t i = 0; i < TESK_TRAFFIC_CLASSES; i++) {
            // A high mark of 0 leaves the class out of the check. Otherwise low must lie strictly
            // between 0 and high: low 0x40 with high 0x80 passes, 0x80 with 0x80 fails.
            if (fc.high_water[i] != 0 && (fc.low_water[i] == 0 || fc.low_water[i] >= fc.high_water[i])) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid water mark configuration\n", __func__);
                return TESK_ERR_INVALID_LINK_SETTINGS;
            }
        }
    }
    uint32_t speed = 0;
    bool up = false;
    (void)tesk_check_link(hw, &speed, &up, false);
    // The request is reduced before tesk_fc_autoneg runs, so that negotiation starts from what the
    // MAC can do at this speed: receive-only becomes none, full becomes transmit-only.
    if (up && speed == TESK_LINK_SPEED_1GB_FULL) {
        if (fc.requested_mode == TESK_FC_RX_PAUSE) {
            fc.requested_mode = TESK_FC_NONE;
        } else if (fc.requested_mode == TESK_FC_FULL) {
            fc.requested_mode = TESK_FC_TX_PAUSE;
        }
    }
    tesk_fc_autoneg(hw);
    // Both flow-control fields start cleared, so each case only adds its bits. Nothing is written
    // until the mode is recognized; an unknown mode returns with these registers as they were.
    uint32_t fctrl = tesk_read_reg(hw, TESK_J21_FCTRL) & ~TESK_J21_FCTRL_FC_MASK;
    uint32_t fccfg = tesk_read_reg(hw, TESK_FCCFG) & ~TESK_FCCFG_TFCE_MASK;
    switch (fc.current_mode) {
    case TESK_FC_NONE:
        break;
    case TESK_FC_RX_PAUSE:
        fctrl |= TESK_J21_FCTRL_RFCE;
        break;
    case TESK_FC_TX_PAUSE:
        fccfg |= TESK_FCCFG_TFCE_802_3X;
        break;
    case TESK_FC_FULL:
        fctrl |= TESK_J21_FCTRL_RFCE;
        fccfg |= TESK_FCCFG_TFCE_802_3X;
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n", __func__);
        return TESK_ERR_CONFIG;
    }
    tesk_write_reg(hw, TESK_J21_FCTRL, fctrl | TESK_J21_FCTRL_DPF);
    tesk_write_reg(hw, TESK_FCCFG, fccfg);
    for (uint32_t i = 0; i < TESK_TRAFFIC_CLASSES; i++) {
        uint32_t low = 0;
        uint32_t high = 0;
        // Classes without a high mark, and all classes when no pause is sent, get zeros in both
        // registers, so thresholds from an earlier mode do not stay enabled.
        if (TransmitsPause(fc.current_mode) && fc.high_water[i] != 0) {
            low = (fc.low_water[i] << TESK_FCRT_SHIFT) | TESK_FCRT_ENABLE;
            high = (fc.high_water[i] << TESK_FCRT_SHIFT) | TESK_FCRT_ENABLE;
        }
        tesk_write_reg(hw, TESK_J21_FCRTL(i), low);
        tesk_write_reg(hw, TESK_J21_FCRTH(i), high);
    }
    // Multiplying by 0x10001 copies a 16-bit pause time into both halves of the register: 0x0680
    // becomes 0x06800680.
    const uint32_t timer = static_cast<uint32_t>(fc.pause_time) * 0x10001u;
    for (uint32_t i = 0; i < TESK_FCTTV_COUNT; i++) {
        tesk_write_reg(hw, TESK_FCTTV(i), timer);
    }
    tesk_write_reg(hw, TESK_FCRTV, fc.pause_time / 2u);
    return TESK_SUCCESS;
}
