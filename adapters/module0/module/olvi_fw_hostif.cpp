// The 1-gigabit module's road to the manageability firmware: the firmware
// load, the one-byte host-interface commands and the pulse of the host
// interface control register.
#include <cstring>

#include "fumo_manage.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_fw.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kChecksumByte = 3;
constexpr uint16_t kHeaderBytes = 4;

fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    return interface != nullptr ? &interface->Hw : nullptr;
}

} // namespace

uint8_t _KepOlviComputeHostInterfaceChecksum(const uint8_t *Buffer, uint16_t Length)
{
    uint8_t sum = 0;
    for (uint16_t i = 0; Buffer != nullptr && i < Length; i++) {
        sum = static_cast<uint8_t>(sum + Buffer[i]);
    }
    return static_cast<uint8_t>(0u - sum);
}

KEP_STATUS _KepOlviLoadFirmware(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t, uint32_t, uint32_t,
                                uint32_t)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (fumo_load_firmware(hw, static_cast<uint32_t *>(Image), Length)) {
    case FUMO_SUCCESS:
        return KEP_SUCCESS;
    case FUMO_ERR_INVALID_ARGUMENT:
        return KEP_INVALID_PARAMETER;
    case FUMO_ERR_CONFIG:
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    default:
        return KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED;
    }
}

KEP_STATUS _KepOlviSendHostInterfaceCommand(KEP_ADAPTER_HANDLE Handle, uint8_t Command)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!hw->mac.arc_subsystem_valid) {
        return KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED;
    }
    uint32_t buffer[OLVI_HOST_IF_COMMAND_SIZE / 4] = {};
    uint8_t bytes[OLVI_HOST_IF_COMMAND_SIZE] = {};
    bytes[0] = Command;
    bytes[kChecksumByte] = _KepOlviComputeHostInterfaceChecksum(bytes, kHeaderBytes);
    std::memcpy(buffer, bytes, sizeof bytes);
    if (fumo_host_interface_command(hw, buffer, OLVI_HOST_IF_COMMAND_SIZE) != FUMO_SUCCESS) {
        return KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

void _KepOlviSendHostInterfaceCommandPair(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepOlviSendHostInterfaceCommand(Handle, OLVI_HOST_IF_CMD_PAIR_FIRST) == KEP_SUCCESS) {
        (void)_KepOlviSendHostInterfaceCommand(Handle, OLVI_HOST_IF_CMD_PAIR_SECOND);
    }
}

void _KepOlviPulseFirmwareControlRegister(KEP_ADAPTER_HANDLE Handle)
{
    const fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr || !hw->mac.arc_subsystem_valid) {
        return;
    }
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_HOST_IF_CONTROL, OLVI_HOST_IF_PULSE_FIRST);
    KepDelayMilliseconds(OLVI_HOST_IF_PULSE_WAIT_MS);
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_HOST_IF_CONTROL, OLVI_HOST_IF_PULSE_SECOND);
    KepDelayMilliseconds(OLVI_HOST_IF_PULSE_WAIT_MS);
}
