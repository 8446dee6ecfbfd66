// The PF side of the virtual functions: enabling and disabling them in the
// PF's configuration space and registers, and listing their locations.
#include <cstring>
#include <vector>

#include "devicegen_ops_i.h"
#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "pciexp_i.h"
#include "tesk_virt.h"

namespace {
uint32_t g_enabledCount = 0;

constexpr uint32_t kSettleMs = 5;
// PF registers the enabling programs.
constexpr uint32_t kPfvfSwitch = 0x5818;       // bits 1 and 3: pool switching and replication
constexpr uint32_t kPfvfSwitchBits = 0xA;
constexpr uint32_t kPoolControl = 0xA600;
constexpr uint32_t kPoolSelectLow = 0xA608;    // + 8 i
constexpr uint32_t kVfWindowAddress = 0x11088; // selects a VF register for 0x1108C
constexpr uint32_t kVfWindowData = 0x1108C;
constexpr uint32_t kVfWindowEnable = 0x80000000u;
constexpr uint32_t kVfWindowRegister1 = 4;     // VF register 1 (offset 4)
constexpr uint32_t kVfRegister1Bit = 0x4;
constexpr uint32_t kVfGeneral = 0x11000;
constexpr uint32_t kVfGeneralBits = 0x3;
constexpr uint32_t kVfTimers = 0x11050;
constexpr uint32_t kVfTimersOn = 0x4C4B402u;
constexpr uint32_t kVfTimersOffMask = 0xFB3B4BFCu;
constexpr uint32_t kGpie = 0x898;
constexpr uint32_t kGpieModeMask = 0xC000u;
constexpr uint32_t kGpieModeVf = 0x8000u; // bits 15-14 = 10b
constexpr uint32_t kPfDtxSwitch = 0x51B0;
constexpr uint32_t kRxControlGate = 0x4900;
constexpr uint32_t kRxControlGateBit = 0x40;
constexpr uint32_t kMrqc = 0x8120;
constexpr uint32_t kMrqcVfBits = 0xA;
constexpr uint32_t kMrqcBit1 = 0x2;

KEP_STATUS Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return KepReadMacRegister32(Handle, Offset, Value);
}

void Modify(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set)
{
    uint32_t value = 0;
    (void)Read(Handle, Offset, &value);
    (void)KepWriteMacRegister32(Handle, Offset, (value & ~Clear) | Set);
}

uint32_t ConfigDword(const std::vector<uint8_t> &Space, uint32_t Offset)
{
    uint32_t value = 0;
    std::memcpy(&value, Space.data() + Offset, sizeof(value));
    return value;
}

void EnableRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Count)
{
    uint32_t sw = 0;
    (void)Read(Handle, kPfvfSwitch, &sw);
    if ((sw & kPfvfSwitchBits) == kPfvfSwitchBits) {
        return;
    }
    Modify(Handle, kPfvfSwitch, 0, kPfvfSwitchBits);
    uint8_t mac[6] = {};
    (void)KepReadAdapterMacAddress(Handle, mac);
    Modify(Handle, kPoolControl, 0, 1);
    for (uint32_t i = 0; i < Count; i++) {
        uint8_t derived[6] = {};
        (void)KepDeriveMacAddress(mac, i + 1, derived);
        (void)KepSetReceiveAddress(Handle, derived, i + 1);
        (void)KepWriteMacRegister32(Handle, kPoolSelectLow + 8 * i, i < 32 ? 1u << i : 0u);
        (void)KepWriteMacRegister32(Handle, kVfWindowAddress, (i << 16) | kVfWindowEnable | kVfWindowRegister1);
        Modify(Handle, kVfWindowData, 0, kVfRegister1Bit);
    }
    Modify(Handle, kVfGeneral, 0, kVfGeneralBits);
    Modify(Handle, kVfTimers, 0, kVfTimersOn);
    Modify(Handle, kGpie, kGpieModeMask, kGpieModeVf);
    Modify(Handle, kPfDtxSwitch, 0, 1);
    uint32_t gate = 0;
    (void)Read(Handle, kRxControlGate, &gate);
    (void)KepWriteMacRegister32(Handle, kRxControlGate, gate | kRxControlGateBit);
    uint32_t mrqc = 0;
    (void)Read(Handle, kMrqc, &mrqc);
    (void)KepWriteMacRegister32(Handle, kMrqc, (mrqc & 0xFu) | kMrqcVfBits);
    (void)KepWriteMacRegister32(Handle, kRxControlGate, gate);
}

void DisableRegisters(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t timers = 0;
    (void)Read(Handle, kVfTimers, &timers);
    (void)KepWriteMacRegister32(Handle, kVfTimers, timers & kVfTimersOffMask);
    Modify(Handle, kGpie, kGpieModeMask, 0);
    Modify(Handle, kPfDtxSwitch, 1, 0);
    Modify(Handle, kMrqc, kMrqcBit1, 0);
}
} // namespace

uint32_t _KepTeskVirtEnabledCount(void) { return g_enabledCount; }

KEP_STATUS _KepTeskEnableVirtualDevices(KEP_ADAPTER_HANDLE Handle, uint32_t Count, bool Enable)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::vector<uint8_t> space;
    space.resize(TESK_PCI_EX_CONFIG_BYTES);
    if (space.size() != TESK_PCI_EX_CONFIG_BYTES) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    const KEP_DEVICE_LOCATION location = adapter->DeviceLocation;
    KEP_STATUS status = KepReadPciExConfigRange(location, 0, TESK_PCI_EX_CONFIG_BYTES, space.data());
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t numVfs = ConfigDword(space, TESK_SRIOV_NUM_VFS);
    const uint32_t control = ConfigDword(space, TESK_SRIOV_CONTROL);
    if (Enable) {
        // At most 64 VFs, also when the PF already has a VF count: the
        // receive addresses and pool selects exist for 64 only.
        Count = Count < TESK_MAX_VIRTUAL_DEVICES ? Count : TESK_MAX_VIRTUAL_DEVICES;
        if ((numVfs & TESK_SRIOV_NUM_VFS_MASK) == 0) {
            (void)KepWritePciExConfigDword(location, TESK_SRIOV_NUM_VFS / 4, numVfs | Count);
            KepDelayMilliseconds(kSettleMs);
            (void)KepWritePciExConfigDword(location, TESK_SRIOV_CONTROL / 4, control | TESK_SRIOV_CONTROL_MSE);
            KepDelayMilliseconds(kSettleMs);
            (void)KepWritePciExConfigDword(location, TESK_SRIOV_CONTROL / 4,
                                           control | TESK_SRIOV_CONTROL_MSE | TESK_SRIOV_CONTROL_VFE);
        }
        EnableRegisters(Handle, Count);
        g_enabledCount = Count;
        return KEP_SUCCESS;
    }
    DisableRegisters(Handle);
    (void)KepWritePciExConfigDword(location, TESK_SRIOV_CONTROL / 4,
                                   control & ~(TESK_SRIOV_CONTROL_MSE | TESK_SRIOV_CONTROL_VFE));
    (void)KepWritePciExConfigDword(location, TESK_SRIOV_NUM_VFS / 4, numVfs & ~TESK_SRIOV_NUM_VFS_MASK);
    Modify(Handle, kVfGeneral, kVfGeneralBits, 0);
    g_enabledCount = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetVirtualDeviceLocations(KEP_ADAPTER_HANDLE Handle, void *Locations, uint32_t *Count)
{
    if (!KepIsAdapterHandleValid(Handle) || Count == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Count = g_enabledCount;
    if (Locations == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    const KEP_DEVICE_LOCATION parent = adapter->DeviceLocation;
    uint32_t offsetStride = 0;
    KEP_STATUS status = KepReadPciExConfigDword(parent, TESK_SRIOV_OFFSET_STRIDE / 4, &offsetStride);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t stride = offsetStride >> 16;
    auto *out = static_cast<KEP_DEVICE_LOCATION *>(Locations);
    for (uint32_t i = 0; i < (g_enabledCount & TESK_SRIOV_NUM_VFS_MASK); i++) {
        KEP_DEVICE_LOCATION vf = parent;
        vf.DeviceFunction = static_cast<uint8_t>(((i * stride + offsetStride / 8) & 0x7Fu) |
                                                 ((parent.DeviceFunction & 0x20u) << 2));
        vf.KindTag = KEP_DEVICE_KIND_TAG;
        vf.AccessRoute = static_cast<uint32_t>(parent.Bus) | static_cast<uint32_t>(parent.DeviceFunction) << 8 |
                         static_cast<uint32_t>(parent.Reserved0) << 16 | static_cast<uint32_t>(parent.Segment) << 24;
        vf.NativeFlag = KEP_MODULE_ID_10G;
        vf.VirtualFunction = 1;
        vf.Reserved1 = 0;
        out[i] = vf;
    }
    return KEP_SUCCESS;
}

void _KepTeskVirtResetProcessStateForTest(void) { g_enabledCount = 0; }
