// The simulated 1-gigabit controller behind BAR0 and its PCI configuration
// space: the generation its device ID selects (through the family's own
// device-ID table, olvi_devids.h), a sparse register file with per-offset
// answers, the register ranges each generation does not decode, a dead
// register window, the power state of the PM control/status register (a
// function out of D0 answers no memory access), the PCI I/O configuration
// window, the LOM indirect register window and a log of the register writes
// the device received.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "sim_device.h"

// ---- Registers the model gives a meaning to ------------------------------------------
#define SIM_FW1_STATUS 0x0008u            // device status (read only)
#define SIM_FW1_REGISTER_WINDOW 0x20000u  // the 128 KB register window of BAR0
// The older register layouts decode nothing in 0x5800-0xFFFF.
#define SIM_FW1_LEGACY_HOLE_FIRST 0x5800u
#define SIM_FW1_LEGACY_HOLE_LAST 0xFFFFu
// LOM indirect register window: command (1 read, 3 write; bit 2 done),
// address, read data, write data.
#define SIM_FW1_INDIRECT_COMMAND 0x5B60u
#define SIM_FW1_INDIRECT_ADDRESS 0x5B64u
#define SIM_FW1_INDIRECT_READ_DATA 0x5B68u
#define SIM_FW1_INDIRECT_WRITE_DATA 0x5B6Cu
#define SIM_FW1_INDIRECT_READ 1u
#define SIM_FW1_INDIRECT_WRITE 3u
#define SIM_FW1_INDIRECT_DONE 0x4u

// STATUS bits: full duplex, link up, LAN id (bits 3-2), 1000 Mb/s, GIO
// master enabled.
#define SIM_FW1_STATUS_FULL_DUPLEX 0x1u
#define SIM_FW1_STATUS_LINK_UP 0x2u
#define SIM_FW1_STATUS_LAN_ID_SHIFT 2u
#define SIM_FW1_STATUS_SPEED_1000 0x80u
#define SIM_FW1_STATUS_GIO_MASTER 0x80000u
// STATUS bits 7-6 give the speed (0 10, 1 100, 2 1000 Mb/s); while CTRL
// forces the speed (bit 11) they follow CTRL's speed bits 9-8.
#define SIM_FW1_STATUS_SPEED_MASK 0xC0u
#define SIM_FW1_STATUS_SPEED_SHIFT 6u
#define SIM_FW1_CTRL_FORCE_SPEED 0x800u
#define SIM_FW1_CTRL_SPEED_MASK 0x300u
#define SIM_FW1_CTRL_SPEED_SHIFT 8u
#define SIM_FW1_DEAD_WINDOW 0xFFFFFFFFu // what every read of a closed window gives

// ---- Configuration space --------------------------------------------------------------
// PCI I/O configuration window: address register (0x80000000 | offset) and
// data register.
#define SIM_FW1_CONFIG_WINDOW_ADDRESS 0x98u
#define SIM_FW1_CONFIG_WINDOW_DATA 0x9Cu
#define SIM_FW1_CONFIG_WINDOW_ENABLE 0x80000000u
// The power-management capability of the older layout (control/status at
// 0xCC) and of the server family and newer (at 0x44).
#define SIM_FW1_PM_CAPABILITY_OLD 0xC8u
#define SIM_FW1_PM_CAPABILITY_NEW 0x40u
#define SIM_FW1_PM_CONTROL 4u          // control/status register within the capability
#define SIM_FW1_PM_STATE_MASK 0x3u     // power state bits: 0 D0 ... 3 D3hot
#define SIM_FW1_PM_STATE_D3 0x3u
// The BAR of the MSI-X table of the generations with MSI-X: BAR3, the
// function's second memory BAR, from its start: 16 KB, the table (16 bytes
// a vector: address low, address high, data, vector control with the mask
// in bit 0, masked at reset) at 0 and the pending bits at 0x2000.
#define SIM_FW1_MSIX_BAR_INDEX 3u
#define SIM_FW1_MSIX_WINDOW 0x4000u
#define SIM_FW1_MSIX_VECTORS 10u
#define SIM_FW1_MSIX_ENTRY_SIZE 16u
#define SIM_FW1_MSIX_VECTOR_CONTROL 12u
#define SIM_FW1_MSIX_PENDING 0x2000u

// One generation of the family: the shared-code MAC types it spans
// (fumo_mac_type.h, the names of the family's device-ID table) and what its
// hardware has.
struct SimFw1Generation {
    uint8_t firstMacType;
    uint8_t lastMacType;
    const char *name;
    uint8_t pmCapability;   // offset of the PM capability, 0 for none (virtual functions)
    bool legacyHole;        // 0x5800-0xFFFF is not decoded
    bool oldestLayout;      // the oldest register layout: the newer offsets are not decoded
    bool pciExpress;        // a PCI Express capability (the older PCI and PCI-X parts have none)
    bool msix;              // MSI-X capability (its table in BAR3)
    bool sriov;             // SR-IOV extended capability (the parents of virtual functions)
    bool configWindow;      // PCI I/O configuration window at 0x98/0x9C
    bool indirectWindow;    // LOM indirect register window at 0x5B60
};

// The shared-code MAC type of a device ID (0 for a device the family's table
// does not list) and the generation of a MAC type (null for 0 or unknown).
uint32_t SimFw1MacType(uint16_t deviceId);
const SimFw1Generation *SimFw1GenerationOf(uint32_t macType);
// The table, one row per generation, in MAC type order.
extern const SimFw1Generation kSimFw1Generations[];
extern const uint32_t kSimFw1GenerationCount;

// The capability chain of a 1-gigabit function's configuration image (from
// 0x34 on, and the extended capabilities from 0x100), by the generation of its device ID. False (nothing written) for a device ID
// the family does not list, which keeps the common layout.
bool SimFw1BuildConfigSpace(const SimAdapter &adapter, uint8_t *space);
// The virtual functions a 1g PF can enable (its SR-IOV capability's total;
// 0 on the generations without the capability).
#define SIM_FW1_SRIOV_TOTAL_VFS 8u
uint32_t SimFw1VirtualFunctionsOffered(const SimAdapter &adapter);

// A dword of the MSI-X table window (offset from the start of BAR3): false
// when the function has no MSI-X table or the offset lies outside it or is
// not a dword's. Offsets of the window the table and the pending bits leave
// read 0 and take no write; a function out of D0 reads all ones.
bool SimFw1MsixAccess(SimDevice *device, uint32_t offset, bool write, uint32_t *value);

// The family's row of the family model table (sim_family.h), and the
// entries it names (sim_fw1_family_row.cpp).
struct SimFamilyModel;
extern const SimFamilyModel kSimFw1Model;
bool SimFw1ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value);
bool SimFw1WriteRegister(SimDevice *device, uint32_t offset, uint32_t value);
bool SimFw1AdmitRegisterAccess(SimDevice *device, uint32_t offset, const uint32_t *written);
bool SimFw1ReadConfig(SimDevice *device, uint32_t index, uint32_t *value);
void SimFw1WriteConfig(SimDevice *device, uint32_t index, uint32_t previous, uint32_t *value);
void *SimFw1CreateState(SimDevice *device);
void SimFw1ReleaseState(void *state);

// ---- What tests look at ---------------------------------------------------------------
// The device's power state as the model holds it (0 D0 .. 3 D3hot).
uint32_t SimFw1PowerState(SimDevice *device);
// One register write the device received, in order: through BAR0 (or the
// base driver's register road) or through the PCI I/O configuration window.
struct SimFw1RegisterWrite {
    uint32_t offset;
    uint32_t value;
    bool configWindow;
    bool operator==(const SimFw1RegisterWrite &other) const = default;
};
// The writes logged since the device was made (with register_write_log = yes;
// empty otherwise). The same log is appended to
// <host>/state/<adapter>/register_writes.txt, one "0xOFFSET 0xVALUE [window]"
// line each, for the programs a test runs.
std::vector<SimFw1RegisterWrite> SimFw1RegisterWrites(SimDevice *device);
// The writes of a register_writes.txt text (other lines are skipped).
std::vector<SimFw1RegisterWrite> SimFw1ParseRegisterWrites(const std::string &text);
