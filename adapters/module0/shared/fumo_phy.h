// PHY register access of the 1-gigabit shared code: the accessor families
// (MDIC, I2C, the paged PHY families, MMD, the Trallow interconnect and the
// mPHY), PHY identification and address search, the reset-block check, the
// retry switch, SFP bytes over I2CCMD, and the wake-up and debug register
// windows. The plain accessors take and release the PHY semaphore through the
// PHY acquire/release operations; the _locked forms expect the caller to hold
// it; the _page forms assume the page is already selected.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// Register 0..31 of the PHY at the record's address through MDIC.
int32_t fumo_read_phy_reg_mdic(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_mdic(fumo_hw *hw, uint32_t offset, uint16_t data);
// The same over I2CCMD (SGMII PHYs).
int32_t fumo_read_phy_reg_i2c(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_i2c(fumo_hw *hw, uint32_t offset, uint16_t data);

// Paged PHY families.
int32_t fumo_read_phy_reg_m88(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_m88(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_kyt_locked(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_kyt_locked(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_stv(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_stv(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_stv2(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_stv2(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_zbt_locked(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_zbt_locked(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_page_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_page_zbt(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_q79(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_q79(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_gpy(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_gpy(fumo_hw *hw, uint32_t offset, uint16_t data);
// KYT page select (the value is page << 5).
int32_t fumo_set_page_kyt(fumo_hw *hw, uint16_t page);
// The PHY address a STV or ZBT register lives at.
uint32_t fumo_stv_phy_address(uint32_t offset);
uint32_t fumo_zbt_phy_address(uint32_t page);

// The Trallow interconnect registers 0..31.
int32_t fumo_read_trlw_reg_generic(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_trlw_reg_generic(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_trlw_reg_locked(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_trlw_reg_locked(fumo_hw *hw, uint32_t offset, uint16_t data);

// mPHY: 16-bit address, 32-bit data; line_override selects the override path.
int32_t fumo_read_phy_reg_mphy(fumo_hw *hw, uint32_t address, uint32_t *data, bool line_override);
int32_t fumo_write_phy_reg_mphy(fumo_hw *hw, uint32_t address, uint32_t data, bool line_override);
bool fumo_is_mphy_ready(fumo_hw *hw);

// MMD registers through registers 13/14.
int32_t fumo_read_xmdio_reg(fumo_hw *hw, uint16_t addr, uint8_t dev_addr, uint16_t *data);
int32_t fumo_write_xmdio_reg(fumo_hw *hw, uint16_t addr, uint8_t dev_addr, uint16_t data);

// Identification.
int32_t fumo_get_phy_id(fumo_hw *hw);
uint32_t fumo_phy_type_for_id(uint32_t phy_id);
int32_t fumo_find_phy_address(fumo_hw *hw);
// FUMO_BLK_PHY_RESET when manageability blocks a PHY reset, else 0.
int32_t fumo_check_reset_block_generic(fumo_hw *hw);
// Retry count saved and set to 0 / set back.
void fumo_disable_phy_retry_mechanism(fumo_hw *hw, uint32_t *phy_retries_original);
void fumo_enable_phy_retry_mechanism(fumo_hw *hw, uint32_t phy_retries_original);

// SFP module bytes (address up to 511) over I2CCMD.
int32_t fumo_read_sfp_data_byte(fumo_hw *hw, uint16_t offset, uint8_t *data);
int32_t fumo_write_sfp_data_byte(fumo_hw *hw, uint16_t offset, uint8_t data);

// STV wake-up registers (page 800) and ZBT debug registers.
int32_t fumo_enable_phy_wakeup_reg_access_stv(fumo_hw *hw, uint16_t *phy_reg);
int32_t fumo_disable_phy_wakeup_reg_access_stv(fumo_hw *hw, uint16_t *phy_reg);
int32_t fumo_access_phy_wakeup_reg_stv(fumo_hw *hw, uint32_t offset, uint16_t *data, bool read, bool page_set);
int32_t fumo_access_phy_debug_regs_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data, bool read);
