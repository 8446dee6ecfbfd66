// The 1-gigabit module's flash: where the flash window is, mapping and
// identifying the part, capping its size by what the EEPROM declares, the
// MAC's flash opcode register (FLOP), the serial-flash pins and FLSW
// addresses the generic flash layer drives, and the per-MAC flash
// accessors the operation slots hold (window, I/O port, LAN-on-motherboard
// flash, the chipset's software-sequenced flash controller).
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "olvi_slot_facts.h"  // the flash modes of MAC ids 70-72


// ---- Registers and bits --------------------------------------------------------------------

#define OLVI_EECD_FLASH_WRITE_MASK 0x30u      // bits 5-4: flash write enable 10, disable 01
#define OLVI_EECD_FLASH_WRITE_ENABLE 0x20u
#define OLVI_EECD_FLASH_WRITE_DISABLE 0x10u
#define OLVI_EECD_SIZE_SHIFT 11u              // bits 14-11: the configured flash size exponent
#define OLVI_EECD_SIZE_MASK 0xFu
#define OLVI_EECD_FLASH_COMMIT 0x80000u       // bit 19: flash present; commit request on MAC ids 30/31
#define OLVI_EECD_FLASH_BIT20 0x100000u
#define OLVI_EECD_SERIAL_FLASH 0x2000000u     // bit 25: Shadow RAM bank 1 valid, serial flash present

#define OLVI_REGISTER_FLA 0x1Cu               // flash access
#define OLVI_FLA_ERASE 0x80000000u
#define OLVI_FLA_BUSY 0x40000000u
#define OLVI_FLA_MODE_BIT6 0x40u              // set: flash mode 0 on MAC ids 70-72
#define OLVI_FLA_SIZE_SHIFT 17u               // bits 19-17: size exponent
#define OLVI_FLA_SIZE_MASK 0x7u

#define OLVI_REGISTER_FLOP 0x103Cu            // flash opcodes
#define OLVI_REGISTER_FLASH_CONFIG_Q64 0x5BBCu   // MAC id 66
#define OLVI_REGISTER_FLASH_CONFIG 0x5BFCu       // MAC ids 67 and above
#define OLVI_FLASH_CONFIG_SIZE_SHIFT 8u          // bits 10-8
#define OLVI_FLASH_CONFIG_SIZE_MASK 0x7u
#define OLVI_FLASH_CONFIG_BIT13 0x2000u
#define OLVI_FLASH_CONFIG_PRESENT 0x2700u
#define OLVI_REGISTER_FLASH_ID 0x12068u          // MAC ids 70 and above
#define OLVI_FLASH_WINDOW_OFFSET 0x20000u        // the flash window behind the first memory BAR

// Flash IDs of this module.
#define OLVI_FLASH_ID_NONE 0xFFFFu
#define OLVI_FLASH_ID_LOM 0xA086u
#define OLVI_FLASH_ID_PROTECTED_TABLE 0xFAFAu
#define OLVI_FLASH_ID_PROTECTED_SST 0xBF86u
#define OLVI_FLASH_ID_PROTECTED_ATMEL 0x1F86u
#define OLVI_FLASH_ID_PROTECTED_PMC 0x9D86u
#define OLVI_FLASH_ID_PROTECTED_NUMONYX 0x2086u
// A shared flash whose protection keeps it from being identified: its
// configuration is read from the register set.
#define OLVI_FLASH_ID_SHARED_PROTECTED 0x5086u

// The flash size a MAC id 30/31 flash is applied with.
#define OLVI_AMBRISK_CONFIGURED_BASE 0x80u
#define OLVI_AMBRISK_TRIAL_SIZE 0x100000u
#define OLVI_FLOP_PART_SIZE 0x80000u
#define OLVI_SHADOW_RAM_BYTES 0x2000u           // MAC id 31 keeps its Shadow RAM in the first 8 KB
#define OLVI_BLOCK_CHECKSUM_WORDS 63u
#define OLVI_BLOCK_CHECKSUM_BASE 0xBABAu

// ---- Map and identify ---------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviMapAndIdFlash(KEP_ADAPTER_HANDLE Handle);
// The flash address of the adapter (family record) from its BARs and flash
// configuration registers; 0xC86A200D when it is 0.
[[nodiscard]] KEP_STATUS _KepOlviFindFlashAddress(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetFlashOpcodesInRegisterSet(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetEepromFlashSize(KEP_ADAPTER_HANDLE Handle);

// ---- Identification ------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviIdentifyFlashFromPartTable(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviGetFlashIdFromFlop(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviGetConfiguredAmbriskFlashIdAndSize(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviGetAmbriskFlashIdAndSize(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviFillAndCommitShadowRam(KEP_ADAPTER_HANDLE Handle, uint8_t FirstOpcode,
                                                        uint8_t SecondOpcode, uint32_t SectorSize, uint32_t Flag);
// The 80-word Shadow RAM image the trial identification commits.
const uint16_t *_KepOlviTrialShadowRamImage(void);
#define OLVI_TRIAL_IMAGE_WORDS 80u

// ---- Serial-flash pins and FLSW registers --------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviSetSerialFlashPins(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetFlswRegisters(KEP_ADAPTER_HANDLE Handle);
void _KepOlviSelectSerialFlash(void *Adapter);
void _KepOlviDeselectSerialFlash(void *Adapter);

// ---- Accessors -----------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviGetFlashBaseAddress(KEP_ADAPTER_HANDLE Handle, void *Window, uint64_t *Address);
[[nodiscard]] KEP_STATUS _KepOlviGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepOlviGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *FlashId);
[[nodiscard]] KEP_STATUS _KepOlviGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *FlashInfo);
uint32_t _KepOlviGetFlashMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviEnableFlashWrite(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviDisableFlashWrite(KEP_ADAPTER_HANDLE Handle);

// ---- Erases --------------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviEraseFlashByFla(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviEraseFlashByFlaChecked(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviEraseFlashAboveShadowRam(KEP_ADAPTER_HANDLE Handle);

// ---- Images and blocks ---------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ73ReadFlashImageMemoryMappedIo(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                                             KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepOlviWriteQ39FlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                    KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepOlviCalculateBlockChecksum(void *Block);

// ---- Flash through the I/O-port window -----------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviReadFlashIo32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadFlashIo16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadFlashIo8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteFlashIo32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteFlashIo16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteFlashIo8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);

// ---- LAN-on-motherboard flash (MAC ids 50-62) ----------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviReadLomFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadLomFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadLomFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteLomFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteLomFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteLomFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepOlviEraseLomFlash(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviEraseLomFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);

// ---- The chipset's software-sequenced flash controller ------------------------------------

// Window offsets of the controller's software-sequencing registers.
#define OLVI_SSFC_ADDRESS 0x08u
#define OLVI_SSFC_DATA 0x10u
#define OLVI_SSFC_STATUS 0x90u          // 8-bit status; the 32-bit register holds the control in bits 31-8
#define OLVI_SSFC_PREFIX 0x94u
#define OLVI_SSFC_OPCODE_TYPE 0x96u
#define OLVI_SSFC_OPCODE_MENU 0x98u
#define OLVI_SSFC_OPCODE_MENU_HIGH 0x9Cu
#define OLVI_SSFC_HW_STATUS 0x04u        // bit 14 set: the software sequencer is locked out
#define OLVI_SSFC_HW_LOCKED 0x4000u
#define OLVI_SSFC_STATUS_BUSY 0x1u
#define OLVI_SSFC_STATUS_DONE 0x4u
#define OLVI_SSFC_STATUS_ERROR 0x8u
#define OLVI_SSFC_CONTROL_GO 0x2u
#define OLVI_SSFC_POLLS 5000u
#define OLVI_SSFC_ERASE_POLLS 15000000u

// How the controller's registers are reached: the mapped window by
// default; a test hands in its own (null restores the window).
typedef struct {
    uint32_t (*Read32)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset);
    uint16_t (*Read16)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset);
    uint8_t (*Read8)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset);
    void (*Write32)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t Value);
    void (*Write16)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint16_t Value);
    void (*Write8)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint8_t Value);
} OLVI_SSFC_REGISTERS;
void _KepOlviSsfcUseRegisters(const OLVI_SSFC_REGISTERS *Registers);

[[nodiscard]] KEP_STATUS _KepOlviSsfcWaitIdle(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviSsfcRunCycle(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Polls);
[[nodiscard]] KEP_STATUS _KepOlviSsfcReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviSsfcWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepOlviSsfcEraseFlash(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSsfcEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepOlviSsfcEnableFlashWrite(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSsfcDisableFlashWrite(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviReadSpiFlashId(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *FlashId);
[[nodiscard]] KEP_STATUS _KepOlviSsfcIdentifyFlash(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSsfcSizeFromDescriptor(KEP_ADAPTER_HANDLE Handle);
