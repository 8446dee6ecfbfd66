// Registers and bits of the integrated-NVM MAC (Q70) and the 2.5-gigabit MAC
// (Q71) that their shared code uses besides those of fumo_nvm.h: the flash
// update bits of EECD, the software semaphore and SW_FW_SYNC, the shadow-RAM
// write register, the iNVM dwords and their record format, the registers of
// the PLL start-up workaround, and Q71's LED, PHY power, EEE and FLSW
// registers.
#pragma once

#include <cstdint>

// ---- Device control and status ----------------------------------------------------------
#define FUMO_Q7X_CTRL 0x00000u
#define FUMO_Q7X_CTRL_SLU 0x00000040u              // set link up
#define FUMO_Q7X_CTRL_SPEED_BITS 0x00001800u       // forced-speed bits 12-11
#define FUMO_Q7X_CTRL_RST 0x04000000u              // global reset
#define FUMO_Q7X_CTRL_PHY_RST 0x80000000u
#define FUMO_Q7X_CTRL_EXT_PLL_BITS 0x00140000u     // CTRL_EXT bits 18 and 20 (PLL workaround)
#define FUMO_Q7X_ICR 0x000C0u                      // interrupt cause, read to clear
#define FUMO_Q7X_IMC 0x000D8u                      // interrupt mask clear
#define FUMO_Q7X_IMC_ALL 0xFFFFFFFFu
#define FUMO_Q7X_RCTL 0x00100u
#define FUMO_Q7X_TCTL 0x00400u
#define FUMO_Q7X_TCTL_PSP 0x00000008u              // pad short packets, transmitter off
#define FUMO_Q7X_RESET_SETTLE_MS 10u

// ---- EECD: flash presence and the flash update ---------------------------------------------
#define FUMO_Q7X_EECD_ADDR_BITS 0x00000400u        // 16 address bits (Q71)
#define FUMO_Q7X_EECD_SIZE_SHIFT 11u               // bits 14-11: size exponent - 6
#define FUMO_Q7X_EECD_SIZE_MASK 0x0000000Fu
#define FUMO_Q7X_EECD_FLUPD 0x00800000u            // start the flash update
#define FUMO_Q7X_EECD_SEC1VAL 0x02000000u          // Q71: bank 1 is the active one
#define FUMO_Q7X_EECD_FLUDONE 0x04000000u          // flash update done
#define FUMO_Q7X_NVM_WORD_SIZE_BASE_SHIFT 6u
#define FUMO_Q7X_NVM_MAX_SIZE_EXPONENT 15u
#define FUMO_Q7X_FLUDONE_ATTEMPTS 20000u
#define FUMO_Q7X_FLUDONE_DELAY_US 5u

// ---- Management EEPROM control: configuration done ----------------------------------------------
#define FUMO_Q7X_EEMNGCTL 0x01010u
#define FUMO_Q7X_EEMNGCTL_CFG_DONE 0x00040000u     // bit 18
#define FUMO_Q7X_CFG_DONE_ATTEMPTS 100u
#define FUMO_Q7X_CFG_DONE_DELAY_MS 1u

// ---- Semaphores -----------------------------------------------------------------------------
#define FUMO_Q7X_SWSM 0x05B50u
#define FUMO_Q7X_SWSM_SMBI 0x00000001u
#define FUMO_Q7X_SWSM_SWESMBI 0x00000002u
#define FUMO_Q7X_FWSM 0x05B54u
#define FUMO_Q7X_FWSM_FW_VALID 0x00008000u         // bit 15
#define FUMO_Q7X_SW_FW_SYNC 0x05B5Cu
#define FUMO_Q7X_SW_FW_SYNC_FW_SHIFT 16u           // the firmware's copy of a software bit
#define FUMO_Q7X_SEMAPHORE_DELAY_US 50u
#define FUMO_Q7X_SWFW_ATTEMPTS 200u
#define FUMO_Q7X_SWFW_DELAY_MS 5u

// ---- Shadow RAM ------------------------------------------------------------------------------
#define FUMO_Q7X_SRWR 0x12018u                     // same layout as the EEPROM read register
#define FUMO_Q7X_SRWR_ATTEMPTS 100000u
#define FUMO_Q7X_SRWR_DELAY_US 5u
#define FUMO_Q7X_SR_CHUNK_WORDS 512u               // words per semaphore hold
#define FUMO_Q7X_LED_DEFAULT_WORD 0x0004u
#define FUMO_Q7X_LED_DEFAULT_SERDES 0x0118u
#define FUMO_Q7X_LED_DEFAULT_COPPER 0x0819u
#define FUMO_Q7X_NVM_WORD_ERASED 0xFFFFu

// ---- iNVM ------------------------------------------------------------------------------------
#define FUMO_INVM_DATA 0x12120u                    // + 4 x n
#define FUMO_INVM_SIZE 64u                         // dwords
#define FUMO_INVM_RECORD_TYPE_MASK 0x00000007u
#define FUMO_INVM_RECORD_END 0u                    // not yet programmed
#define FUMO_INVM_RECORD_WORD_AUTOLOAD 1u
#define FUMO_INVM_RECORD_CSR_AUTOLOAD 2u
#define FUMO_INVM_RECORD_RSA_KEY 4u
#define FUMO_INVM_CSR_AUTOLOAD_DWORDS 1u           // dwords following the record
#define FUMO_INVM_RSA_KEY_DWORDS 8u
#define FUMO_INVM_WORD_ADDRESS_SHIFT 9u            // bits 15-9
#define FUMO_INVM_WORD_ADDRESS_MASK 0x7Fu
#define FUMO_INVM_WORD_DATA_SHIFT 16u              // bits 31-16

// ---- PLL start-up workaround of flashless parts -------------------------------------------------
#define FUMO_INVM_WORD_PLL 0x0Au                   // autoload word of the PLL set-up
#define FUMO_INVM_WORD_PLL_DEFAULT 0x202Fu
#define FUMO_Q7X_MDICNFG 0x00E04u
#define FUMO_Q7X_MDICNFG_EXT_MDIO 0x80000000u
#define FUMO_Q7X_WUC 0x05800u                      // wake-up control
#define FUMO_Q7X_EEARBC 0x12024u                   // NVM autoload
#define FUMO_Q7X_PCI_PMCSR 0x44u                   // PCI power-management control word
#define FUMO_Q7X_PCI_PMCSR_STATE_MASK 0x0003u
#define FUMO_Q7X_PCI_PMCSR_D3 0x0003u

// ---- Q71: LEDs, PHY power, EEE -------------------------------------------------------------------
#define FUMO_Q71_LEDCTL 0x00E00u
#define FUMO_Q71_LEDCTL_BLINK_CLEAR 0x000F0F20u    // bits 5, 8-11 and 16-19
#define FUMO_Q71_LEDCTL_BLINK 0x00008000u          // bit 15
#define FUMO_Q71_PHPM 0x00E14u
#define FUMO_Q71_PHPM_SPD_EN 0x00000020u           // bit 5, cleared for copper
#define FUMO_Q71_PHPM_D0_LPLU 0x00000840u          // bits 6 and 11
#define FUMO_Q71_PHPM_D3_LPLU 0x00001208u          // bits 3, 9 and 12
#define FUMO_Q71_IPCNFG 0x00E38u                   // EEE advertisement
#define FUMO_Q71_IPCNFG_EEE_2_5G 0x00000010u       // bit 4: the first flag
#define FUMO_Q71_IPCNFG_EEE_1G 0x00000008u         // bit 3: the second
#define FUMO_Q71_IPCNFG_EEE_100M 0x00000004u       // bit 2: the third
#define FUMO_Q71_EEER 0x00E30u                     // low-power-idle control
#define FUMO_Q71_EEER_LPI_BITS 0x00070000u         // bits 18-16
#define FUMO_Q71_EEE_SU 0x00E34u
#define FUMO_Q71_EEE_SU_LPI_CLK_STP 0x00800000u    // bit 23

// ---- Q71: FLSW flash programming ------------------------------------------------------------------
#define FUMO_Q71_FLSWCTL 0x12048u
#define FUMO_Q71_FLSWCTL_DONE 0x40000000u          // ready for a command
#define FUMO_Q71_FLSWCTL_CMDV 0x10000000u          // command accepted
#define FUMO_Q71_FLSWDATA 0x1204Cu
#define FUMO_Q71_FLSWCNT 0x12050u                  // bytes of the next write
#define FUMO_Q71_FLSWCNT_MAX 4095u
#define FUMO_Q71_FLSECU 0x12114u
#define FUMO_Q71_FLSECU_BLK_SW_ACCESS 0x00000004u  // software flash programming not to be done
#define FUMO_Q71_FLSW_ERASE_SECTOR 0x02000000u
#define FUMO_Q71_FLSW_WRITE 0x01000000u
#define FUMO_Q71_FLSW_CMD_ATTEMPTS 1000u
#define FUMO_Q71_FLSW_CMD_DELAY_US 5u
#define FUMO_Q71_FLASH_BANK1_BYTE 0x1000u          // bank 1 of the Shadow RAM copy in the flash
#define FUMO_Q71_FLASH_SECTOR_WORDS 0x800u
#define FUMO_Q71_FLASH_BURST_BYTES 2u
#define FUMO_Q71_FLASH_WORD_DELAY_US 1000u
