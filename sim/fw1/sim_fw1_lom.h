// The LOM chipsets' own MAC registers on the simulated 1-gigabit controller
// (MAC types 19-30), beside their flash controller (sim_fw1_lom_flash.h):
// - EXTCNF_CTRL (0xF00) with the software flag (bit 5) the host shares with
//   the chipset's firmware: the host takes it by writing it set and gives it
//   back by writing it clear; a device reset clears it. Switch
//   "lom_swflag_held": the firmware holds the flag, which reads set and
//   cannot be taken or cleared by the host.
// - Device control (0x0): a write with the device reset bit (26) resets the
//   MAC: the reset and PHY reset bits (26, 31) read back clear, the software
//   flag is dropped, LAN init done (status bit 9) rises and, with the PHY
//   reset bit, PHY reset asserted (status bit 10). A write of the PHY reset
//   bit alone raises status bit 10 too. A write that sets the LANPHYPC
//   override (bit 16) toggles the PHY's power: CTRL_EXT bit 2 (LANPHYPC
//   done) rises and a PHY that did not answer answers again.
// - Device status (0x8): bits 9 and 10 are the model's, cleared by a write
//   of 0 to them; the rest is the generic status.
// - FWSM (0x5B54): firmware valid (bit 15) and mode (bits 3-1) from the
//   adapter's fw_valid and fw_mode keys, PHY reset allowed (bit 6) unless
//   the switch "lom_phy_reset_blocked" is on, and the receive-address lock
//   count (bits 9-7) a test sets. Host writes go nowhere.
// - The Trallow interconnect (0x34, sim_fw1_trlw.h).
// Switch "lom_phy_unreachable": the PHY answers all ones on MDIC until the
// next LANPHYPC toggle.
#pragma once

#include <cstdint>

#include "sim_fw1_trlw.h"

struct SimDevice;
struct SimFw1;
struct SimFw1Lom;

#define SIM_FW1_LOM_EXTCNF_CTRL 0x0F00u
#define SIM_FW1_LOM_SWFLAG 0x00000020u
#define SIM_FW1_LOM_CTRL_RESET 0x04000000u
#define SIM_FW1_LOM_CTRL_PHY_RESET 0x80000000u
#define SIM_FW1_LOM_CTRL_LANPHYPC_OVERRIDE 0x00010000u
#define SIM_FW1_LOM_CTRL_EXT_LPCD 0x00000004u
#define SIM_FW1_LOM_STATUS_LAN_INIT_DONE 0x00000200u
#define SIM_FW1_LOM_STATUS_PHY_RESET_ASSERTED 0x00000400u
#define SIM_FW1_LOM_FWSM_RESET_ALLOWED 0x00000040u
#define SIM_FW1_LOM_FWSM_RAR_LOCK_SHIFT 7u
#define SIM_FW1_LOM_FWSM_RAR_LOCK_MASK 0x00000380u

// Device side (sim_fw1.cpp): null for another generation.
SimFw1Lom *SimFw1LomCreate(SimDevice *device, uint32_t macType);
void SimFw1LomRelease(SimFw1Lom *lom);
// Register accesses: true when the offset is one the model answers.
bool SimFw1LomRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1LomWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// Device status bits 9 and 10 as the model holds them, and a host write of
// the status register; false for another generation.
bool SimFw1LomStatus(SimFw1 *fw, uint32_t *bits);
bool SimFw1LomWriteStatus(SimFw1 *fw, uint32_t value);
// The generation's interconnect, null for another generation.
SimFw1Trlw *SimFw1LomTrlw(SimFw1 *fw);

// ---- What tests look at ---------------------------------------------------------------
struct SimFw1LomCounts {
    uint32_t flagTaken = 0;     // host writes that took the free flag
    uint32_t flagReleased = 0;  // host writes that gave it back
    uint32_t flagRefused = 0;   // host writes that found the firmware holding it
    uint32_t resets = 0;        // device resets
    uint32_t phyResets = 0;     // writes of the PHY reset bit
    uint32_t toggles = 0;       // LANPHYPC toggles
};
SimFw1LomCounts SimFw1LomCountsOf(SimDevice *device);
// Whether the host holds the software flag now.
bool SimFw1LomFlagHeld(SimDevice *device);
// The receive-address lock count FWSM bits 9-7 report; false without the model.
bool SimFw1LomSetRarLocks(SimDevice *device, uint32_t count);
