// What the simulated Q36 generation (MAC types 13-17) has beyond its serial
// EEPROM:
// - on MAC types 13-15, which share their NVM through it, the inter-port
//   software semaphore (0x5B50: SMBI bit 0 taken by the read
//   that finds it clear, SWESMBI bit 1 owned when its write reads back set)
//   on the model the 10-gigabit firmware shares (sim_fw_semaphores.h), with
//   its smbi_held and swesmbi_held switches; the register lives in the
//   adapter's stored register file, so the other port and the next run see
//   what one left taken;
// - the MDIO software-ownership bit (0xF00 bit 5) is the stored register's:
//   a write of it reads back set, nobody else takes it;
// - the manageability configuration-done bit (0x1010 bit 18) of MAC types
//   13 and 14, always set (never under cfg_done_stuck);
// - the global reset (CTRL bit 26), which clears itself;
// - on MAC types 15-17 with `eeprom = flash`, the flash-backed NVM: 2048
//   words kept in the flash (the adapter's nvm.bin from byte 0) and read by
//   the hardware into its EEPROM words at power-on, on a reload (CTRL_EXT
//   bit 13) and on a global reset; EERD, EEWR and the EECD pins reach those
//   words, and only the commit (EECD bit 19 written set) puts them into the
//   flash. Bit 19 reads set for SIM_FW1_Q36_COMMIT_MS milliseconds of the
//   seam's clock while the commit runs; under nvm_update_stuck it never
//   clears and nothing is committed. EECD reports bits 16 and 15 both set.
#pragma once

#include <cstdint>

struct SimDevice;
struct SimFw1;
struct SimFw1Eeprom;
struct SimFw1Q36;

#define SIM_FW1_EEMNGCTL 0x1010u
#define SIM_FW1_EEMNGCTL_CFG_DONE 0x40000u
#define SIM_FW1_CTRL 0x0000u
#define SIM_FW1_CTRL_GLOBAL_RESET 0x04000000u
#define SIM_FW1_EECD_FLASH_COMMIT 0x80000u
#define SIM_FW1_Q36_FLASH_WORDS 2048u
#define SIM_FW1_Q36_COMMIT_MS 20u

// Whether a MAC type is of the generation.
bool SimFw1IsQ36Generation(uint32_t macType);

// Device side (sim_fw1.cpp), made after the EEPROM: null for other
// generations. A flash-backed EEPROM is turned to the words read from the flash.
SimFw1Q36 *SimFw1Q36Create(SimDevice *device, uint32_t macType, SimFw1Eeprom *eeprom);
void SimFw1Q36Release(SimFw1Q36 *q36);
// Register accesses it answers first: true when it took the access.
bool SimFw1Q36Read(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1Q36Write(SimFw1 *fw, uint32_t offset, uint32_t value);

// For tests: the flash-backed NVM's commits so far (0 without one).
uint64_t SimFw1Q36Commits(SimDevice *device);
