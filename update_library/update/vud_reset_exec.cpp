// The post-update resets the library performs itself: the PHY reset of an
// updated port and the HICR reset of the whole device. Every wait goes
// through the access layer's delay service.
#include <initializer_list>

#include "devicegen_i.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "vud_device_facts.h"
#include "vud_log.h"
#include "vud_reset.h"
#include "vud_update_steps.h"

namespace {

// The registers read in one step of the HICR reset; false on a failed read.
bool ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t *Value)
{
    KEP_STATUS status = KepReadMacRegister32(Handle, Register, Value);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadMacRegister32", status);
        return false;
    }
    return true;
}

bool FirmwareValid(uint32_t Status) { return (Status & VUD_HICR_FIRMWARE_VALID) != 0; }

void LogSemaphore(uint32_t Before, uint32_t After)
{
    VudDebugPrint("%s:%s:%d: FW Semaphore Register: Before reset: 0x%X, After reset: 0x%X\n", __FILE__, __func__,
                  __LINE__, Before, After);
}

// Waits for the firmware of an adapter with a firmware counter: the counter
// moves past its value before the reset and the firmware-valid bit is set.
uint32_t AwaitCounter(KEP_ADAPTER_HANDLE Handle, const VUD_HICR_REGISTERS &Registers, uint32_t CounterBefore,
                      uint32_t StatusBefore)
{
    uint32_t counter = 0;
    uint32_t status = 0;
    for (uint32_t poll = 0; poll < VUD_HICR_POLLS; poll++) {
        if (!ReadRegister(Handle, Registers.CounterRegister, &counter) ||
            !ReadRegister(Handle, Registers.StatusRegister, &status)) {
            return VUD_DEVICE_ERROR;
        }
        if (counter > CounterBefore && FirmwareValid(status)) {
            LogSemaphore(StatusBefore, status);
            return VUD_SUCCESS;
        }
        KepDelayMilliseconds(VUD_HICR_POLL_WAIT_MS);
    }
    VudDebugPrint("HICR reset failed. Counter: %d:%d, FW Valid Bit: 0x%X\n", CounterBefore, counter,
                  status & VUD_HICR_FIRMWARE_VALID);
    LogSemaphore(StatusBefore, status);
    return VUD_RESET_ERROR;
}

// Waits for the firmware-valid bit alone (an adapter without a firmware
// counter, or one whose counter cannot be read): the reset is reported
// done only once the firmware is seen valid again.
uint32_t AwaitFirmwareValid(KEP_ADAPTER_HANDLE Handle, const VUD_HICR_REGISTERS &Registers, uint32_t StatusBefore)
{
    uint32_t status = 0;
    for (uint32_t poll = 0; poll < VUD_HICR_POLLS; poll++) {
        if (!ReadRegister(Handle, Registers.StatusRegister, &status)) {
            return VUD_DEVICE_ERROR;
        }
        if (FirmwareValid(status)) {
            LogSemaphore(StatusBefore, status);
            return VUD_SUCCESS;
        }
        KepDelayMilliseconds(VUD_HICR_POLL_WAIT_MS);
    }
    VudDebugPrint("HICR reset failed. FW Valid Bit: 0x%X\n", status & VUD_HICR_FIRMWARE_VALID);
    LogSemaphore(StatusBefore, status);
    return VUD_RESET_ERROR;
}

}  // namespace

uint32_t _VudResetPhy(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Phy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // Only a port whose PHY NVM was written, and written well, is reset.
    if (Function->Phy->Action.Action != VUD_ACTION_DONE || Function->Phy->Action.Result != VUD_SUCCESS) {
        return VUD_SUCCESS;
    }
    if (!_VudIsResetSupported(Function, VUD_RESET_TYPE_PHY)) {
        VudLogMessage(VUD_LOG_WARNING, "PHY reset not supported for this device.\n");
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Function->AdapterNode);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepResetPhy(handle);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepResetPhy", status);
        return VUD_RESET_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudResetHicr(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudIsResetSupported(Device->DefaultFunction, VUD_RESET_TYPE_HICR)) {
        return VUD_NO_OPERATION_TABLE;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const VUD_HICR_REGISTERS *registers = _VudGetHicrRegisters(_VudDeviceMacType(Device));
    if (registers == nullptr) {
        return VUD_NO_OPERATION_TABLE;
    }
    bool counted = registers->CounterRegister != 0;
    uint32_t counterBefore = 0;
    uint32_t statusBefore = 0;
    if ((counted && !ReadRegister(handle, registers->CounterRegister, &counterBefore)) ||
        !ReadRegister(handle, registers->StatusRegister, &statusBefore)) {
        return VUD_DEVICE_ERROR;
    }
    for (uint32_t control : {VUD_HICR_CONTROL_START, VUD_HICR_CONTROL_GO}) {
        KEP_STATUS status = KepWriteMacRegister32(handle, registers->ControlRegister, control);
        if (status != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepWriteMacRegister32", status);
            return VUD_DEVICE_ERROR;
        }
    }
    if (!counted) {
        return AwaitFirmwareValid(handle, *registers, statusBefore);
    }
    if (counterBefore == VUD_HICR_COUNTER_UNKNOWN) {
        // A counter that reads all ones cannot show the restart: the reset
        // is given its time, then the firmware must be valid.
        KepDelayMilliseconds(VUD_HICR_UNKNOWN_COUNTER_WAIT_MS);
        return AwaitFirmwareValid(handle, *registers, statusBefore);
    }
    return AwaitCounter(handle, *registers, counterBefore, statusBefore);
}

uint32_t _VudExecuteReset(VUD_DEVICE *Device, VUD_FUNCTION *Function)
{
    if (Device == nullptr || Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t phyStatus = VUD_SUCCESS;
    if (VudIsResetFlagSet(Function->ResetFlags, VUD_RESET_FLAG_PHY)) {
        VudLogMessage(VUD_LOG_INFO, "\tPHY reset started.\n");
        phyStatus = _VudResetPhy(Function);
        if (phyStatus != VUD_SUCCESS) {
            VudLogMessage(VUD_LOG_ERROR, "PHY reset failed.\n");
        } else {
            VudLogMessage(VUD_LOG_INFO, "\tPHY reset successful.\n");
        }
    }
    if (!VudIsResetFlagSet(Device->ResetType, VUD_RESET_FLAG_HICR)) {
        return phyStatus;
    }
    VudLogMessage(VUD_LOG_INFO, "\tHICR reset started.\n");
    uint32_t status = _VudResetHicr(Device);
    if (status == VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_INFO, "\tHICR reset successful.\n");
        return phyStatus;
    }
    if (status == VUD_NO_OPERATION_TABLE) {
        VudLogMessage(VUD_LOG_WARNING, "HICR reset not supported for this device.\n");
        return phyStatus;
    }
    VudLogMessage(VUD_LOG_ERROR, "HICR reset failed.\n");
    return status;
}
