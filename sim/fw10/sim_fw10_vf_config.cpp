// The SR-IOV capability of a simulated J23 or J46 PF and the configuration
// space of its enabled VFs. VF i of a PF answers at the device/function byte
// ((i x stride + (offset | stride << 16) / 8) AND 0x7F), bit 7 from bit 5 of
// the PF's, on the PF's bus: the routing this family's PFs give their VFs.
#include <cstring>

#include "kepbytes.h"
#include "sim_fw10.h"
#include "sim_fw10_vf.h"
#include "sim_host.h"
#include "tesk_devids.h"
#include "tesk_mac_type.h"

namespace {
constexpr uint32_t kSerialNumber = 0x140;
constexpr uint32_t kSerialNumberHeader = 0x00010003u;
constexpr uint32_t kSriovHeader = 0x00010010u; // capability 0x10, version 1, last
constexpr uint32_t kControl = 0x08;
constexpr uint32_t kInitialVfs = 0x0C;
constexpr uint32_t kTotalVfs = 0x0E;
constexpr uint32_t kNumVfs = 0x10;
constexpr uint32_t kFirstVfOffset = 0x14;
constexpr uint32_t kVfStride = 0x16;
constexpr uint32_t kVfDeviceId = 0x1A;
constexpr uint16_t kControlEnabled = 0x0009; // VF enable and VF memory space enable
constexpr uint16_t kVfEnable = 0x0001;
constexpr uint32_t kConfigBytes = 4096;

// The VF device ID of a PF's MAC type (the first the family lists), 0 when
// the generation has no VFs.
uint16_t VfDeviceIdOf(uint32_t macType)
{
    uint32_t vfType = 0;
    if (macType == tesk_mac_J23) {
        vfType = tesk_mac_J23_vf;
    } else if (macType == tesk_mac_J46) {
        vfType = tesk_mac_J46_vf;
    } else {
        return 0;
    }
    for (uint32_t i = 0; i < tesk_device_id_count; i++) {
        if (tesk_device_id_table[i].MacType == vfType) {
            return tesk_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

uint8_t DeviceFunction(const SimAdapter &adapter)
{
    return static_cast<uint8_t>((adapter.device & 0x1F) | (adapter.function << 5));
}

// The VF's own space: its identity from the PF and the capability, a
// network controller without BARs of its own or capabilities.
void BuildVfSpace(const SimAdapter &parent, const uint8_t *pfSpace, uint8_t *bytes, uint32_t size)
{
    std::memset(bytes, 0, size);
    const uint8_t *cap = pfSpace + SIM_FW10_SRIOV_CAPABILITY;
    KepPutLe16(bytes + 0x00, parent.vendorId);
    KepPutLe16(bytes + 0x02, KepGetLe16(cap + kVfDeviceId));
    KepPutLe16(bytes + 0x04, 0x0006);
    bytes[0x08] = parent.revision;
    bytes[0x0B] = 0x02;
    KepPutLe16(bytes + 0x2C, parent.subsystemVendorId);
    KepPutLe16(bytes + 0x2E, parent.subsystemId);
}
} // namespace

bool SimFw10HasVirtualFunctions(const SimAdapter &adapter)
{
    return adapter.family == "10g" && VfDeviceIdOf(SimFw10MacType(adapter.deviceId)) != 0;
}

void SimFw10PutSriovCapability(const SimAdapter &adapter, uint8_t *space)
{
    const uint16_t vfDeviceId = VfDeviceIdOf(SimFw10MacType(adapter.deviceId));
    if (vfDeviceId == 0) {
        return;
    }
    KepPutLe32(space + kSerialNumber, kSerialNumberHeader | (SIM_FW10_SRIOV_CAPABILITY << 20));
    uint8_t *cap = space + SIM_FW10_SRIOV_CAPABILITY;
    KepPutLe32(cap, kSriovHeader);
    KepPutLe16(cap + kControl, adapter.virtualFunctions != 0 ? kControlEnabled : 0);
    KepPutLe16(cap + kInitialVfs, SIM_FW10_SRIOV_TOTAL_VFS);
    KepPutLe16(cap + kTotalVfs, SIM_FW10_SRIOV_TOTAL_VFS);
    KepPutLe16(cap + kNumVfs, static_cast<uint16_t>(adapter.virtualFunctions));
    KepPutLe16(cap + kFirstVfOffset, SIM_FW10_SRIOV_FIRST_VF_OFFSET);
    KepPutLe16(cap + kVfStride, SIM_FW10_SRIOV_VF_STRIDE);
    KepPutLe16(cap + kVfDeviceId, vfDeviceId);
}

bool SimFw10VirtualFunctionConfig(uint8_t bus, uint8_t deviceFunction, uint8_t *bytes, uint32_t size)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus != bus || !SimFw10HasVirtualFunctions(adapter)) {
            continue;
        }
        uint8_t space[kConfigBytes];
        SimDevice *device = SimDeviceOf(adapter);
        if (device == nullptr || !SimDeviceReadConfig(device, 0, space, kConfigBytes)) {
            continue;
        }
        const uint8_t *cap = space + SIM_FW10_SRIOV_CAPABILITY;
        if (KepGetLe32(cap) != kSriovHeader || (KepGetLe16(cap + kControl) & kVfEnable) == 0) {
            continue;
        }
        const uint32_t offsetStride = KepGetLe32(cap + kFirstVfOffset);
        const uint32_t stride = KepGetLe16(cap + kVfStride);
        const uint32_t count = KepGetLe16(cap + kNumVfs);
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t vf = static_cast<uint8_t>(((i * stride + offsetStride / 8) & 0x7Fu) |
                                                    ((DeviceFunction(adapter) & 0x20u) << 2));
            if (vf == deviceFunction) {
                BuildVfSpace(adapter, space, bytes, size);
                return true;
            }
        }
    }
    return false;
}
