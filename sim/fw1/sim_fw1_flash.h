// The flash registers of the simulated 1-gigabit controller in front of its
// serial flash chip (sim_spi_flash.h), for an adapter whose description
// names one: the flash access register FLA (0x1C: the chip's bit-banged
// pins on the generations before Q70, bit 31 a whole-chip erase, bit 30 busy
// while it runs, bits 19-17 the chip's size exponent over 64 KB), the flash
// configuration register (0x5BBC on Q64, 0x5BFC from Q73 on: bits 10-8 the
// size exponent, bit 13 set) and, on Q70 and Q71, the flash ID register
// 0x12068 (manufacturer in bits 15-8, type in 23-16, capacity in 31-24) and
// the pins at 0x1201C. FLOP (0x103C) is a stored register. Without a chip
// these offsets keep the stored register file's behaviour. A Q70 or Q71
// described with `flash_access = disabled` reads FLA bit 6 set: its
// firmware keeps software away from the flash. Fault switches
// fla_erase_stuck: the erase never ends (bit 30 stays set) and erases
// nothing; flash_protection_off: that bit 6 reads clear.
#pragma once

#include <cstdint>

struct SimFw1;

#define SIM_FW1_FLA 0x1Cu
#define SIM_FW1_FLA_ERASE 0x80000000u
#define SIM_FW1_FLA_BUSY 0x40000000u
#define SIM_FW1_FLA_SIZE_SHIFT 17u
#define SIM_FW1_FLA_PINS 0x3Fu
// Q70 and Q71: the firmware keeps software away from the flash (flash mode 0).
#define SIM_FW1_FLA_ACCESS_DISABLED 0x40u
#define SIM_FW1_Q7X_FLASH_PINS 0x1201Cu
#define SIM_FW1_FLASH_CONFIG_Q64 0x5BBCu
#define SIM_FW1_FLASH_CONFIG 0x5BFCu
#define SIM_FW1_FLASH_CONFIG_BIT13 0x2000u
#define SIM_FW1_FLASH_CONFIG_SIZE_SHIFT 8u
#define SIM_FW1_FLASH_ID 0x12068u

// The register offset of a MAC type's bit-banged flash pins.
uint32_t SimFw1FlashPinRegister(uint32_t macType);
// The chip's size exponent over 64 KB (0-7) as the registers report it.
uint32_t SimFw1FlashSizeExponent(uint32_t chipBytes);

// Register accesses: true when the offset is one of the flash registers of
// an adapter with a chip.
bool SimFw1FlashRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1FlashWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
