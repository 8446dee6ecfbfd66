// The jumbo-frame workaround of the later LOM MACs, with the receive-address
// CRCs and the copy of the receive addresses into the PHY's wake-up page.
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_phy.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr uint32_t kEntryStride = 8;
constexpr uint32_t kWakeupRarFirstReg = 16;
constexpr uint16_t kWakeupRarValid = 0x8000;
constexpr uint16_t kTrlwReg1Bit0 = 0x0001;
constexpr uint16_t kTrlwReg16Keep = 0xF0FF;
constexpr uint16_t kTrlwReg16Set = 0x0B00;
constexpr uint16_t kReg769_23Keep = 0xF01F;
constexpr uint16_t kReg769_23JumboSet = 0x06E0;
constexpr uint16_t kReg776_20Keep = 0xF003;
constexpr uint16_t kReg776_20JumboOn = 0x7C;
constexpr uint16_t kReg776_20JumboOff = 0x20;
constexpr uint16_t kReg776_23JumboOn = 0xF100;
constexpr uint16_t kReg776_23JumboOff = 0x7E00;
constexpr uint16_t kReg770_17Bit10 = 0x0400;

int32_t ModifyTrlw(fumo_hw *hw, uint32_t offset, uint16_t keep, uint16_t set)
{
    uint16_t value = 0;
    int32_t status = fumo_read_trlw_reg_generic(hw, offset, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_write_trlw_reg_generic(hw, offset, static_cast<uint16_t>((value & keep) | set));
}

// The receive-address entry i's six bytes; false when it is not valid.
bool EntryAddress(fumo_hw *hw, uint32_t i, uint8_t mac[FUMO_ETH_ADDR_LEN], uint32_t *low, uint32_t *high)
{
    *low = fumo_read_reg(hw, kRal + kEntryStride * i);
    *high = fumo_read_reg(hw, kRah + kEntryStride * i);
    for (uint32_t b = 0; b < 4; b++) {
        mac[b] = static_cast<uint8_t>(*low >> (8 * b));
    }
    mac[4] = static_cast<uint8_t>(*high);
    mac[5] = static_cast<uint8_t>(*high >> 8);
    return (*high & kRahValid) != 0;
}

// Steps 2 and 3: the MAC and PHY settings for jumbo frames on or off.
int32_t ApplyJumbo(fumo_hw *hw, bool enable)
{
    if (enable) {
        for (uint32_t i = 0; i < hw->mac.rar_entry_count; i++) {
            uint8_t mac[FUMO_ETH_ADDR_LEN] = {};
            uint32_t low = 0;
            uint32_t high = 0;
            if (EntryAddress(hw, i, mac, &low, &high)) {
                fumo_write_reg(hw, kRaiCrc + 4 * i, fumo_calc_rx_da_crc(mac));
            }
        }
        fumo_copy_rx_addrs_to_phy_rux8lan(hw);
        fumo_write_reg(hw, kReg5F04, (fumo_read_reg(hw, kReg5F04) & ~kReg5F04JumboClear) | kReg5F04JumboSet);
        SetBits(hw, kRctl, kRctlSecrc);
    } else {
        ClearBits(hw, kReg5F04, kReg5F04JumboOffMask);
        ClearBits(hw, kRctl, kRctlSecrc);
    }
    int32_t status = ModifyTrlw(hw, kTrlwReg1, static_cast<uint16_t>(~kTrlwReg1Bit0), enable ? kTrlwReg1Bit0 : 0);
    if (status == FUMO_SUCCESS) {
        status = ModifyTrlw(hw, kTrlwReg16, kTrlwReg16Keep, kTrlwReg16Set);
    }
    if (status == FUMO_SUCCESS) {
        status = ModifyPhy(hw, kLockedAccess, static_cast<uint16_t>(~kReg769_23Keep), enable ? kReg769_23JumboSet : 0);
    }
    if (status == FUMO_SUCCESS) {
        status = enable ? ModifyPhy(hw, kPortGeneralConfig, kJumboBit13, 0) : ModifyPhy(hw, kPortGeneralConfig, 0, kJumboBit13);
    }
    if (status == FUMO_SUCCESS) {
        status = ModifyPhy(hw, kReg776_20, static_cast<uint16_t>(~kReg776_20Keep),
                           enable ? kReg776_20JumboOn : kReg776_20JumboOff);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_write_phy_reg(hw, kReg776_23, enable ? kReg776_23JumboOn : kReg776_23JumboOff);
    }
    if (status == FUMO_SUCCESS) {
        status = enable ? ModifyPhy(hw, kReg770_17, 0, kReg770_17Bit10) : ModifyPhy(hw, kReg770_17, kReg770_17Bit10, 0);
    }
    return status;
}

} // namespace

uint32_t fumo_calc_rx_da_crc(uint8_t mac[])
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < FUMO_ETH_ADDR_LEN; i++) {
        crc ^= mac[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ ((crc & 1u) != 0 ? kCrcPolynomial : 0u);
        }
    }
    return ~crc;
}

int32_t fumo_brn_jumbo_workaround_rux8lan(fumo_hw *hw, bool enable)
{
    Trace(__func__);
    if (hw->mac.type < fumo_vog2lan) {
        return FUMO_SUCCESS;
    }
    uint16_t saved = 0;
    int32_t status = fumo_read_phy_reg(hw, kPhyCtrl769_20, &saved);
    if (status == FUMO_SUCCESS) {
        status = fumo_write_phy_reg(hw, kPhyCtrl769_20, static_cast<uint16_t>(saved | kBit14));
    }
    if (status == FUMO_SUCCESS) {
        status = ApplyJumbo(hw, enable);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_write_phy_reg(hw, kPhyCtrl769_20, static_cast<uint16_t>(saved & ~kBit14));
}

void fumo_copy_rx_addrs_to_phy_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (fumo_acquire_phy(hw) != FUMO_SUCCESS) {
        return;
    }
    uint16_t saved = 0;
    if (fumo_enable_phy_wakeup_reg_access_stv(hw, &saved) == FUMO_SUCCESS) {
        for (uint32_t i = 0; i < hw->mac.rar_entry_count; i++) {
            uint8_t mac[FUMO_ETH_ADDR_LEN] = {};
            uint32_t low = 0;
            uint32_t high = 0;
            const bool valid = EntryAddress(hw, i, mac, &low, &high);
            const uint32_t reg = kWakeupRarFirstReg + 4 * i;
            const uint16_t words[] = {static_cast<uint16_t>(low), static_cast<uint16_t>(low >> 16),
                                      static_cast<uint16_t>(high), valid ? kWakeupRarValid : uint16_t{0}};
            for (uint32_t w = 0; w < 4; w++) {
                static_cast<void>(hw->phy.ops.write_reg_page(hw, Paged(kWakeupPage, reg + w), words[w]));
            }
        }
        static_cast<void>(fumo_disable_phy_wakeup_reg_access_stv(hw, &saved));
    }
    fumo_release_phy(hw);
}
