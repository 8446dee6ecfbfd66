// Register-level adapter control of the 100-gigabit module: interrupts,
// wake-up filters and status, sideband-bus registers, the end-of-
// manufacturing check and the offload mode.
#include "sivo_adapter_ctl.h"

#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keposspec.h"
#include "keppacketcontext.h"
#include "sivo_eeprom.h"
#include "sivo_i.h"
#include "sivo_link.h"
#include "sivo_service_cmds.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kPciCommandDword = 1; // configuration offset 4
constexpr uint32_t kPciInterruptDisable = 1u << 10;
constexpr uint32_t kMsiRegister = 0x9DF00u;
constexpr uint32_t kMsiEnable = 1u << 2;

constexpr uint32_t kWakeUpControl = 0xB8080u;
constexpr uint32_t kWakeUpPme = 0x9DC80u;
constexpr uint32_t kWakeUpPmeBit = 1u << 5;
constexpr uint32_t kWakeUpFilterEnables = 0x9DEE4u;
constexpr uint32_t kWakeUpFilterBits = 0x00FF0000u;
constexpr uint32_t kWakeUpFilterControl = 0x9DC00u;
constexpr uint32_t kWakeUpStatus = 0x9DB80u;
constexpr uint32_t kWakeUpMagicMode = 2;
constexpr uint32_t kWakeUpAllMode = 0xF00FFu;
constexpr uint32_t kWakeUpStatusValid = 1u << 2;

constexpr uint32_t kSidebandEnable = 0x2300F0u;
constexpr uint32_t kSidebandEnabled = 0xFF;
constexpr uint32_t kSidebandDestinationMax = 15;
constexpr uint16_t kSidebandFlags = 0x400;

constexpr uint32_t kFactorySettingsWord = 0x61;
constexpr uint32_t kSectorMask = 0x7FFF;
constexpr uint32_t kSectorBytes = 4096;
constexpr uint32_t kPasswordOffset = 4;
// The password word the factory writes at the end of manufacturing.
constexpr uint16_t kEomDonePassword = 0x454D;

constexpr uint32_t kOffloadSettleMs = 100;


KEP_STATUS SetRegisterBits(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Bits)
{
    uint32_t value = 0;
    KEP_STATUS status = _KepSivoReadMacRegister32(Handle, Offset, &value);
    return status != KEP_SUCCESS ? status : _KepSivoWriteMacRegister32(Handle, Offset, value | Bits);
}

KEP_STATUS EnableSideband(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t value = 0;
    (void)_KepSivoReadMacRegister32(Handle, kSidebandEnable, &value);
    if ((value & 0xFF) != kSidebandEnabled) {
        (void)_KepSivoWriteMacRegister32(Handle, kSidebandEnable, kSidebandEnabled);
        (void)_KepSivoReadMacRegister32(Handle, kSidebandEnable, &value);
        if ((value & 0xFF) != kSidebandEnabled) {
            SIVO_MODULE_LOG("Could not enable RW to SB_KWBX targets!");
            return KEP_STATUS_KWBX_ACCESS_FAILED;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS SidebandAccess(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Destination, uint8_t Opcode,
                          uint32_t *Data)
{
    KEP_STATUS status = EnableSideband(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    sivo_sbq_msg_input message = {};
    message.dest_dev = static_cast<uint8_t>(Destination);
    message.opcode = Opcode;
    message.msg_addr_low = static_cast<uint16_t>(Address);
    message.msg_addr_high = Address >> 16;
    message.data = *Data;
    if (sivo_sbq_rw_reg(_KepSivoGetHw(Handle), &message, kSidebandFlags) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Error reading from SB KWBX");
        return KEP_STATUS_KWBX_ACCESS_FAILED;
    }
    *Data = message.data;
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t command = 0;
    KEP_STATUS status = _KepOsSpecReadPciConfigDword(&adapter->DeviceLocation, kPciCommandDword, &command);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Couldn't read command register from pci config space \n");
        return status;
    }
    uint32_t msi = 0;
    if ((status = _KepSivoReadMacRegister32(Handle, kMsiRegister, &msi)) != KEP_SUCCESS) {
        return status;
    }
    command = Enable ? (command & ~kPciInterruptDisable) : (command | kPciInterruptDisable);
    msi = Enable ? (msi | kMsiEnable) : (msi & ~kMsiEnable);
    if ((status = _KepOsSpecWritePciConfigDword(&adapter->DeviceLocation, kPciCommandDword, command)) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to enable legacy interrupts in pci config space \n");
        return status;
    }
    if ((status = _KepSivoWriteMacRegister32(Handle, kMsiRegister, msi)) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to enable MSI interrupts for PF %x\n", hw->pf_id);
    }
    return status;
}

KEP_STATUS _KepSivoSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    (void)SetRegisterBits(Handle, kWakeUpControl, 0x1);
    (void)SetRegisterBits(Handle, kWakeUpPme, kWakeUpPmeBit);
    (void)SetRegisterBits(Handle, kWakeUpFilterEnables, kWakeUpFilterBits);
    const uint32_t filter = Mode == kWakeUpMagicMode ? 2u : (Mode == kWakeUpAllMode ? 11u : 1u);
    (void)_KepSivoWriteMacRegister32(Handle, kWakeUpFilterControl, filter);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle)
{
    return _KepSivoWriteMacRegister32(Handle, kWakeUpStatus, 0xFFFFFFFFu);
}

KEP_STATUS _KepSivoGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Flags)
{
    if (Flags == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    const KEP_STATUS status = _KepSivoReadMacRegister32(Handle, kWakeUpStatus, &value);
    if ((value & kWakeUpStatusValid) != 0) {
        *Flags |= (value & 0x1) != 0 ? 1u : 0u;
        *Flags |= (value & 0x2) != 0 ? 2u : 0u;
    }
    return status;
}

KEP_STATUS _KepSivoReadSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Destination,
                                           uint32_t *Value)
{
    if (Destination > kSidebandDestinationMax || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t data = 0;
    const KEP_STATUS status = SidebandAccess(Handle, Address, Destination, SIVO_SBQ_MSG_READ, &data);
    if (status == KEP_SUCCESS) {
        *Value = data;
    }
    return status;
}

KEP_STATUS _KepSivoWriteSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Destination,
                                            uint32_t Value)
{
    if (Destination > kSidebandDestinationMax) {
        return KEP_INVALID_PARAMETER;
    }
    return SidebandAccess(Handle, Address, Destination, SIVO_SBQ_MSG_WRITE, &Value);
}

KEP_STATUS _KepSivoIsEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done)
{
    SIVO_MODULE_LOG("Entering %s.\n", __func__);
    if (Done == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t settings = 0;
    KEP_STATUS status = _KepSivoReadShadowRamBuffer16(Handle, kFactorySettingsWord, 1, &settings);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("Could not read Factory Settings word.\n");
        return status;
    }
    uint16_t password = 0;
    status = KepReadFlash16(Handle, (settings & kSectorMask) * kSectorBytes + kPasswordOffset, &password);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("Could not read Password word from the flash.\n");
        return status;
    }
    *Done = password == kEomDonePassword;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t added = Mode & ~hw->offload_mode & KEP_OFFLOAD_MAC_CONFIGURATION;
    if (added == 0) {
        return KEP_SUCCESS;
    }
    const sivo_status status = sivo_aq_set_mac_cfg(hw, SIVO_AQ_SET_MAC_FRAME_SIZE_MAX, false, nullptr);
    if (status != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Error: Failed to set mac config %d \n", status);
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    hw->offload_mode |= added;
    KepDelayMilliseconds(kOffloadSettleMs);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Context)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Context == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The flags, the IP version mark and the payload length may change
    // without a new context.
    KepStorePacketContext(adapter, Context,
                          KEP_PACKET_CONTEXT_SKIP_FLAGS | KEP_PACKET_CONTEXT_SKIP_IP_VERSION |
                              KEP_PACKET_CONTEXT_SKIP_PAYLOAD);
    return KEP_SUCCESS;
}
