// The Q36 generation's reset and initialization: the global reset with the
// MDIO ownership of the newer types and the NVM reload of flash-backed
// parts, the generation's hardware bits, the receive filters, the
// statistics, the MAC address with the locally-administered-address state
// of Q36.
#include "fumo_q36.h"

#include "fumo_mac.h"
#include "fumo_manage.h"
#include "fumo_q36_i.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_q36;

namespace {

constexpr uint32_t kAllInterrupts = 0xFFFFFFFF;
constexpr uint32_t kReloadDelayUs = 10;
constexpr uint32_t kPostResetMs = 25;

// Transmit arbitration bits.
constexpr uint32_t kTarcClear0 = 0x78000000;   // bits 30-27
constexpr uint32_t kTarcQ36Set0 = 0x07800000;  // bits 26-23
constexpr uint32_t kTarcQ39Set0 = 0x04000000;  // bit 26
constexpr uint32_t kTarcSet1 = 0x07400000;     // bits 22 and 26-24
constexpr uint32_t kTarcClear1 = 0x60000000;   // bits 30-29
constexpr uint32_t kTarcBit28 = 0x10000000;
constexpr uint32_t kReg1100Bit0 = 0x00000001;
constexpr uint32_t kReg5B64Bit0 = 0x00000001;

// The manageability VLAN id in the cookie (little-endian u16).
constexpr uint32_t kCookieVlanId = 6;
constexpr uint32_t kVlanIndexShift = 5;
constexpr uint32_t kVlanIndexMask = 0x7F;
constexpr uint32_t kVlanBitMask = 0x1F;

// Statistics of this generation beyond the base set (clear on read).
constexpr uint32_t kQ36Counters[] = {
    0x405C, 0x4060, 0x4064, 0x4068, 0x406C, 0x4070, 0x40D8, 0x40DC, 0x40E0, 0x40E4,
    0x40E8, 0x40EC, 0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC, 0x40B4, 0x40B8,
    0x40BC, 0x4100, 0x4124, 0x4104, 0x4108, 0x410C, 0x4110, 0x4118, 0x411C, 0x4120,
};

bool IsQ36Pair(uint32_t type) { return type == fumo_Q36 || type == fumo_Q36_sibling; }
bool IsQ39Pair(uint32_t type) { return type == fumo_Q39 || type == fumo_Q39_sibling; }
bool IsNewer(uint32_t type) { return type >= fumo_Q38 && type <= fumo_Q39_sibling; }

void SetBits(fumo_hw *hw, uint32_t reg, uint32_t set, uint32_t clear)
{
    fumo_write_reg(hw, reg, (fumo_read_reg(hw, reg) & ~clear) | set);
}

uint16_t CookieVlanId(const fumo_hw *hw)
{
    return static_cast<uint16_t>(hw->mng_cookie[kCookieVlanId] | hw->mng_cookie[kCookieVlanId + 1] << 8);
}

} // namespace

int32_t fumo_reset_hw_Q36(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    fumo_quiesce_pcie_for_reset_generic(hw, __func__, FUMO_TX_STOP_CLEAR_ENABLE);

    // The PHY is not to be touched by the firmware while the MAC resets.
    int32_t ownership = FUMO_ERR_PHY;
    if (type == fumo_Q38) {
        ownership = fumo_get_hw_semaphore_Q38(hw);
    } else if (IsQ39Pair(type)) {
        ownership = fumo_get_hw_semaphore_Q39(hw);
    }
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to MAC\n", __func__);
    fumo_write_reg(hw, kCtrl, ctrl | kCtrlGlobalReset);
    if (ownership == FUMO_SUCCESS) {
        if (type == fumo_Q38) {
            fumo_put_hw_semaphore_Q38(hw);
        } else {
            fumo_put_hw_semaphore_Q39(hw);
        }
    }
    if (hw->nvm.type == FUMO_NVM_FLASH_HW) {
        KepDelayMicroseconds(kReloadDelayUs);
        fumo_write_reg(hw, kCtrlExt, fumo_read_reg(hw, kCtrlExt) | kCtrlExtEeReset);
        fumo_write_flush(hw);
    }
    int32_t status = fumo_get_auto_rd_done_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (IsQ36Pair(type)) {
        fumo_write_reg(hw, kEecd, fumo_read_reg(hw, kEecd) & ~kEecdReqGnt);
    } else if (IsNewer(type)) {
        KepDelayMilliseconds(kPostResetMs);
    }
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    if (type == fumo_Q36) {
        status = fumo_check_alt_mac_addr_generic(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        fumo_set_laa_state_Q36(hw, true);
    }
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_INTERNAL_SERDES) {
        hw->dev_spec._Q36.serdes_link_state = FUMO_SERDES_LINK_DOWN;
    }
    return FUMO_SUCCESS;
}

void fumo_initialize_hw_bits_Q36(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    SetBits(hw, kTxdctl0, kTxdctlBit22, 0);
    SetBits(hw, kTxdctl1, kTxdctlBit22, 0);

    uint32_t tarc0Set = 0;
    if (IsQ36Pair(type)) {
        tarc0Set = kTarcQ36Set0;
    } else if (IsQ39Pair(type)) {
        tarc0Set = kTarcQ39Set0;
    }
    SetBits(hw, kTarc0, tarc0Set, kTarcClear0);

    if (IsQ36Pair(type)) {
        uint32_t tarc1 = (fumo_read_reg(hw, kTarc1) | kTarcSet1) & ~kTarcClear1;
        if ((fumo_read_reg(hw, kTctl) & kTctlBit28) == 0) {
            tarc1 |= kTarcBit28;
        } else {
            tarc1 &= ~kTarcBit28;
        }
        fumo_write_reg(hw, kTarc1, tarc1);
    }
    if (IsNewer(type)) {
        SetBits(hw, kCtrl, 0, kCtrlBit29);
        SetBits(hw, kCtrlExt, kCtrlExtBit22, kCtrlExtBit23);
    }
    if (type == fumo_Q36) {
        SetBits(hw, kReg1100, kReg1100Bit0, 0);
    }
    if (IsQ36Pair(type)) {
        SetBits(hw, kCtrlExt, 0, kCtrlExtBit19);
    }
    if (IsQ36Pair(type) || type == fumo_Q38) {
        SetBits(hw, kReg5008, kReg5008Bits, 0);
    }
    if (IsQ39Pair(type)) {
        SetBits(hw, kGcr, kGcrBit22, 0);
        SetBits(hw, kReg5B64, kReg5B64Bit0, 0);
    }
}

int32_t fumo_init_hw_Q36(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    fumo_initialize_hw_bits_Q36(hw);
    if (hw->mac.ops.id_led_init == nullptr || hw->mac.ops.id_led_init(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error initializing identification LED\n", __func__);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initializing the IEEE VLAN\n", __func__);
    if (hw->mac.ops.clear_vfta != nullptr) {
        hw->mac.ops.clear_vfta(hw);
    }
    uint16_t rar_count = hw->mac.rar_entry_count;
    if (fumo_get_laa_state_Q36(hw) && rar_count > 0) {
        rar_count--; // the last entry keeps the locally administered address
    }
    fumo_init_rx_addrs_generic(hw, rar_count);

    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Zeroing the MTA\n", __func__);
    for (uint32_t i = 0; i < kMtaEntries; i++) {
        fumo_write_reg(hw, kMta + 4 * i, 0);
    }
    const int32_t status = hw->mac.ops.setup_link != nullptr ? hw->mac.ops.setup_link(hw) : FUMO_ERR_CONFIG;

    SetBits(hw, kTxdctl0, kTxdctlSet, kTxdctlClear);
    if (IsQ36Pair(type)) {
        SetBits(hw, kTxdctl1, kTxdctlSet, kTxdctlClear);
    }
    if (type == fumo_Q38) {
        static_cast<void>(fumo_enable_tx_pkt_filtering_generic(hw));
    }
    if (IsNewer(type)) {
        SetBits(hw, kGcr, kGcrBit27, 0);
    }
    fumo_clear_hw_cntrs_Q36(hw);
    return status;
}

void fumo_clear_hw_cntrs_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_clear_hw_cntrs_base_generic(hw);
    for (uint32_t reg : kQ36Counters) {
        static_cast<void>(fumo_read_reg(hw, reg));
    }
}

void fumo_clear_vfta_Q36(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t keepIndex = kVftaEntries; // none
    uint32_t keepValue = 0;
    const uint16_t vlan = CookieVlanId(hw);
    if (IsNewer(hw->mac.type) && vlan != 0) {
        // The manageability firmware's VLAN keeps its filter bit.
        keepIndex = (vlan >> kVlanIndexShift) & kVlanIndexMask;
        keepValue = 1u << (vlan & kVlanBitMask);
    }
    for (uint32_t i = 0; i < kVftaEntries; i++) {
        fumo_write_reg(hw, kVfta + 4 * i, i == keepIndex ? keepValue : 0);
        fumo_write_flush(hw);
    }
}

int32_t fumo_read_mac_addr_Q36(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type == fumo_Q36) {
        const int32_t status = fumo_check_alt_mac_addr_generic(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return fumo_read_mac_addr_generic(hw);
}

bool fumo_get_laa_state_Q36(fumo_hw *hw)
{
    Trace(__func__);
    return hw->mac.type == fumo_Q36 && hw->dev_spec._Q36.laa_is_present != 0;
}

void fumo_set_laa_state_Q36(fumo_hw *hw, bool state)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q36) {
        return;
    }
    hw->dev_spec._Q36.laa_is_present = state ? 1 : 0;
    if (state && hw->mac.ops.rar_set != nullptr && hw->mac.rar_entry_count > 0) {
        // Keep the current address in the last entry, which a reset of the
        // other port would not overwrite.
        static_cast<void>(hw->mac.ops.rar_set(hw, hw->mac.addr, hw->mac.rar_entry_count - 1u));
    }
}
