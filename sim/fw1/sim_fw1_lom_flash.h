// The chipset flash of the simulated LAN-on-motherboard MACs (MAC types
// 19-30): the flash controller's window with its hardware-sequenced cycles
// (region register, status, control, address, data) and its
// software-sequenced cycles (status/control, prefix opcodes, opcode types
// and the opcode menu), over the adapter's nvm.bin bytes from byte 0, which
// are the flash: erasing sets bytes to 0xFF, programming can only clear
// bits. The NVM region is the first 8 KiB: two banks of 2048 words, bank 0
// at byte 0 and bank 1 at byte 4096; a new adapter's bank 0 holds the built
// NVM words with a valid signature (word 0x13 bits 15-14 = 10b) and its
// checksum-valid bit set, bank 1 is erased.
//
// Up to MAC type 24 the window is the function's second memory BAR (the
// module maps 0xA0 bytes there); from type 25 on it is register offset
// 0xE000 of BAR0, the MAC strap register (0x000C) sizing the bank in bits
// 5-1 ((n + 1) x 1024 words). EECD stays the stored register: it reports
// no valid bank, so the shared code reads the banks' signatures.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_host.h"

struct SimDevice;
struct SimFw1;
struct SimFw1EepromShape;
struct SimFw1LomFlash;

// ---- Window -------------------------------------------------------------------------------
#define SIM_FW1_LOM_WINDOW_CSR 0xE000u       // from MAC type 25: the window in BAR0
#define SIM_FW1_LOM_WINDOW_BAR 0x800000u     // up to type 24: offset of the second memory BAR from BAR0
#define SIM_FW1_LOM_WINDOW_SIZE 0xA0u
#define SIM_FW1_LOM_STRAP 0x000Cu

// Hardware sequencing.
#define SIM_FW1_LOM_REGION 0x00u             // bits 12-0 first, 28-16 last 4 KiB sector of the region
#define SIM_FW1_LOM_STATUS 0x04u             // 16 bits
#define SIM_FW1_LOM_CONTROL 0x06u            // 16 bits
#define SIM_FW1_LOM_ADDRESS 0x08u
#define SIM_FW1_LOM_DATA 0x10u               // data bytes from here on
#define SIM_FW1_LOM_DATA_BYTES 64u
#define SIM_FW1_LOM_STATUS_DONE 0x0001u
#define SIM_FW1_LOM_STATUS_ERROR 0x0002u
#define SIM_FW1_LOM_STATUS_ACCESS_ERROR 0x0004u
#define SIM_FW1_LOM_STATUS_ERASE_SHIFT 3u
#define SIM_FW1_LOM_STATUS_IN_PROGRESS 0x0020u
#define SIM_FW1_LOM_STATUS_DESCRIPTOR_VALID 0x4000u
#define SIM_FW1_LOM_CONTROL_GO 0x0001u

// Software sequencing.
#define SIM_FW1_LOM_SW_STATUS 0x90u          // 8 bits; the 24-bit control follows at 0x91
#define SIM_FW1_LOM_SW_PREFIX 0x94u
#define SIM_FW1_LOM_SW_TYPES 0x96u
#define SIM_FW1_LOM_SW_MENU 0x98u            // 8 opcode bytes
#define SIM_FW1_LOM_SW_IN_PROGRESS 0x01u
#define SIM_FW1_LOM_SW_DONE 0x04u
#define SIM_FW1_LOM_SW_ERROR 0x08u

// The NVM region.
#define SIM_FW1_LOM_BANK_BYTES 4096u
#define SIM_FW1_LOM_NVM_WORDS 2048u
#define SIM_FW1_LOM_SIGNATURE_WORD 0x13u

// ---- The adapter --------------------------------------------------------------------------
// Whether a MAC type keeps its NVM in the chipset flash.
bool SimFw1HasLomFlash(uint32_t macType);
// The shape of the words a new LOM adapter's bank 0 starts with (false: not a LOM adapter).
bool SimFw1LomFlashShapeOf(const SimAdapter &adapter, SimFw1EepromShape *shape);
// Gives built words of a LOM adapter the bank signature in word 0x13 and
// the checksum-valid bit of its MAC type, and makes the checksum right
// again (one off under eeprom_checksum = broken). Other adapters' words are
// left alone.
void SimFw1LomFlashSignWords(const SimAdapter &adapter, std::vector<uint16_t> *words);

// ---- Device side (sim_fw1.cpp) -----------------------------------------------------------
SimFw1LomFlash *SimFw1LomFlashCreate(SimDevice *device, uint32_t macType);
void SimFw1LomFlashRelease(SimFw1LomFlash *flash);
// Dword register accesses (the window and the strap register from type
// 25): true when the offset is the model's.
bool SimFw1LomFlashRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1LomFlashWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// An access of 1, 2 or 4 bytes at an offset from BAR0 (the own kernel
// access driver's register methods): true when it lies in the device's
// flash-controller window, which then answers it.
bool SimFw1LomFlashMemoryAccess(SimDevice *device, uint64_t offsetFromBar0, uint32_t width, bool write,
                                uint32_t *value);

// ---- What tests look at ------------------------------------------------------------------
// Erase block size code of the status register (0: 256 bytes, 1: 4 KiB,
// the default, 2: 8 KiB, 3: 64 KiB), per process; false without the model.
bool SimFw1LomFlashSetEraseCode(SimDevice *device, uint32_t code);
// Cycles run since the device was made: hardware-sequenced reads, writes
// and erases, and software-sequenced cycles.
struct SimFw1LomFlashCounts {
    uint64_t reads = 0;
    uint64_t writes = 0;
    uint64_t erases = 0;
    uint64_t softwareCycles = 0;
    std::vector<uint32_t> eraseAddresses;   // the flash address of each erase
    std::vector<uint8_t> softwareOpcodes;   // the opcode of each software cycle (prefix opcodes included)
};
SimFw1LomFlashCounts SimFw1LomFlashCountsOf(SimDevice *device);
