// SR-IOV of the simulated PFs, whatever their family: the extended
// capability a PF carries at 0x160, the routing of its enabled virtual
// functions (VF i of a PF answers on the PF's bus at the device/function
// byte ((i x stride + (offset | stride << 16) / 8) AND 0x7F), bit 7 from bit
// 5 of the PF's), the configuration space of such a VF, and, where the PF
// gives its VFs memory of their own (VF BAR 0 not 0), the VF register
// windows, each a device of its own.
#pragma once

#include <cstdint>

#include "sim_host.h"

struct SimDevice;

#define SIM_SRIOV_CAPABILITY 0x160u
// Offsets inside the capability.
#define SIM_SRIOV_CONTROL 0x08u
#define SIM_SRIOV_NUM_VFS 0x10u
#define SIM_SRIOV_FIRST_VF_OFFSET 0x14u
#define SIM_SRIOV_VF_DEVICE_ID 0x1Au
#define SIM_SRIOV_PAGE_SIZE 0x20u
#define SIM_SRIOV_VF_BAR0 0x24u
#define SIM_SRIOV_VF_BAR3 0x30u
#define SIM_SRIOV_VF_ENABLE 0x0001u
// Each VF's register window is the system page size (in 4 KB pages) long,
// at least 16 KB; its MSI-X window twice that.
#define SIM_SRIOV_MIN_VF_WINDOW 0x4000u

// What a family's PF offers.
struct SimSriovOffer {
    uint16_t totalVfs;
    uint16_t firstVfOffset;
    uint16_t vfStride;
    uint16_t vfDeviceId;
    uint32_t vfBar0; // 0: the VFs have no memory of their own
    uint32_t vfBar3;
};

// Writes the capability (version 1, the last of the chain) at
// SIM_SRIOV_CAPABILITY with the adapter's virtual_functions as NumVFs, and
// VF enable and VF memory space enable set when that is not 0.
void SimSriovPutCapability(const SimAdapter &adapter, const SimSriovOffer &offer, uint8_t *space);

// The enabled VF at a location (bus, device/function byte) of the host's PFs.
struct SimSriovVf {
    const SimAdapter *parent = nullptr;
    uint32_t index = 0;
    uint8_t deviceFunction = 0;
    uint16_t deviceId = 0;
};
bool SimSriovFindVf(uint8_t bus, uint8_t deviceFunction, SimSriovVf *vf);
// The configuration space (size bytes, from 0) of the enabled VF at a
// location: the PF's vendor, subsystem and revision, the VF device ID, class
// 0x02, no BARs or capabilities. True when one is there.
bool SimSriovVirtualFunctionConfig(uint8_t bus, uint8_t deviceFunction, uint8_t *bytes, uint32_t size);

// The VF whose register window holds Address .. Address + Length, with the
// offset of Address in it; false when no enabled VF's window does.
bool SimSriovFindWindow(uint64_t Address, uint64_t Length, SimSriovVf *vf, uint32_t *offset);
// The device of an enabled VF (made on first use, with a record of its own
// named "<parent>.vf<index>", released with the host's other devices).
SimDevice *SimSriovVfDevice(const SimSriovVf &vf);
// The PF a VF device's record belongs to (and the VF's index), or null for
// any other record.
const SimAdapter *SimSriovParentOf(const SimAdapter &adapter, uint32_t *index = nullptr);
// Drops the VF records (after the devices, at a reload of the host).
void SimSriovReset(void);
