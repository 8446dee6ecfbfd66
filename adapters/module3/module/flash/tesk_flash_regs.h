// The registers and bits the flash routines of the J46 and J47 generations
// read and write, the register access they share (a failed read counts as
// 0), and the generation tests they branch on.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "tesk_i.h"

// EEC.
#define TESK_EEC_FLASH_PRESENT 0x00000100u
#define TESK_EEC_SECOND_BANK 0x02000000u
#define TESK_EEC_FLASH_WRITE_MASK 0x00000030u
#define TESK_EEC_FLASH_WRITE_ENABLED 0x00000020u
#define TESK_EEC_FLASH_WRITE_DISABLED 0x00000010u

// FLA: the bit-banged SPI lines, the access handshake, the J46 erase.
#define TESK_FLA_CLOCK 0x00000001u
#define TESK_FLA_CHIP_SELECT 0x00000002u
#define TESK_FLA_DATA_OUT 0x00000004u
#define TESK_FLA_DATA_IN 0x00000008u
#define TESK_FLA_DATA_IN_SHIFT 3u
#define TESK_FLA_REQUEST 0x00000010u
#define TESK_FLA_GRANT 0x00000020u
#define TESK_FLA_FLASH_MODE_NORMAL 0x00000040u
#define TESK_FLA_SECTOR_SHIFT 20u
#define TESK_FLA_SECTOR_KEEP_MASK 0xE00FFFFFu
#define TESK_FLA_SECTOR_ERASE 0x20000000u
#define TESK_FLA_BUSY 0x40000000u
#define TESK_FLA_DEVICE_ERASE 0x80000000u

// FWSM.
#define TESK_FWSM_RECOVERY_MODE 0x00000020u
#define TESK_FWSM_FW_VALID 0x00008000u

// The fourth register of the register table: its bit 6 reloads the PHY.
#define TESK_FACTPS_CTRL_PHY_RELOAD 0x00000040u

// Fixed registers.
#define TESK_REG_FLOP 0x1013Cu

// 4 KB flash sectors and pointer units.
#define TESK_FLASH_SECTOR_BYTES 4096u
// J46 sector numbers fit bits 20-28 of FLA.
#define TESK_J46_SECTOR_LIMIT 512u
#define TESK_J46_ALL_SECTORS 0xFFFFFFFFu

// The flash routines' debug category.
#define TESK_FLASH_DEBUG (KEP_DEBUG_INIT | KEP_DEBUG_FLASH)

// The register-table entries of a handle; null without an interface.
const tesk_reg_values *_KepTeskFlashRegisters(KEP_ADAPTER_HANDLE Handle);
// A register read that answers 0 when the read fails.
uint32_t _KepTeskFlashRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset);
void _KepTeskFlashWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);

inline bool _KepTeskIsJ47Family(uint64_t MacType)
{
    return MacType == KEP_MAC_TYPE_10G_J47 || MacType == KEP_MAC_TYPE_10G_J47EM_X ||
           MacType == KEP_MAC_TYPE_10G_J47EM_A;
}
inline bool _KepTeskIsJ47OrLater(uint64_t MacType)
{
    return _KepTeskIsJ47Family(MacType) || MacType == KEP_MAC_TYPE_10G_J63;
}

// The hooks of the bit-banged SPI description: flash ownership for reading
// and the FLA access handshake around each serial access.
[[nodiscard]] KEP_STATUS _KepTeskAcquireSpiAccess(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskReleaseSpiAccess(KEP_ADAPTER_STRUCTURE *Adapter);
