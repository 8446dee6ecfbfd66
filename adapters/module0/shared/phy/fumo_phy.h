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

// ---- PHY types (fumo_phy_part.type); 0 means not identified ---------------------------
#define FUMO_PHY_TYPE_UNKNOWN 0u
// FUMO_PHY_TYPE_NONE (1) is in fumo_hw.h.
#define FUMO_PHY_TYPE_M88 2u
#define FUMO_PHY_TYPE_KYT 3u          // first generation, set by the Q16 generation
#define FUMO_PHY_TYPE_KYT2 4u
#define FUMO_PHY_TYPE_Q67 5u
#define FUMO_PHY_TYPE_KYT3 6u
#define FUMO_PHY_TYPE_ZAV 7u
#define FUMO_PHY_TYPE_STV 8u
#define FUMO_PHY_TYPE_VOG 9u          // the first PHY of the VOG chipsets
#define FUMO_PHY_TYPE_Q63 10u
#define FUMO_PHY_TYPE_VOG_EEE 11u     // the later, EEE-capable VOG PHYs
#define FUMO_PHY_TYPE_VOG_EEE2 12u
#define FUMO_PHY_TYPE_Q64 13u         // the internal PHY of the Q64 generation
#define FUMO_PHY_TYPE_VF 14u          // virtual function: no PHY
#define FUMO_PHY_TYPE_M88_INTERNAL 15u
#define FUMO_PHY_TYPE_GPY 16u

// ---- PHY identifiers (register 2 << 16 | register 3 & 0xFFF0) --------------------------
// The m88 family.
#define FUMO_PHY_ID_M88_0C20 0x01410C20u
#define FUMO_PHY_ID_M88_0C30 0x01410C30u
#define FUMO_PHY_ID_M88_0C50 0x01410C50u
#define FUMO_PHY_ID_M88_0C90 0x01410C90u
#define FUMO_PHY_ID_M88_0CC0 0x01410CC0u
#define FUMO_PHY_ID_M88_0CD0 0x01410CD0u
#define FUMO_PHY_ID_M88_0DC0 0x01410DC0u
#define FUMO_PHY_ID_M88E1512 0x01410DD0u
#define FUMO_PHY_ID_M88_0DF0 0x01410DF0u
#define FUMO_PHY_ID_M88E1543 0x01410EA0u
// The m88-type internal PHY and the GPY PHY.
#define FUMO_PHY_ID_M88_INTERNAL 0x01410C00u
#define FUMO_PHY_ID_GPY 0x67C9DC00u
// The maker's own PHYs (vendor word 0x04B1).
#define FUMO_PHY_ID_KYT 0x04B10030u   // first generation (the Q16 generation)
#define FUMO_PHY_ID_KYT2 0x04B10040u
#define FUMO_PHY_ID_Q67 0x04B10050u
#define FUMO_PHY_ID_KYT3 0x04B10060u
#define FUMO_PHY_ID_ZAV_A 0x04B10070u
#define FUMO_PHY_ID_ZAV_B 0x04B10080u
#define FUMO_PHY_ID_ZAV_C 0x04B10090u
#define FUMO_PHY_ID_ZAV_D 0x04B100A0u
#define FUMO_PHY_ID_STV_A 0x04B10100u
#define FUMO_PHY_ID_STV_B 0x04B10110u
#define FUMO_PHY_ID_VOG_A 0x04B10200u
#define FUMO_PHY_ID_VOG_B 0x04B10210u
#define FUMO_PHY_ID_VOG_C 0x04B10220u
#define FUMO_PHY_ID_VOG_D 0x04B10230u
#define FUMO_PHY_ID_Q63_A 0x04B10300u  // the four Q63 identifiers are consecutive
#define FUMO_PHY_ID_Q63_B 0x04B10310u
#define FUMO_PHY_ID_Q63_C 0x04B10320u
#define FUMO_PHY_ID_Q63_D 0x04B10330u
#define FUMO_PHY_ID_VOG_EEE 0x04B10400u
#define FUMO_PHY_ID_VOG_EEE2 0x04B10410u
#define FUMO_PHY_ID_Q64 0x04B10500u

// One row of the identifier table.
struct fumo_phy_id_row {
    uint32_t id;
    uint32_t type;
};
// The identifier table, one row per identifier.
extern const fumo_phy_id_row fumo_phy_id_table[];
extern const uint32_t fumo_phy_id_count;

// ---- Registers ------------------------------------------------------------------------
#define FUMO_MDIC 0x00020u
#define FUMO_MDIC_DATA_MASK 0x0000FFFFu
#define FUMO_MDIC_REG_SHIFT 16u
#define FUMO_MDIC_REG_MASK 0x001F0000u
#define FUMO_MDIC_PHY_SHIFT 21u
#define FUMO_MDIC_OP_WRITE 0x04000000u
#define FUMO_MDIC_OP_READ 0x08000000u
#define FUMO_MDIC_READY 0x10000000u
#define FUMO_MDIC_ERROR 0x40000000u
#define FUMO_MDIC_MAX_REG 0x1Fu
#define FUMO_I2CCMD 0x01028u
#define FUMO_I2CCMD_REG_SHIFT 16u
#define FUMO_I2CCMD_PHY_SHIFT 24u
#define FUMO_I2CCMD_OP_READ 0x08000000u
#define FUMO_I2CCMD_READY 0x20000000u
#define FUMO_I2CCMD_ERROR 0x80000000u
#define FUMO_I2CCMD_MAX_REG 0xFFu
#define FUMO_I2CCMD_MAX_PHY 7u
#define FUMO_SFP_MAX_ADDRESS 511u
#define FUMO_TRLW_CTRL 0x00034u
#define FUMO_TRLW_READ_ENABLE 0x00200000u
#define FUMO_MPHY_ADDR_CTRL 0x00024u
#define FUMO_MPHY_BUSY 0x00010000u
#define FUMO_MPHY_ADDRESS_OVERRIDE 0x20000000u
#define FUMO_MPHY_ENABLE_ACCESS 0x40000000u
#define FUMO_MPHY_ACCESS_DISABLED 0x80000000u
#define FUMO_MPHY_DATA 0x00E10u
#define FUMO_MANC 0x05820u
#define FUMO_MANC_BLK_PHY_RST_ON_IDE 0x00040000u

// ---- PHY registers the accessors use -------------------------------------------------
#define FUMO_PHY_REG_ID1 2u
#define FUMO_PHY_REG_ID2 3u
#define FUMO_PHY_REG_MMD_CTRL 13u        // MMD access control: device, 0x4000 data
#define FUMO_PHY_REG_MMD_DATA 14u        // MMD address, then data
#define FUMO_PHY_MMD_DATA_NO_INCREMENT 0x4000u
#define FUMO_PHY_REG_PAGE_22 22u         // page select of the STV, STV 2 and Q79 schemes
#define FUMO_PHY_REG_PAGE_31 31u         // page select of the KYT scheme
#define FUMO_PHY_MAX_UNPAGED_REG 15u     // registers 0..15 are on every page

// ---- Paged register addresses --------------------------------------------------------
// Bits 4..0 the register's low five bits, 20..5 the page, 31..21 the
// register's upper bits.
#define FUMO_PHY_PAGE_SHIFT 5u
#define FUMO_PHY_UPPER_SHIFT 21u
#define FUMO_PHY_WAKEUP_PAGE 800u        // STV/ZBT wake-up registers
#define FUMO_PHY_PORT_CTRL_PAGE 769u     // the page that opens the wake-up window
#define FUMO_PHY_HIGH_PAGES 768u         // pages from here on are on PHY address 1
inline constexpr uint32_t fumo_phy_paged_address(uint32_t page, uint32_t reg)
{
    return (reg & 0x1Fu) | (page << FUMO_PHY_PAGE_SHIFT) | ((reg & ~0x1Fu) << (FUMO_PHY_UPPER_SHIFT - FUMO_PHY_PAGE_SHIFT));
}
inline constexpr uint32_t fumo_phy_page_of(uint32_t offset) { return (offset >> FUMO_PHY_PAGE_SHIFT) & 0xFFFFu; }
inline constexpr uint32_t fumo_phy_reg_of(uint32_t offset)
{
    return (offset & 0x1Fu) | ((offset >> (FUMO_PHY_UPPER_SHIFT - FUMO_PHY_PAGE_SHIFT)) & ~0x1Fu);
}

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

// ---- Internals: the accessors behind the wrappers -------------------------------------
// KYT: locked = the caller holds the PHY semaphore.
int32_t __fumo_read_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t *data, bool locked);
int32_t __fumo_write_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t data, bool locked);
// ZBT: page_set = the page is selected already.
int32_t __fumo_read_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t *data, bool locked, bool page_set);
int32_t __fumo_write_phy_reg_zbt(fumo_hw *hw, uint32_t offset, uint16_t data, bool locked, bool page_set);
int32_t __fumo_read_trlw_reg(fumo_hw *hw, uint32_t offset, uint16_t *data, bool locked);
int32_t __fumo_write_trlw_reg(fumo_hw *hw, uint32_t offset, uint16_t data, bool locked);
// MMD through registers 13/14 with the PHY read/write operations.
int32_t __fumo_access_xmdio_reg(fumo_hw *hw, uint16_t address, uint8_t dev_addr, uint16_t *data, bool read);
