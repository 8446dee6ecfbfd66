// The small operations of the 10-gigabit physical functions
// (tesk_i_basic.h).
#include "tesk_i_basic.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "pciexp_i.h"
#include "tesk_api.h"
#include "tesk_i.h"

namespace {
constexpr uint32_t kMaxPhyAddress = 31;
constexpr uint32_t kFilterKindEthertype = 0, kFilterKindFiveTuple = 1, kFilterKindGorlance = 2;
constexpr uint32_t kFilterCounts[] = {8, 128, 8191};
constexpr uint32_t kIpsecSaCount = 1024;
constexpr uint32_t kVfConfigDword = 91;
constexpr uint32_t kMaxPacketJ21 = 8128;
constexpr uint32_t kMaxPacket = 15872;
// Interrupt registers.
constexpr uint32_t kInterruptMaskSet = 0x880;
constexpr uint32_t kInterruptMaskClear = 0x888;
constexpr uint32_t kInterruptAutoClear = 0x810;
constexpr uint32_t kInterruptCause = 0x800;
constexpr uint32_t kInterruptExtendedMaskClear = 0x11068;
constexpr uint32_t kInterruptExtendedBits = 0xFFFFFu;
constexpr uint32_t kThrottleLow = 0x820, kThrottleHigh = 0x122A0, kThrottleLowLast = 23;
constexpr uint32_t kThrottleFpgaLimit = 511;
constexpr uint32_t kThrottleClear = 0xF007u; // bits 2-0 and 15-12

// The SFP answer: types 0, 3, 4, 7, 8, 9, 10 are 0, the others up to 16 are
// 1, no module is 2, anything else 3.
bool SfpTypeIsZero(uint32_t Type)
{
    constexpr uint32_t kZero[] = {0, 3, 4, 7, 8, 9, 10};
    return std::find(std::begin(kZero), std::end(kZero), Type) != std::end(kZero);
}

KEP_STATUS Hardware(int32_t Result) { return _KepTeskSharedStatus(Result, KEP_STATUS_HARDWARE_FAILURE); }

void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value) { (void)KepWriteMacRegister32(Handle, Offset, Value); }

bool IsJ21(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetAdapter(Handle)->MacType == KEP_MAC_TYPE_10G_J21; }
} // namespace

KEP_STATUS _KepTeskSharedStatus(int32_t Result, KEP_STATUS Failure)
{
    if (Result == 0) {
        return KEP_SUCCESS;
    }
    return Result == TESK_NOT_IMPLEMENTED ? KEP_STATUS_NOT_IMPLEMENTED : Failure;
}

KEP_STATUS _KepTeskSetPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Address > kMaxPhyAddress) {
        return KEP_INVALID_PARAMETER;
    }
    hw->phy.addr = Address;
    return KEP_SUCCESS;
}

uint32_t _KepTeskGetSfpType(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t type = _KepTeskGetHw(Handle)->phy.sfp_type;
    if (SfpTypeIsZero(type)) {
        return 0;
    }
    if (type <= 16) {
        return 1;
    }
    return type == 0xFFFEu ? 2u : 3u;
}

uint32_t _KepTeskGetFifoSize(KEP_ADAPTER_HANDLE Handle)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface->TxPacketBufferSize + interface->RxPacketBufferSize;
}

uint32_t _KepTeskGetQueueMemorySize(KEP_ADAPTER_HANDLE Handle)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface->TxQueueMemorySize + interface->RxQueueMemorySize;
}

uint8_t _KepTeskIsFpgaPlatform(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetHw(Handle)->mac.fpga_platform ? 1 : 0; }

uint32_t _KepTeskGetMaxIpsecSaCount(KEP_ADAPTER_HANDLE Handle) { return IsJ21(Handle) ? 0 : kIpsecSaCount; }

uint32_t _KepTeskGetFilterCount(KEP_ADAPTER_HANDLE Handle, uint32_t Kind)
{
    static_assert(kFilterKindEthertype == 0 && kFilterKindFiveTuple == 1 && kFilterKindGorlance == 2);
    if (IsJ21(Handle) || Kind > kFilterKindGorlance) {
        return 0;
    }
    return kFilterCounts[Kind];
}

uint32_t _KepTeskGetReceiveAddressCount(KEP_ADAPTER_HANDLE Handle) { return tesk_get_num_rx_addrs(_KepTeskGetHw(Handle)); }

uint32_t _KepTeskGetNumOfSupportedVfs(KEP_ADAPTER_HANDLE Handle)
{
    if (IsJ21(Handle)) {
        return 0;
    }
    uint32_t value = 0;
    (void)KepReadPciExConfigDword(_KepTeskGetAdapter(Handle)->DeviceLocation, kVfConfigDword, &value);
    return value >> 16;
}

KEP_STATUS _KepTeskGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t PortNumber, uint32_t *PortIndex)
{
    if (_KepTeskGetInterface(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Handle is not valid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (PortIndex == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "PortIndex is null\n");
        return KEP_INVALID_PARAMETER;
    }
    *PortIndex = PortNumber;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t size = std::min(IsJ21(Handle) ? kMaxPacketJ21 : kMaxPacket, KepGetMaximumDmaBufferSize());
    adapter->ApiState.MaxPacketSize = size;
    *Size = size;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Settings)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Settings, &adapter->LinkSettings, sizeof(adapter->LinkSettings));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t *Value, uint8_t Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    return hw == nullptr || Value == nullptr ? KEP_INVALID_PARAMETER
                                             : Hardware(tesk_read_link_reg(hw, Address, Register, Value));
}

KEP_STATUS _KepTeskWriteI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value, uint8_t Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    return hw == nullptr ? KEP_INVALID_PARAMETER : Hardware(tesk_write_link_reg(hw, Address, Register, Value));
}

KEP_STATUS _KepTeskReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const int32_t result = tesk_get_mac_addr(hw, Address);
    return _KepTeskSharedStatus(result, static_cast<KEP_STATUS>(result));
}

KEP_STATUS _KepTeskSetMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Address == nullptr || Index >= tesk_get_num_rx_addrs(hw)) {
        return KEP_INVALID_PARAMETER;
    }
    const int32_t result = tesk_set_rar(hw, Index, Address, 0, 1);
    return _KepTeskSharedStatus(result, static_cast<KEP_STATUS>(result));
}

KEP_STATUS _KepTeskClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)tesk_clear_hw_cntrs(hw);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    std::memset(interface->Statistics, 0, sizeof(interface->Statistics));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskResetPhy(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Calling into shared code to reset the PHY\n");
    uint32_t level = 0;
    (void)KepPushDebugMaskIfEnabled(KEP_DEBUG_RESET, KEP_DEBUG_SHARED_CODE, &level, true);
    const int32_t result = tesk_reset_phy(hw);
    (void)KepPopDebugMaskIfEnabled(KEP_DEBUG_RESET, level);
    if (result == 0) {
        return KEP_SUCCESS;
    }
    return result == TESK_NOT_IMPLEMENTED ? KEP_STATUS_NOT_IMPLEMENTED : KEP_STATUS_ADAPTER_RESET_FAILED;
}

KEP_STATUS _KepTeskEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    if (Enable) {
        Write(Handle, kInterruptMaskSet, 0xFFFFFFFFu);
        return KEP_SUCCESS;
    }
    Write(Handle, kInterruptAutoClear, 0);
    KepDelayMicroseconds(1);
    Write(Handle, kInterruptMaskClear, 0xFFFFFFFFu);
    KepDelayMicroseconds(1);
    uint32_t cause = 0;
    (void)KepReadMacRegister32(Handle, kInterruptCause, &cause);
    KepDelayMicroseconds(1);
    Write(Handle, kInterruptExtendedMaskClear, kInterruptExtendedBits);
    KepDelayMicroseconds(1);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetInterruptThrottling(KEP_ADAPTER_HANDLE Handle, uint32_t Vector, uint32_t Value)
{
    const tesk_hw *hw = _KepTeskGetHw(Handle);
    if (_KepTeskGetAdapter(Handle)->MacType == KEP_MAC_TYPE_10G_J46 && hw->mac.fpga_platform) {
        Value = std::min(Value * 3, kThrottleFpgaLimit);
    }
    const uint32_t offset = Vector <= kThrottleLowLast ? kThrottleLow + 4 * Vector : kThrottleHigh + 4 * Vector;
    Write(Handle, offset, (Value * 8) & ~kThrottleClear);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *Serial)
{
    constexpr uint32_t kCapabilityDword = 82, kLowDword = 83, kHighDword = 84;
    constexpr uint32_t kSerialNumberCapability = 3;
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr || !KEP_IS_ADAPTER_VALID(adapter)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Serial == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t capability = 0;
    (void)KepReadPciExConfigDword(adapter->DeviceLocation, kCapabilityDword, &capability);
    if ((capability & 0xFFFFu) != kSerialNumberCapability) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Incorrect capability ID for Serial Number\n");
        return KEP_STATUS_CAPABILITY_NOT_FOUND;
    }
    uint32_t low = 0, high = 0;
    (void)KepReadPciExConfigDword(adapter->DeviceLocation, kLowDword, &low);
    (void)KepReadPciExConfigDword(adapter->DeviceLocation, kHighDword, &high);
    const uint64_t serial = static_cast<uint64_t>(high) << 32 | low;
    std::memcpy(Serial, &serial, sizeof(serial));
    return KEP_SUCCESS;
}
