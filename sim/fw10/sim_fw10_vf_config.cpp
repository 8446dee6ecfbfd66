// The SR-IOV capability of a simulated J23, J46 or J63 PF: its offer (64
// VFs, first VF offset 0x180, stride 2, no VF memory). The routing and the
// configuration space of the enabled VFs are the common ones (sim_sriov.h).
#include "kepbytes.h"
#include "sim_fw10.h"
#include "sim_fw10_vf.h"
#include "sim_host.h"
#include "sim_sriov.h"
#include "tesk_devids.h"
#include "tesk_mac_type.h"

namespace {
constexpr uint32_t kSerialNumber = 0x140;
constexpr uint32_t kSerialNumberJ63 = 0x148;
constexpr uint32_t kSerialNumberHeader = 0x00010003u;

// The VF device ID of a PF's MAC type (the first the family lists), 0 when
// the generation has no VFs.
uint16_t VfDeviceIdOf(uint32_t macType)
{
    uint32_t vfType = 0;
    if (macType == tesk_mac_J23) {
        vfType = tesk_mac_J23_vf;
    } else if (macType == tesk_mac_J46) {
        vfType = tesk_mac_J46_vf;
    } else if (macType == tesk_mac_J63) {
        vfType = tesk_mac_J63_vf;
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
} // namespace

bool SimFw10HasVirtualFunctions(const SimAdapter &adapter)
{
    return adapter.family == "10g" && VfDeviceIdOf(SimFw10MacType(adapter.deviceId)) != 0;
}

uint32_t SimFw10SerialNumberOffset(const SimAdapter &adapter, uint32_t common)
{
    return SimFw10MacType(adapter.deviceId) == tesk_mac_J63 ? kSerialNumberJ63 : common;
}

void SimFw10PutSriovCapability(const SimAdapter &adapter, uint8_t *space)
{
    const uint16_t vfDeviceId = VfDeviceIdOf(SimFw10MacType(adapter.deviceId));
    if (vfDeviceId == 0) {
        return;
    }
    KepPutLe32(space + SimFw10SerialNumberOffset(adapter, kSerialNumber),
               kSerialNumberHeader | (SIM_FW10_SRIOV_CAPABILITY << 20));
    // The VFs have no memory of their own: they are reached through the PF.
    const SimSriovOffer offer = {SIM_FW10_SRIOV_TOTAL_VFS, SIM_FW10_SRIOV_FIRST_VF_OFFSET, SIM_FW10_SRIOV_VF_STRIDE,
                                 vfDeviceId, 0, 0};
    SimSriovPutCapability(adapter, offer, space);
}
