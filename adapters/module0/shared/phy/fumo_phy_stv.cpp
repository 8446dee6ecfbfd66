// The STV and ZBT PHY families: their pages spread over PHY addresses 1 and
// 2, the wake-up registers behind page 800 (opened through page 769) and
// the ZBT debug registers behind an address/data port pair.
#include "fumo_phy.h"

#include "fumo_api.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kHighPhyAddress = 1;       // pages from 768 on, and the wake-up window
constexpr uint32_t kLowPhyAddress = 2;        // the other non-zero pages
constexpr uint32_t kWakeupControlReg = 17;    // on page 769: wake-up window control
constexpr uint16_t kWakeupEnableClear = 0x30; // host and manageability wake-up bits
constexpr uint16_t kWakeupEnableSet = 0x4;    // wake-up register access
constexpr uint32_t kWakeupAddressOpcode = 17; // on page 800: the register to reach
constexpr uint32_t kWakeupDataOpcode = 18;    // on page 800: its data
constexpr uint32_t kStvPage0HighRegA = 25;    // page 0 registers on PHY address 1
constexpr uint32_t kStvPage0HighRegB = 31;
constexpr uint32_t kPhyCtrl = 0x00F10;        // MAC register: PHY control
constexpr uint32_t kPhyCtrlGbeDisable = 0x40;
constexpr uint32_t kZbtDebugAddressVog = 29;  // debug port pair of PHY type 9
constexpr uint32_t kZbtDebugDataVog = 30;
constexpr uint32_t kZbtDebugAddress = 16;     // and of the others
constexpr uint32_t kZbtDebugData = 17;
constexpr uint32_t kZbtDebugMask = 0x3F;
constexpr uint32_t kZbtPhyControlReg = 0;
constexpr uint16_t kZbtPhyControlPowerDown = 0x0800;
constexpr uint32_t kZbtPowerDownDebugReg = 67;
constexpr uint16_t kZbtPowerDownDebugValue = 0x7EFF;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

int32_t Mdic(fumo_hw *hw, uint32_t Reg, uint16_t *Data, bool Read)
{
    return Read ? fumo_read_phy_reg_mdic(hw, Reg, Data) : fumo_write_phy_reg_mdic(hw, Reg, *Data);
}

// STV: the wake-up page, or the page select of the register's PHY address
// and then MDIC. The caller holds the PHY semaphore.
int32_t StvAccess(fumo_hw *hw, uint32_t Offset, uint16_t *Data, bool Read, bool Always1)
{
    const uint32_t page = fumo_phy_page_of(Offset);
    if (page == FUMO_PHY_WAKEUP_PAGE) {
        return fumo_access_phy_wakeup_reg_stv(hw, Offset, Data, Read, false);
    }
    hw->phy.addr = Always1 ? kHighPhyAddress : fumo_stv_phy_address(Offset);
    if (Offset > FUMO_PHY_MAX_UNPAGED_REG) {
        int32_t status = FUMO_SUCCESS;
        if (hw->phy.addr == kHighPhyAddress && !Always1) {
            status = fumo_write_phy_reg_mdic(hw, FUMO_PHY_REG_PAGE_31,
                                             static_cast<uint16_t>(page << FUMO_PHY_PAGE_SHIFT));
        } else {
            status = fumo_write_phy_reg_mdic(hw, FUMO_PHY_REG_PAGE_22,
                                             static_cast<uint16_t>(Offset >> FUMO_PHY_PAGE_SHIFT));
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return Mdic(hw, Offset & FUMO_MDIC_MAX_REG, Data, Read);
}

int32_t StvLocked(fumo_hw *hw, uint32_t Offset, uint16_t *Data, bool Read, bool Always1)
{
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = StvAccess(hw, Offset, Data, Read, Always1);
    fumo_release_phy(hw);
    return status;
}

int32_t ZbtAccess(fumo_hw *hw, uint32_t Offset, uint16_t *Data, bool Read, bool Locked, bool PageSet)
{
    uint32_t page = fumo_phy_page_of(Offset);
    const uint32_t reg = fumo_phy_reg_of(Offset);
    const uint32_t phyAddress = fumo_zbt_phy_address(page);
    hw->phy.addr = phyAddress;
    if (!Locked) {
        const int32_t status = fumo_acquire_phy(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    int32_t status = FUMO_SUCCESS;
    if (page == FUMO_PHY_WAKEUP_PAGE) {
        status = fumo_access_phy_wakeup_reg_stv(hw, Offset, Data, Read, PageSet);
    } else if (page > 0 && page < FUMO_PHY_HIGH_PAGES) {
        status = fumo_access_phy_debug_regs_zbt(hw, Offset, Data, Read);
    } else {
        if (!PageSet) {
            if (page == FUMO_PHY_HIGH_PAGES) {
                page = 0;
            }
            if (reg > FUMO_PHY_MAX_UNPAGED_REG) {
                status = fumo_set_page_kyt(hw, static_cast<uint16_t>(page << FUMO_PHY_PAGE_SHIFT));
                hw->phy.addr = phyAddress;
            }
        }
        // Powering the PHY down on the first VOG PHY needs its debug
        // register 67 set first.
        if (status == FUMO_SUCCESS && !Read && hw->phy.type == FUMO_PHY_TYPE_VOG && hw->phy.revision >= 1 &&
            hw->phy.addr == kLowPhyAddress && reg == kZbtPhyControlReg && (*Data & kZbtPhyControlPowerDown) != 0) {
            uint16_t value = kZbtPowerDownDebugValue;
            status = fumo_access_phy_debug_regs_zbt(hw, kZbtPowerDownDebugReg, &value, false);
        }
        if (status == FUMO_SUCCESS) {
            if (!Read) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: writing PHY page %d reg %d value 0x%04x\n", "__fumo_write_phy_reg_zbt",
                              static_cast<int>(page), static_cast<int>(reg), *Data);
            }
            status = Mdic(hw, reg & FUMO_MDIC_MAX_REG, Data, Read);
            if (status == FUMO_SUCCESS && Read) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: read PHY page %d reg %d value 0x%04x\n", "__fumo_read_phy_reg_zbt",
                              static_cast<int>(page), static_cast<int>(reg), *Data);
            }
        }
    }
    if (!Locked) {
        fumo_release_phy(hw);
    }
    return status;
}

} // namespace

// ---- STV -------------------------------------------------------------------------------

uint32_t fumo_stv_phy_address(uint32_t offset)
{
    const uint32_t page = fumo_phy_page_of(offset);
    const uint32_t reg = fumo_phy_reg_of(offset);
    if (page >= FUMO_PHY_HIGH_PAGES || (page == 0 && (reg == kStvPage0HighRegA || reg == kStvPage0HighRegB))) {
        return kHighPhyAddress;
    }
    return kLowPhyAddress;
}

int32_t fumo_read_phy_reg_stv(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    return StvLocked(hw, offset, data, true, false);
}

int32_t fumo_write_phy_reg_stv(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    return StvLocked(hw, offset, &data, false, false);
}

int32_t fumo_read_phy_reg_stv2(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    return StvLocked(hw, offset, data, true, true);
}

int32_t fumo_write_phy_reg_stv2(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    return StvLocked(hw, offset, &data, false, true);
}

// ---- Wake-up registers (page 800) ------------------------------------------------------

int32_t fumo_enable_phy_wakeup_reg_access_stv(fumo_hw *hw, uint16_t *phy_reg)
{
    Trace(__func__);
    if (phy_reg == nullptr) {
        return FUMO_ERR_PARAM;
    }
    hw->phy.addr = kHighPhyAddress;
    int32_t status = fumo_set_page_kyt(hw, static_cast<uint16_t>(FUMO_PHY_PORT_CTRL_PAGE << FUMO_PHY_PAGE_SHIFT));
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not set Port Control page\n", __func__);
        return status;
    }
    status = fumo_read_phy_reg_mdic(hw, kWakeupControlReg, phy_reg);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not read PHY register %d.%d\n", __func__,
                      static_cast<int>(FUMO_PHY_PORT_CTRL_PAGE), static_cast<int>(kWakeupControlReg));
        return status;
    }
    const uint16_t enabled = static_cast<uint16_t>((*phy_reg & ~kWakeupEnableClear) | kWakeupEnableSet);
    status = fumo_write_phy_reg_mdic(hw, kWakeupControlReg, enabled);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not write PHY register %d.%d\n", __func__,
                      static_cast<int>(FUMO_PHY_PORT_CTRL_PAGE), static_cast<int>(kWakeupControlReg));
        return status;
    }
    return fumo_set_page_kyt(hw, static_cast<uint16_t>(FUMO_PHY_WAKEUP_PAGE << FUMO_PHY_PAGE_SHIFT));
}

int32_t fumo_disable_phy_wakeup_reg_access_stv(fumo_hw *hw, uint16_t *phy_reg)
{
    Trace(__func__);
    if (phy_reg == nullptr) {
        return FUMO_ERR_PARAM;
    }
    int32_t status = fumo_set_page_kyt(hw, static_cast<uint16_t>(FUMO_PHY_PORT_CTRL_PAGE << FUMO_PHY_PAGE_SHIFT));
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not set Port Control page\n", __func__);
        return status;
    }
    status = fumo_write_phy_reg_mdic(hw, kWakeupControlReg, *phy_reg);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not restore PHY register %d.%d\n", __func__,
                      static_cast<int>(FUMO_PHY_PORT_CTRL_PAGE), static_cast<int>(kWakeupControlReg));
    }
    return status;
}

int32_t fumo_access_phy_wakeup_reg_stv(fumo_hw *hw, uint32_t offset, uint16_t *data, bool read, bool page_set)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    const uint32_t page = fumo_phy_page_of(offset);
    const uint32_t reg = fumo_phy_reg_of(offset);
    if (hw->mac.type == fumo_voglan && (fumo_read_reg(hw, kPhyCtrl) & kPhyCtrlGbeDisable) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Attempting to access page %d while gig enabled.\n", __func__,
                      static_cast<int>(page));
    }
    uint16_t saved = 0;
    int32_t status = FUMO_SUCCESS;
    if (!page_set) {
        status = fumo_enable_phy_wakeup_reg_access_stv(hw, &saved);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not enable PHY wakeup reg access\n", __func__);
            return status;
        }
    }
    status = fumo_write_phy_reg_mdic(hw, kWakeupAddressOpcode, static_cast<uint16_t>(reg));
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not write address opcode to page %d\n", __func__,
                      static_cast<int>(page));
        return status;
    }
    if (read) {
        status = fumo_read_phy_reg_mdic(hw, kWakeupDataOpcode, data);
    } else {
        status = fumo_write_phy_reg_mdic(hw, kWakeupDataOpcode, *data);
    }
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not access PHY reg %d.%d\n", __func__, static_cast<int>(page),
                      static_cast<int>(reg));
        return status;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                  read ? "%s: Read PHY page %d reg %d value 0x%04x\n" : "%s: Wrote PHY page %d reg %d value 0x%04x\n",
                  __func__, static_cast<int>(page), static_cast<int>(reg), *data);
    if (!page_set) {
        status = fumo_disable_phy_wakeup_reg_access_stv(hw, &saved);
    }
    return status;
}

// ---- ZBT -------------------------------------------------------------------------------

uint32_t fumo_zbt_phy_address(uint32_t page) { return page >= FUMO_PHY_HIGH_PAGES ? kHighPhyAddress : kLowPhyAddress; }

int32_t __fumo_read_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data, bool locked, bool page_set)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    return ZbtAccess(hw, offset, data, true, locked, page_set);
}

int32_t __fumo_write_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t data, bool locked, bool page_set)
{
    Trace(__func__);
    return ZbtAccess(hw, offset, &data, false, locked, page_set);
}

int32_t fumo_read_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return __fumo_read_phy_reg_zbt(hw, offset, data, false, false);
}

int32_t fumo_write_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return __fumo_write_phy_reg_zbt(hw, offset, data, false, false);
}

int32_t fumo_read_phy_reg_zbt_locked(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return __fumo_read_phy_reg_zbt(hw, offset, data, true, false);
}

int32_t fumo_write_phy_reg_zbt_locked(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return __fumo_write_phy_reg_zbt(hw, offset, data, true, false);
}

int32_t fumo_read_phy_reg_page_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return __fumo_read_phy_reg_zbt(hw, offset, data, true, true);
}

int32_t fumo_write_phy_reg_page_zbt(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return __fumo_write_phy_reg_zbt(hw, offset, data, true, true);
}

int32_t fumo_access_phy_debug_regs_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data, bool read)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    hw->phy.addr = kLowPhyAddress;
    const bool vog = hw->phy.type == FUMO_PHY_TYPE_VOG;
    const uint32_t addressPort = vog ? kZbtDebugAddressVog : kZbtDebugAddress;
    const uint32_t dataPort = vog ? kZbtDebugDataVog : kZbtDebugData;
    int32_t status = fumo_write_phy_reg_mdic(hw, addressPort, static_cast<uint16_t>(offset & kZbtDebugMask));
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not write the Address Offset port register\n", __func__);
        return status;
    }
    status = Mdic(hw, dataPort, data, read);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not access the Data port register\n", __func__);
    }
    return status;
}
