// KEP_FLASH_INFO: the flash description inside each adapter record: the
// identified part, the mapped window, the bit-bang and flash-software
// registers the families fill, the opcodes of the part and the flash
// ownership the caller holds.
#pragma once

#include <cstdint>

typedef void (*KEP_FLASH_ACCESS_HOOK)(void *Adapter);

typedef struct {
    uint16_t FlashId;      // parallel: manufacturer << 8 | device; 0xFDFD generic JEDEC
    uint32_t WindowSize;   // length in bytes of the mapped flash window
    uint32_t FlashSize;    // size of the flash part in bytes
    uint8_t *WindowBase;   // mapped flash window; null when the flash is not mapped
    uint32_t BitBangControlRegister;
    uint32_t ClockMask;
    uint32_t ChipSelectMask;
    uint32_t BitBangDataRegister;
    uint32_t DataOutMask;
    uint32_t DataInMask;
    uint8_t DataInShift;
    KEP_FLASH_ACCESS_HOOK BeforeAccess;
    KEP_FLASH_ACCESS_HOOK AfterAccess;
    uint32_t FlashSoftwareControlRegister;
    uint32_t FlashSoftwareDataRegister;
    uint32_t FlashSoftwareCountRegister;
    uint16_t IdentifiedFlashId;
    uint32_t IdentifiedFlashSize;
    uint32_t SmallSectorSize;
    uint32_t LargeSectorSize;
    const char *PartName;
    uint32_t WriteStrategy;  // 0 page program, 1 word program, 2 not over the bit-banged lines
    uint8_t ChipEraseOpcode;
    uint8_t SmallSectorEraseOpcode;
    uint8_t LargeSectorEraseOpcode;
    uint8_t ReadOpcode;
    uint8_t ProgramOpcode;
    uint16_t WriteEnableOpcodes;  // low byte write enable, high byte status-register write enable
    uint8_t Unprotect;
    uint8_t SerialFlashIdentified;
    uint8_t ReadOwnershipHeld;   // the caller holds read ownership
    uint8_t WriteOwnershipHeld;  // the caller holds write ownership
} KEP_FLASH_INFO;
