// The physical function's side of the 1-gigabit virtual functions: the
// SR-IOV capability written to enable or disable them, the receive
// addresses and pool bits they get, their locations, and the PF's indirect
// window onto a VF's registers.
#include "olvi_vf_pf.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "devicegen_ops_i.h"
#include "fumo_api.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepdevicelocation.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_i.h"
#include "olvi_reg_rw.h"
#include "pciexp_i.h"

namespace {

constexpr uint32_t kEnableWaitMs = 5;
constexpr uint32_t kMrqcKeep = 0x7u;
constexpr uint32_t kMrqcVmdq = 0x3u;
constexpr uint32_t kPoolBitFirst = 18;
constexpr uint32_t kPoolBitSecond = 10;
constexpr uint32_t kVtCtlEnable = 0x1u;
constexpr uint32_t kExtendedControlVf = 0x4000u;   // bit 14 of 0x18
constexpr uint32_t kIndirectEnable = 0x80000000u;
constexpr uint32_t kIndirectVfShift = 16;
constexpr uint32_t kLocationDevFnMask = 0x7Fu;
constexpr uint32_t kLocationHighBit = 0x80u;
constexpr uint32_t kPfFunctionBit = 0x20u;

uint32_t DwordOf(const std::vector<uint8_t> &Space, uint32_t Index)
{
    const uint8_t *p = Space.data() + 4 * Index;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void GiveAddresses(KEP_ADAPTER_HANDLE Handle)
{
    OlviModify32(Handle, OLVI_PF_MRQC, ~kMrqcKeep, kMrqcVmdq);
    uint8_t mac[6] = {};
    (void)KepReadAdapterMacAddress(Handle, mac);
    for (uint32_t i = 0; i < 2 * OLVI_VF_RECEIVE_ADDRESSES; i++) {
        uint8_t derived[6] = {};
        (void)KepDeriveMacAddress(mac, i % OLVI_VF_RECEIVE_ADDRESSES, derived);
        (void)KepSetReceiveAddress(Handle, derived, i);
        const uint32_t bit = i < OLVI_VF_RECEIVE_ADDRESSES ? kPoolBitFirst + i : kPoolBitSecond + i;
        OlviModify32(Handle, OLVI_PF_RAH(i), 0, 1u << bit);
    }
    OlviModify32(Handle, OLVI_PF_VT_CTL, 0, kVtCtlEnable);
    OlviModify32(Handle, OLVI_REGISTER_EXTENDED_CONTROL, 0, kExtendedControlVf);
}

} // namespace

KEP_STATUS _KepOlviEnableVirtualDevices(KEP_ADAPTER_HANDLE Handle, uint32_t Count, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    std::vector<uint8_t> space(OLVI_CONFIG_SPACE_BYTES, 0);
    const KEP_DEVICE_LOCATION location = adapter->DeviceLocation;
    if (KepReadPciExConfigRange(location, 0, OLVI_CONFIG_SPACE_BYTES, space.data()) != KEP_SUCCESS) {
        // Without the whole range (a driverless connection) the dwords the
        // capability needs are read one by one.
        for (uint32_t index : {OLVI_PF_BAR_0X14_DWORD, OLVI_SRIOV_HEADER_DWORD, OLVI_SRIOV_CONTROL_DWORD,
                               OLVI_SRIOV_NUM_VFS_DWORD, OLVI_SRIOV_PAGE_SIZE_DWORD, OLVI_SRIOV_VF_BAR0_DWORD}) {
            uint32_t value = 0;
            (void)KepReadPciExConfigDword(location, index, &value);
            for (uint32_t b = 0; b < 4; b++) {
                space[4 * index + b] = static_cast<uint8_t>(value >> (8 * b));
            }
        }
    }
    const uint32_t header = DwordOf(space, OLVI_SRIOV_HEADER_DWORD);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviEnableVirtualDevices: Extended PCIe IOV Capability ID: 0x%8.8x\n", header);
    if ((header & 0xFFFFu) != OLVI_SRIOV_CAPABILITY_ID) {
        return KEP_SUCCESS;
    }
    const uint32_t control = DwordOf(space, OLVI_SRIOV_CONTROL_DWORD);
    const uint32_t numVfs = DwordOf(space, OLVI_SRIOV_NUM_VFS_DWORD);
    if (!Enable) {
        (void)KepWritePciExConfigDword(location, OLVI_SRIOV_CONTROL_DWORD, control & ~OLVI_SRIOV_VF_ENABLE);
        (void)KepWritePciExConfigDword(location, OLVI_SRIOV_NUM_VFS_DWORD, numVfs & ~OLVI_SRIOV_NUM_VFS_MASK);
        (void)KepWritePciExConfigDword(location, OLVI_PF_BAR_0X14_DWORD, DwordOf(space, OLVI_SRIOV_VF_BAR0_DWORD));
        return KEP_SUCCESS;
    }
    if ((numVfs & OLVI_SRIOV_NUM_VFS_MASK) != Count) {
        const uint32_t bar = DwordOf(space, OLVI_PF_BAR_0X14_DWORD);
        uint32_t stride = DwordOf(space, OLVI_SRIOV_PAGE_SIZE_DWORD) << 12;
        stride = stride > OLVI_VF_MIN_STRIDE ? stride : OLVI_VF_MIN_STRIDE;
        (void)KepWritePciExConfigDword(location, OLVI_SRIOV_VF_BAR0_DWORD, bar);
        (void)KepWritePciExConfigDword(location, OLVI_SRIOV_VF_BAR3_DWORD, stride * Count + bar);
        (void)KepWritePciExConfigDword(location, OLVI_PF_BAR_0X14_DWORD, 0);
        (void)KepWritePciExConfigDword(location, OLVI_SRIOV_NUM_VFS_DWORD, numVfs | Count);
        (void)KepWritePciExConfigDword(location, OLVI_SRIOV_CONTROL_DWORD, control | OLVI_SRIOV_CONTROL_MSE_ARI);
        KepDelayMilliseconds(kEnableWaitMs);
        (void)KepWritePciExConfigDword(location, OLVI_SRIOV_CONTROL_DWORD,
                                       control | OLVI_SRIOV_CONTROL_MSE_ARI | OLVI_SRIOV_VF_ENABLE);
    }
    GiveAddresses(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetVirtualDeviceLocations(KEP_ADAPTER_HANDLE Handle, void *Locations, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_DEVICE_LOCATION pf = adapter->DeviceLocation;
    uint32_t numVfs = 0;
    (void)KepReadPciExConfigDword(pf, OLVI_SRIOV_NUM_VFS_DWORD, &numVfs);
    *Count = numVfs & OLVI_SRIOV_NUM_VFS_MASK;
    if (Locations == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (*Count == 0) {
        return KEP_SUCCESS;
    }
    uint32_t offsetStride = 0;
    (void)KepReadPciExConfigDword(pf, OLVI_SRIOV_OFFSET_STRIDE_DWORD, &offsetStride);
    auto *out = static_cast<KEP_DEVICE_LOCATION *>(Locations);
    uint32_t parent = 0;
    std::memcpy(&parent, &pf, sizeof parent);
    for (uint32_t i = 0; i < *Count; i++) {
        KEP_DEVICE_LOCATION vf = pf;
        vf.DeviceFunction = static_cast<uint8_t>((((i * (offsetStride >> 16)) + (offsetStride >> 3)) & kLocationDevFnMask) |
                                                 ((pf.DeviceFunction & kPfFunctionBit) != 0 ? kLocationHighBit : 0u));
        vf.KindTag = KEP_DEVICE_KIND_TAG;
        vf.AccessRoute = parent;
        vf.NativeFlag = 0;
        vf.VirtualFunction = 1;
        out[i] = vf;
    }
    return KEP_SUCCESS;
}

void _KepOlviVirtWriteRegisterByParent(KEP_ADAPTER_HANDLE Parent, uint32_t VfIndex, uint32_t Register, uint32_t Value)
{
    (void)OlviWrite32(Parent, OLVI_PF_VF_INDIRECT_ADDRESS, (Register * 4) | (VfIndex << kIndirectVfShift) | kIndirectEnable);
    (void)OlviWrite32(Parent, OLVI_PF_VF_INDIRECT_DATA, Value);
    (void)OlviWrite32(Parent, OLVI_PF_VF_INDIRECT_ADDRESS, 0);
}

uint32_t _KepOlviVirtReadRegisterByParent(KEP_ADAPTER_HANDLE Parent, uint32_t VfIndex, uint32_t Register)
{
    (void)OlviWrite32(Parent, OLVI_PF_VF_INDIRECT_ADDRESS, (Register * 4) | (VfIndex << kIndirectVfShift) | kIndirectEnable);
    const uint32_t value = OlviRead32(Parent, OLVI_PF_VF_INDIRECT_DATA);
    (void)OlviWrite32(Parent, OLVI_PF_VF_INDIRECT_ADDRESS, 0);
    return value;
}

bool _KepOlviIsServerMacDeviceId(uint16_t DeviceId)
{
    fumo_hw work{};
    work.device_id = DeviceId;
    (void)fumo_set_mac_type(&work);
    return work.mac.type >= fumo_Q61;
}
