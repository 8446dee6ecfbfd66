// The manageability firmware of a simulated 1-gigabit controller of the
// server family and later (MAC types 31-38): its state register FWSM, the
// host interface control register HICR with the 1792-byte RAM behind it,
// the firmware reset status and the RAM page register of a firmware load.
// The firmware takes a command when the host sets HICR's command bit and
// answers it the next time the host looks at HICR: it checks the command's
// checksum, runs the commands it models and answers any other with its
// failure status. Per process; the MAC address it writes lands in the
// adapter's nvm.bin. The Q38 (MAC type 15) has the firmware too, with its
// manageability engine (sim_fw1_xrq.h) and without the firmware load.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;
struct SimFw1;

// ---- Registers and bits ------------------------------------------------------------------
#define SIM_FW1_HI_RAM 0x8800u
#define SIM_FW1_HI_RAM_SIZE 1792u
#define SIM_FW1_HI_PAGE 0x8F40u          // RAM page of a firmware load: (page + 64) * 1024
#define SIM_FW1_FW_STATUS 0x1500u        // firmware reset status, cleared by a read
#define SIM_FW1_FW_STATUS_RESET 0x40000u // the firmware was reset

#define SIM_FW1_HICR_ENABLE 0x1u         // host interface enabled (a valid firmware runs)
#define SIM_FW1_HICR_COMMAND 0x2u        // command pending
#define SIM_FW1_HICR_STATUS_VALID 0x4u
#define SIM_FW1_HICR_RESET_ENABLE 0x40u
#define SIM_FW1_HICR_RESET 0x80u
#define SIM_FW1_HICR_MEMORY_BASE 0x200u  // the firmware can be loaded by the host (MAC types 36 on)

#define SIM_FW1_FWSM_VALID 0x8000u
#define SIM_FW1_FWSM_MODE_SHIFT 1u
#define SIM_FW1_FWSM_MODE_MASK 0xEu
#define SIM_FW1_FW_MODE_LOADING 4u       // after a load reset: waits for the image

// ---- Commands ------------------------------------------------------------------------------
// A command: byte 0 the command, 1 the data length, 2 the status (the
// reply's: 1 done, 2 refused), 3 the checksum that makes bytes 0 .. 3 +
// length add up to 0; the data from byte 4. The DHCP information has an
// 8-byte header instead: byte 0 0x40, 1 the checksum of header and data,
// 6-7 the data length; the data from byte 8.
#define SIM_FW1_HI_HEADER 4u
#define SIM_FW1_HI_STATUS_DONE 1u
#define SIM_FW1_HI_STATUS_REFUSED 2u
#define SIM_FW1_HI_CMD_PAIR_FIRST 0x00u
#define SIM_FW1_HI_CMD_PAIR_SECOND 0x2Fu
#define SIM_FW1_HI_CMD_DHCP 0x40u
#define SIM_FW1_HI_CMD_MAC_WRITE 0x66u   // 6 bytes: the port's MAC address into the NVM
#define SIM_FW1_HI_DHCP_HEADER 8u

struct SimFw1Hostif;

// ---- Device side (sim_fw1.cpp) -------------------------------------------------------------
// Null for a generation without this firmware.
SimFw1Hostif *SimFw1HostifCreate(SimDevice *device, uint32_t macType);
void SimFw1HostifRelease(SimFw1Hostif *hostif);
// Register accesses the firmware answers: true when the offset is its own.
bool SimFw1HostifRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1HostifWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// ---- What tests look at --------------------------------------------------------------------
struct SimFw1HostifLog {
    std::vector<uint8_t> commands;       // the command byte of each command answered, in order
    std::vector<uint8_t> dhcp;           // the data of the last DHCP information taken
    std::vector<uint32_t> loadedImage;   // the dwords of the last firmware image started
    uint32_t resets = 0;                 // firmware resets through HICR
};
// Null for a device without this firmware.
const SimFw1HostifLog *SimFw1HostifLogOf(SimDevice *device);
