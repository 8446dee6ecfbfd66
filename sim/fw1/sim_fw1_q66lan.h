// The server chipset LAN MAC's own registers on the simulated 1-gigabit
// controller (MAC type 18):
// - the software semaphore register (0x5B50: SMBI bit 0, SWESMBI bit 1) and
//   SW_FW_SYNC (0x5B5C: software bits 15-0, the firmware's copy of each
//   bit 16 places up) on the model shared with the other firmwares
//   (sim_fw_semaphores.h) and its switches (smbi_held, swesmbi_held,
//   swfw_held with swfw_held_mask: 0x1 NVM, 0x2/0x4 the PHY of port 0/1,
//   0x8 the Trallow control register);
// - the Trallow interconnect behind its control/status register (0x34,
//   sim_fw1_trlw.h);
// - the manageability EEPROM control register (0x1010) with its
//   configuration-done bits 18 (port 0) and 19 (port 1) set.
#pragma once

#include <cstdint>

#include "sim_fw1_trlw.h"

struct SimDevice;
struct SimFw1;
struct SimFw1Q66lan;

#define SIM_FW1_EEMNGCTL 0x1010u
#define SIM_FW1_Q66LAN_CFG_DONE 0x000C0000u

// Device side (sim_fw1.cpp): null for another generation.
SimFw1Q66lan *SimFw1Q66lanCreate(SimDevice *device, uint32_t macType);
// Gives the semaphore registers back to the stored register file.
void SimFw1Q66lanRelease(SimFw1Q66lan *q66lan);
// Register accesses: true when the offset is one of the generation's.
bool SimFw1Q66lanRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1Q66lanWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// The generation's interconnect, null for another generation.
SimFw1Trlw *SimFw1Q66lanTrlw(SimFw1 *fw);

// ---- What tests look at ---------------------------------------------------------------
// An interconnect register of the server chipset LAN MAC or a LOM chipset;
// false without the model.
bool SimFw1TrlwRegister(SimDevice *device, uint32_t reg, uint16_t *value);
// The two semaphore registers as the host left them (without held firmware bits).
bool SimFw1Q66lanSyncPeek(SimDevice *device, uint32_t *swsm, uint32_t *swFwSync);
