// The PHY of a simulated 1-gigabit adapter behind MDIC and I2CCMD, the
// SFP module's ID bytes behind I2CCMD, and the link mode the extended
// control register reads at reset (the `media` key).
//
// The PHY answers clause-22 registers at `phy_address` (the maker's
// two-address PHYs also at address 2) with the identifier `phy_id` in
// registers 2/3 (a per-generation default), and pages its registers the way
// its maker does: the m88 family by register 22 (every register but 22),
// the maker's PHYs by register 31 (page = value >> 5) or register 22
// (page = value), whichever was written last, for registers 16..30, but
// the Q67, which pages 16..29 by register 22 and 30..31 by register 29. MMD
// devices sit behind registers 13/14; the wake-up registers behind page 800
// registers 17/18 once page 769 register 17 bit 2 opened them; the debug
// registers behind address 2's port pairs 16/17 (page 0) and 29/30; the
// 0x004D PHYs' selector registers (the same space) behind 29/30.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_device.h"

struct SimFw1;
struct SimFw1Phy;

#define SIM_FW1_MDIC 0x0020u
#define SIM_FW1_MDIC_DATA 0x0000FFFFu
#define SIM_FW1_MDIC_REG_SHIFT 16u
#define SIM_FW1_MDIC_PHY_SHIFT 21u
#define SIM_FW1_MDIC_OP_WRITE 0x04000000u
#define SIM_FW1_MDIC_OP_READ 0x08000000u
#define SIM_FW1_MDIC_READY 0x10000000u
#define SIM_FW1_MDIC_ERROR 0x40000000u
#define SIM_FW1_I2CCMD 0x1028u
#define SIM_FW1_I2CCMD_REG_SHIFT 16u
#define SIM_FW1_I2CCMD_PHY_SHIFT 24u
#define SIM_FW1_I2CCMD_OP_READ 0x08000000u
#define SIM_FW1_I2CCMD_READY 0x20000000u
#define SIM_FW1_I2CCMD_ERROR 0x80000000u
// CTRL_EXT (0x18) link mode, bits 23:22: 00 copper, 01 1000BASE-KX, 10 SGMII, 11 SerDes.
#define SIM_FW1_CTRL_EXT_LINK_MODE_SHIFT 22u
#define SIM_FW1_CTRL_EXT_LINK_MODE_MASK 0x00C00000u
// SFP module bytes: 0-255 the ID page (I2CCMD PHY address 0), 256-511 the
// diagnostics page (PHY address 1).
#define SIM_FW1_SFP_BYTES 512u

// Made with the adapter's record (null for a virtual function, which has no PHY).
SimFw1Phy *SimFw1PhyCreate(SimDevice *device, uint32_t macType);
void SimFw1PhyRelease(SimFw1Phy *phy);
// The register hooks: true when the PHY model answered the offset.
bool SimFw1PhyRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1PhyWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// An MDIC command for the register named by the phy_access_error fault
// completes with the error bit and reaches nothing.

// One clause-22 register of the PHY at an MDIO address, as a frame on the
// bit-banged lines reaches it; false (nothing read or written) when nobody
// answers the address.
bool SimFw1PhyMdioAccess(SimFw1Phy *phy, uint32_t address, uint32_t reg, bool write, uint16_t *value);

// A CTRL write: on the Strevan PHY, bit 24 powers the PHY down (it answers 0 to every read,
// loses every write and has no link) until a reset powers it up again,
// which also clears the bit. The value to keep; the phy_power_down_ignored
// fault keeps the PHY powered.
uint32_t SimFw1PhyControlWritten(SimFw1 *fw, uint32_t value, bool reset);
bool SimFw1PhyPoweredDown(SimFw1 *fw);

// Whether the PHY loops transmitted frames back (control register bit 14).
bool SimFw1PhyLoopsBack(SimFw1 *fw);

// ---- What tests look at ---------------------------------------------------------------
// The identifier the PHY answers (0 without one) and its default for a MAC type.
uint32_t SimFw1PhyId(SimDevice *device);
uint32_t SimFw1PhyDefaultId(uint32_t macType);
// A register as the PHY holds it (address, page, register); false without a PHY.
bool SimFw1PhyRegister(SimDevice *device, uint32_t address, uint32_t page, uint32_t reg, uint16_t *value);
// A wake-up (page 800), debug or MMD register.
uint16_t SimFw1PhyWakeupRegister(SimDevice *device, uint32_t reg);
uint16_t SimFw1PhyDebugRegister(SimDevice *device, uint32_t reg);
uint16_t SimFw1PhyMmdRegister(SimDevice *device, uint32_t address, uint32_t mmdDevice, uint32_t reg);
// An SFP module byte (0 without a module).
uint8_t SimFw1SfpByte(SimDevice *device, uint32_t address);

// One register write the PHY took: address, page and register as the
// paging resolved them (a debug or EMI port write as its port register).
struct SimFw1PhyWriteRecord {
    uint32_t address;
    uint32_t page;
    uint32_t reg;
    uint16_t value;
};
// The writes since the PHY was made or the log cleared, in order; page
// selects are not in it.
std::vector<SimFw1PhyWriteRecord> SimFw1PhyWrites(SimDevice *device);
// One MMD register write through the clause-22 window (register 13 the
// device and function, register 14 the address, then the data); the
// window's own writes are in neither log.
struct SimFw1PhyMmdWriteRecord {
    uint32_t address;
    uint32_t mmdDevice;
    uint32_t reg;
    uint16_t value;
};
// The MMD data writes since the PHY was made or the log cleared, in order.
std::vector<SimFw1PhyMmdWriteRecord> SimFw1PhyMmdWrites(SimDevice *device);
// Clears both logs.
void SimFw1PhyClearWrites(SimDevice *device);
// A LOM PHY powered off (all-ones answers) or on again; the LANPHYPC toggle
// of sim_fw1_lom.h powers it on.
void SimFw1PhySetUnreachable(SimDevice *device, bool unreachable);
