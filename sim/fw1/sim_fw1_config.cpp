// Configuration space of a simulated 1-gigabit function: its capability
// chain by generation (power management, MSI, MSI-X with its table in BAR3, PCI
// Express, and SR-IOV on the parents of virtual functions), and what the
// device does with configuration writes: the power state of the PM
// control/status register and the PCI I/O configuration window.
#include <fcntl.h>
#include <unistd.h>

#include "kepbytes.h"
#include "olvi_devids.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_sriov.h"

namespace {
// Capability offsets of the older layout (PM first at 0xC8) and of the
// server family and newer (PM first at 0x40).
const uint32_t kOldMsi = 0xD0;
const uint32_t kOldPciExpress = 0xE0;
const uint32_t kOldMsiX = 0xA0;
const uint32_t kNewMsi = 0x50;
const uint32_t kNewMsiX = 0x70;
const uint32_t kNewPciExpress = 0xA0;
const uint32_t kAer = 0x100;
const uint32_t kSerialNumber = 0x140;
const uint8_t kCapPm = 0x01;
const uint8_t kCapMsi = 0x05;
const uint8_t kCapPciExpress = 0x10;
const uint8_t kCapMsiX = 0x11;
const uint16_t kExtAer = 0x0001;
const uint16_t kExtSerialNumber = 0x0003;
const uint32_t kMsiXVectors = 10;
// The SR-IOV offer: 8 VFs from device/function byte 0x10 on (first VF
// offset 0x80, stride 2), so that VF i sits at ((i x 2 + 0x10) >> 1) - 8 = i.
const uint16_t kSriovVfs = SIM_FW1_SRIOV_TOTAL_VFS;
const uint16_t kSriovFirstVfOffset = 0x80;
const uint16_t kSriovVfStride = 2;
// The VFs' memory, below the PFs' BARs: 4 MB per bus, 512 KB per function,
// the register windows first, the MSI-X windows 128 KB in.
const uint32_t kVfMemoryBase = 0x80000000u;
const uint32_t kVfMemoryPerBus = 0x400000u;
const uint32_t kVfMemoryPerFunction = 0x80000u;
const uint32_t kVfMsixWindows = 0x20000u;

void PutCapability(uint8_t *space, uint32_t at, uint8_t id, uint32_t next)
{
    space[at] = id;
    space[at + 1] = static_cast<uint8_t>(next);
}

void PutPm(uint8_t *space, uint32_t at, uint32_t next, uint8_t powerState)
{
    PutCapability(space, at, kCapPm, next);
    KepPutLe16(space + at + 2, 0xC823); // version 3, PME from D0, D3hot and D3cold
    KepPutLe16(space + at + SIM_FW1_PM_CONTROL, powerState & SIM_FW1_PM_STATE_MASK);
}

void PutMsi(uint8_t *space, uint32_t at, uint32_t next)
{
    PutCapability(space, at, kCapMsi, next);
    KepPutLe16(space + at + 2, 0x0080); // 64-bit addresses
}

// The table in BAR3 (the second memory BAR, whose first 16 KB the table
// takes) at 0, the pending bits at 0x2000.
void PutMsiX(uint8_t *space, uint32_t at, uint32_t next)
{
    PutCapability(space, at, kCapMsiX, next);
    KepPutLe16(space + at + 2, static_cast<uint16_t>(kMsiXVectors - 1));
    KepPutLe32(space + at + 4, 0x00000000u | SIM_FW1_MSIX_BAR_INDEX);
    KepPutLe32(space + at + 8, 0x00002000u | SIM_FW1_MSIX_BAR_INDEX);
}

void PutPciExpress(uint8_t *space, uint32_t at, uint32_t next)
{
    PutCapability(space, at, kCapPciExpress, next);
    KepPutLe16(space + at + 2, 0x0002);       // version 2, endpoint
    KepPutLe32(space + at + 4, 0x00008CC2);   // up to 512-byte payloads
    KepPutLe16(space + at + 8, 0x2830);       // 256-byte payload, 512-byte read requests
    KepPutLe32(space + at + 0xC, 0x00003C83); // 8 GT/s, x8
    KepPutLe16(space + at + 0x12, 0x1083);    // trained at 8 GT/s x8
}

// The first device ID of the family's table with a MAC type, 0 for none.
uint16_t FirstDeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

// The virtual functions' MAC type of a parent MAC type (Q61 and Q73).
uint32_t VirtualFunctionMacType(uint32_t macType)
{
    if (macType == fumo_Q61) {
        return fumo_Q61_vf;
    }
    return macType == fumo_Q73 ? static_cast<uint32_t>(fumo_Q73_vf) : 0u;
}

void PutExtendedCapabilities(uint8_t *space, const SimAdapter &adapter, uint32_t macType, bool sriov)
{
    KepPutLe32(space + kAer, kExtAer | 0x00020000u | (kSerialNumber << 20));
    KepPutLe32(space + kSerialNumber,
               kExtSerialNumber | 0x00010000u | (sriov ? SIM_SRIOV_CAPABILITY << 20 : 0u));
    KepPutLe32(space + kSerialNumber + 4, static_cast<uint32_t>(adapter.serialNumber));
    KepPutLe32(space + kSerialNumber + 8, static_cast<uint32_t>(adapter.serialNumber >> 32));
    if (!sriov) {
        return;
    }
    const uint32_t vfMemory =
        kVfMemoryBase + kVfMemoryPerBus * adapter.bus + kVfMemoryPerFunction * (adapter.function & 7u);
    const SimSriovOffer offer = {kSriovVfs, kSriovFirstVfOffset, kSriovVfStride,
                                 FirstDeviceIdOf(VirtualFunctionMacType(macType)), vfMemory, vfMemory + kVfMsixWindows};
    SimSriovPutCapability(adapter, offer, space);
}

// The function has one configuration space, of which the host keeps two
// images: the /proc/bus/pci file the kernel access driver reads and writes,
// and the state's config.bin the native base driver reads. A power state
// change written to the first goes to the second in place (so that a
// descriptor the device keeps open sees it).
void MirrorToStateImage(const SimDevice *device, uint32_t index, uint32_t value)
{
    const std::string path = SimDeviceStateFile(*device->adapter, "config.bin");
    const int descriptor = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    uint8_t bytes[4];
    KepPutLe32(bytes, value);
    if (pwrite(descriptor, bytes, sizeof bytes, static_cast<off_t>(index) * 4) != static_cast<ssize_t>(sizeof bytes)) {
        // The register model holds the state either way; the native road then reads the old one.
    }
    close(descriptor);
}

// The dword index of the PM control/status register, or a value no dword
// index reaches when the generation has none.
uint32_t PmIndex(const SimFw1 &fw)
{
    const uint32_t offset = SimFw1PmControlOffset(fw);
    return offset != 0 ? offset / 4 : ~0u;
}
} // namespace

bool SimFw1BuildConfigSpace(const SimAdapter &adapter, uint8_t *space)
{
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    const SimFw1Generation *generation = SimFw1GenerationOf(macType);
    if (generation == nullptr) {
        return false;
    }
    if (generation->pmCapability == SIM_FW1_PM_CAPABILITY_OLD) {
        space[0x34] = SIM_FW1_PM_CAPABILITY_OLD;
        PutPm(space, SIM_FW1_PM_CAPABILITY_OLD, kOldMsi, adapter.powerState);
        PutMsi(space, kOldMsi, generation->pciExpress ? kOldPciExpress : 0);
        if (generation->pciExpress) {
            PutPciExpress(space, kOldPciExpress, generation->msix ? kOldMsiX : 0);
        }
        if (generation->msix) {
            PutMsiX(space, kOldMsiX, 0);
        }
    } else {
        uint32_t first = kNewMsiX;
        if (generation->pmCapability == SIM_FW1_PM_CAPABILITY_NEW) {
            first = SIM_FW1_PM_CAPABILITY_NEW;
            PutPm(space, SIM_FW1_PM_CAPABILITY_NEW, kNewMsi, adapter.powerState);
            PutMsi(space, kNewMsi, kNewMsiX);
        }
        space[0x34] = static_cast<uint8_t>(first);
        PutMsiX(space, kNewMsiX, kNewPciExpress);
        PutPciExpress(space, kNewPciExpress, 0);
    }
    if (generation->pciExpress) {
        PutExtendedCapabilities(space, adapter, macType, generation->sriov);
    }
    return true;
}

uint32_t SimFw1VirtualFunctionsOffered(const SimAdapter &adapter)
{
    const SimFw1Generation *generation = SimFw1GenerationOf(SimFw1MacType(adapter.deviceId));
    return adapter.family == "1g" && generation != nullptr && generation->sriov ? kSriovVfs : 0u;
}

bool SimFw1ReadConfig(SimDevice *device, uint32_t index, uint32_t *value)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw == nullptr || fw->generation == nullptr || !fw->generation->configWindow ||
        index != SIM_FW1_CONFIG_WINDOW_DATA / 4 || (fw->windowAddress & SIM_FW1_CONFIG_WINDOW_ENABLE) == 0) {
        return false;
    }
    fw->throughConfigWindow = true;
    const bool read = SimDeviceReadRegister(device, fw->windowAddress & ~SIM_FW1_CONFIG_WINDOW_ENABLE, value);
    fw->throughConfigWindow = false;
    if (!read) {
        *value = SIM_FW1_DEAD_WINDOW;
    }
    return true;
}

void SimFw1WriteConfig(SimDevice *device, uint32_t index, uint32_t previous, uint32_t *value)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw == nullptr || fw->generation == nullptr) {
        return;
    }
    if (index == PmIndex(*fw)) {
        // A function held in D3 (the d3_stuck switch) keeps its power state
        // whatever is written.
        if (SimFwFaultSet(device, "d3_stuck") && (previous & SIM_FW1_PM_STATE_MASK) != 0) {
            *value = (*value & ~SIM_FW1_PM_STATE_MASK) | (previous & SIM_FW1_PM_STATE_MASK);
        }
        fw->powerState = *value & SIM_FW1_PM_STATE_MASK;
        MirrorToStateImage(device, index, *value);
        return;
    }
    if (!fw->generation->configWindow) {
        return;
    }
    if (index == SIM_FW1_CONFIG_WINDOW_ADDRESS / 4) {
        fw->windowAddress = *value;
    } else if (index == SIM_FW1_CONFIG_WINDOW_DATA / 4 && (fw->windowAddress & SIM_FW1_CONFIG_WINDOW_ENABLE) != 0) {
        fw->throughConfigWindow = true;
        (void)SimDeviceWriteRegister(device, fw->windowAddress & ~SIM_FW1_CONFIG_WINDOW_ENABLE, *value);
        fw->throughConfigWindow = false;
        *value = previous; // the data register holds nothing of its own
    }
}
